// Templates ("prefabs") and scene files: a tree of objects parsed once from content JSON and kept as data, and
// Instantiate, which builds a fresh copy of the tree in the scene. The format is described in docs/content.md.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/scene/FieldReader.h"

namespace gd {

class Prefab;
class Scene;
class Transform;

// Finds the template that a nested instance names ({"template": "Gates/PartGate"}); nullptr with errors added
// when it cannot be loaded.
using TemplateResolver =
    std::function<std::shared_ptr<const Prefab>(const std::string& path, const std::string& where, ContentErrors&)>;

struct PrefabComponent {
  std::string type;
  bool enabled = true;
  nlohmann::json fields;  // the whole component object, "type" and "enabled" included
  std::string jsonPath;
};

// Fields read again into a component of a nested instance: {"path": "Body", "type": "Collider", ...fields}.
struct PrefabOverride {
  std::string path;
  std::string type;
  nlohmann::json fields;
  std::string jsonPath;
};

struct PrefabNode {
  std::string name;
  std::optional<std::string> tag;
  std::optional<bool> active;
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  std::optional<Vector3> scale;
  std::vector<PrefabComponent> components;
  std::vector<PrefabNode> children;
  std::string jsonPath;
  // A nested template instance: its tree is built first, then this node's values are laid over its root.
  std::shared_ptr<const Prefab> nested;
  std::vector<PrefabOverride> overrides;
};

class Prefab {
 public:
  // Parses and checks a template: the structure, every component's fields (by building the tree once, off-scene)
  // and every reference path. nullptr when anything is wrong; the problems are added to `errors`.
  static std::shared_ptr<const Prefab> Parse(const nlohmann::json& doc, std::string file, ContentErrors& errors,
                                             const TemplateResolver& resolve = {});

  const std::string& file() const { return _file; }
  const PrefabNode& root() const { return _root; }
  const std::string& name() const { return _root.name; }

  // The authored fields of the root's first component of `type` (nested instances included); nullptr when the
  // root has none. Lets a catalogue sort templates by kind without building them.
  const nlohmann::json* RootComponentFields(std::string_view type) const;

 private:
  std::string _file;
  PrefabNode _root;
};

// Builds a fresh copy of the template in the current engine's scene, under `parent` (keeping the template's local
// pose) or at the root. Fields are read, references are resolved inside the copy, then the tree is activated:
// Awake and OnEnable run by the usual rules, Start before the next frame's updates. Problems are logged.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const std::shared_ptr<const Prefab>& prefab, Transform* parent = nullptr);
// As above, then placed at a world position and rotation.
GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// A scene file: a list of root objects. References are paths that start with a root's name ("Canvas/StartMenu").
class SceneAsset {
 public:
  static std::shared_ptr<const SceneAsset> Parse(const nlohmann::json& doc, std::string file, ContentErrors& errors,
                                                 const TemplateResolver& resolve = {});

  const std::string& file() const { return _file; }
  const std::vector<PrefabNode>& roots() const { return _roots; }

 private:
  std::string _file;
  std::vector<PrefabNode> _roots;
};

// Adds every root object of the scene file to `scene`, resolves references, then activates the roots in order.
// Returns the roots. Problems are added to `errors` when given, otherwise logged.
std::vector<GameObject*> LoadSceneInto(const SceneAsset& asset, Scene& scene, ContentErrors* errors = nullptr);

}  // namespace gd
