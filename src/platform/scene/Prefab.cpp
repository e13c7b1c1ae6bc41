/*
 * Loads templates and scenes in two stages: Parser turns JSON into PrefabNode trees, and Builder
 * turns those trees into GameObjects. Building queues object references and resolves them once the
 * tree they point into is complete, while the roots stay suspended so that no lifecycle call sees
 * a half-built object. Both Parse functions also build once into a scratch Scene and return
 * nullptr if either stage added an error. Instantiate and LoadSceneInto build for real, and call
 * Release last, after references and placement are settled.
 */
#include "platform/scene/Prefab.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/engine/Current.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"

namespace gd {

using nlohmann::json;

namespace {

// [SECTION] parsing: JSON to PrefabNode, structure only

// Deeper trees than this are surely a mistake (or a hostile file), and would exhaust the stack.
constexpr int kMaxDepth = 64;

// Must list each key that Parser::Node reads; one left out would be reported as unknown in every
// file that uses it.
const std::vector<std::string_view> kNodeKeys = {"name",       "tag",      "active",   "transform",
                                                 "components", "children", "template", "overrides"};
const std::vector<std::string_view> kTransformKeys = {"position", "rotation", "scale"};

std::string JoinKeys(const std::vector<std::string_view>& keys) {
  std::string out;
  for (auto k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
  return out;
}

// Reports keys outside the list, so a misspelt one is not silently ignored. It is not used on
// components and overrides, whose objects also hold the component's own fields.
void CheckKeys(FieldReader& r, const std::vector<std::string_view>& allowed) {
  if (!r.Object().is_object()) return;
  for (auto& [key, value] : r.Object().items())
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      r.Error(key, "unknown key (expected one of " + JoinKeys(allowed) + ")");
}

// Holds references only, so the file name, error list and resolver must outlive it. Problems are
// added to `errors` and parsing mostly carries on, so one load can report several; callers compare
// the message count to learn whether it failed.
struct Parser {
  const std::string& file;
  ContentErrors& errors;
  const TemplateResolver& resolve;

  void ErrorAt(const std::string& path, const std::string& message) { errors.Add(file + ": " + path + ": " + message); }

  void Node(const json& j, const std::string& path, std::string_view defaultName, int depth, PrefabNode& out) {
    out.jsonPath = path;
    if (!j.is_object()) {
      ErrorAt(path, "expected an object");
      return;
    }
    // The root has depth 0 and each level of "children" adds one, so depth 64 is accepted and 65
    // refused.
    if (depth > kMaxDepth) {
      ErrorAt(path, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
      return;
    }
    FieldReader r(j, file, path, errors);
    CheckKeys(r, kNodeKeys);

    std::string templatePath;
    bool isInstance = r.Read("template", templatePath);
    // An instance without a name of its own leaves `out.name` empty, which tells Build to keep the
    // nested template's name.
    if (!r.Read("name", out.name) && !isInstance) out.name = std::string(defaultName);
    if (out.name.find('/') != std::string::npos) r.Error("name", "must not contain '/' (it separates path parts)");
    std::string tag;
    if (r.Read("tag", tag)) out.tag = tag;
    // Tag, active flag and transform values are stored only when written, so an instance changes
    // just those and keeps the nested template's values for the rest.
    bool active = true;
    if (r.Read("active", active)) out.active = active;

    FieldReader t = r.Child("transform");
    CheckKeys(t, kTransformKeys);
    Vector3 v;
    Quaternion q;
    if (t.Read("position", v)) out.position = v;
    if (t.Read("rotation", q)) out.rotation = q;
    if (t.Read("scale", v)) out.scale = v;

    if (const json* cs = r.Raw("components")) {
      if (!cs->is_array())
        ErrorAt(path + ".components", "expected an array");
      else
        for (std::size_t i = 0; i < cs->size(); ++i)
          Component((*cs)[i], path + ".components[" + std::to_string(i) + "]", out);
    }
    if (const json* ch = r.Raw("children")) {
      if (!ch->is_array())
        ErrorAt(path + ".children", "expected an array");
      else
        for (std::size_t i = 0; i < ch->size(); ++i) {
          // The new child is filled in place. The reference from back() stays valid because the
          // recursive call appends to the child's own list, not to this one.
          out.children.emplace_back();
          Node((*ch)[i], path + ".children[" + std::to_string(i) + "]", "GameObject", depth + 1, out.children.back());
        }
    }
    if (isInstance) {
      if (!resolve)
        r.Error("template", "nested templates can only be loaded through the resource store");
      else
        out.nested = resolve(templatePath, file + ": " + path + ".template", errors);
    } else if (r.Has("template")) {
      // Leaving here also avoids a second, misleading message that overrides need a template.
      return;  // wrong type, already reported
    }
    if (const json* os = r.Raw("overrides")) {
      if (!isInstance)
        ErrorAt(path + ".overrides", "only a nested template instance (with \"template\") has overrides");
      else if (!os->is_array())
        ErrorAt(path + ".overrides", "expected an array");
      else
        for (std::size_t i = 0; i < os->size(); ++i)
          Override((*os)[i], path + ".overrides[" + std::to_string(i) + "]", out);
    }
  }

  void Component(const json& j, const std::string& path, PrefabNode& out) {
    if (!j.is_object()) {
      ErrorAt(path, "expected an object with a \"type\"");
      return;
    }
    FieldReader r(j, file, path, errors);
    PrefabComponent c;
    // An entry without a usable type is dropped, since nothing could be created from it; Require
    // has recorded why.
    if (!r.Require("type", c.type)) return;
    r.Read("enabled", c.enabled);
    // The whole object is copied, "type" and "enabled" included, because the field values are read
    // from it at each build, after the parsed document may be gone.
    c.fields = j;
    c.jsonPath = path;
    out.components.push_back(std::move(c));
  }

  void Override(const json& j, const std::string& path, PrefabNode& out) {
    if (!j.is_object()) {
      ErrorAt(path, "expected an object with a \"path\" and a \"type\"");
      return;
    }
    FieldReader r(j, file, path, errors);
    PrefabOverride o;
    bool ok = r.Require("path", o.path);
    // Require stands before `&& ok` so that it runs even when the path failed, and both missing
    // keys are reported together.
    ok = r.Require("type", o.type) && ok;
    if (!ok) return;
    o.fields = j;
    o.jsonPath = path;
    out.overrides.push_back(std::move(o));
  }
};

// [SECTION] building: PrefabNode to GameObjects, with no lifecycle calls until the root is released

Transform* FindInTemplate(GameObject* root, std::string_view path) {
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  // "./Arm/Hand" has become "Arm/Hand" by now, and "./" has become empty, which means the root
  // itself.
  if (path.empty() || path == ".") return &root->transform();
  return root->transform().Find(path);
}

// Looks up each queued path from `root` and hands the object to the reference's assign function,
// which returns false when the object lacks the wanted component. A failure is recorded and the
// remaining references are still tried.
void ResolveInTemplate(std::vector<PendingRef>& refs, GameObject* root, ContentErrors& errors) {
  for (PendingRef& r : refs) {
    Transform* t = FindInTemplate(root, r.path);
    if (!t)
      errors.Add(r.where + ": no object at path \"" + r.path + "\" in the template");
    else if (!r.assign(t->gameObject()))
      errors.Add(r.where + ": the object at \"" + r.path + "\" has no " + r.wanted);
  }
  // The entries hold addresses of component fields, so they are dropped as soon as they have been
  // used.
  refs.clear();
}

// A scene has no single root, so the first path part picks one by name: "Player/Arm/Hand" finds
// the root "Player" and then "Arm/Hand" below it. A path without a slash means the root itself.
void ResolveInScene(std::vector<PendingRef>& refs, const std::vector<GameObject*>& roots, ContentErrors& errors) {
  for (PendingRef& r : refs) {
    std::string_view path = r.path;
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    Transform* t = nullptr;
    for (GameObject* root : roots)
      if (root->name() == first) {
        t = rest.empty() ? &root->transform() : root->transform().Find(rest);
        // The first root with the name decides, even if the rest of the path is not found under
        // it; a later root of the same name cannot be reached by path.
        break;
      }
    if (!t)
      errors.Add(r.where + ": no object at path \"" + r.path + "\" in the scene (paths start with a root's name)");
    else if (!r.assign(t->gameObject()))
      errors.Add(r.where + ": the object at \"" + r.path + "\" has no " + r.wanted);
  }
  refs.clear();
}

// Creates objects from parsed nodes. Errors do not stop it: a component or override that fails is
// skipped and the rest of the tree is still built.
struct Builder {
  Scene& scene;
  ContentErrors& errors;
  ComponentRegistry& registry = ComponentRegistry::Instance();

  // `refs` collects the references written in `file`; a nested template's own references are resolved inside it.
  GameObject* Build(const PrefabNode& node, const std::string& file, Transform* parent, std::vector<PendingRef>& refs) {
    GameObject* go;
    if (node.nested) {
      // Paths in a nested template start at its own root, so its references need their own list.
      // An empty path there means the nested root, while in the enclosing file it means the outer
      // root.
      std::vector<PendingRef> inner;
      go = Build(node.nested->root(), node.nested->file(), parent, inner);
      // Done before this node's changes: renaming the root, adding children and applying overrides
      // then cannot alter what the nested template's own paths find.
      ResolveInTemplate(inner, go, errors);
      if (!node.name.empty()) go->SetName(node.name);
    } else {
      // Only a root is created suspended. Children are inactive because an ancestor is, so the
      // setters and registry.Add below trigger no Awake or OnEnable.
      go = parent ? scene.CreateObject(node.name, parent) : scene.CreateSuspended(node.name);
    }
    if (node.tag) go->SetTag(*node.tag);
    if (node.position) go->transform().SetLocalPosition(*node.position);
    if (node.rotation) go->transform().SetLocalRotation(*node.rotation);
    if (node.scale) go->transform().SetLocalScale(*node.scale);
    if (node.active) go->SetActive(*node.active);
    for (const PrefabComponent& c : node.components) {
      // The pending references point into the component itself. It is owned through a unique_ptr,
      // so its address holds while more components are added.
      FieldReader f(c.fields, file, c.jsonPath, errors, &refs);
      Component* made = registry.Add(*go, c.type, f);
      // On an inactive object this only changes the flag. Once released, the component still gets
      // Awake but not OnEnable.
      if (made && !c.enabled) made->SetEnabled(false);
    }
    for (const PrefabNode& child : node.children) Build(child, file, &go->transform(), refs);
    // Overrides come last, so they can reach everything in the nested template as well as the
    // components and children added here.
    for (const PrefabOverride& o : node.overrides) Override(o, go, file, refs);
    return go;
  }

  // The override's "path" is looked up from the nested root, but references among its fields go to
  // the enclosing file's list and are resolved from that file's root.
  void Override(const PrefabOverride& o, GameObject* root, const std::string& file, std::vector<PendingRef>& refs) {
    FieldReader f(o.fields, file, o.jsonPath, errors, &refs);
    Transform* t = FindInTemplate(root, o.path);
    if (!t) {
      f.Error("path", "no object at path \"" + o.path + "\" in the nested template");
      return;
    }
    Component* c = registry.Find(*t->gameObject(), o.type);
    if (!c) {
      // Separates a misspelt type from a known one that this object does not have, so the message
      // points at the right mistake.
      if (!registry.Has(o.type))
        f.Error("type", "unknown component type \"" + o.type + "\"");
      else
        f.Error("type", "the object at \"" + o.path + "\" has no " + o.type + " component");
      return;
    }
    // Reads on top of the values the nested template set; Read leaves absent fields alone, so an
    // override needs to hold only what differs.
    registry.ReadFields(*c, o.type, f);
  }
};

// Hands the messages to the caller's list when there is one, otherwise logs them.
void Report(ContentErrors& found, ContentErrors* out) {
  if (out) {
    for (auto& m : found.messages) out->Add(m);
  } else {
    for (auto& m : found.messages) Log::Error(m);
  }
}

}  // namespace

// [SECTION] Prefab

std::shared_ptr<const Prefab> Prefab::Parse(const json& doc, std::string file, ContentErrors& errors,
                                            const TemplateResolver& resolve) {
  auto prefab = std::make_shared<Prefab>();
  prefab->_file = std::move(file);
  // The list may already hold messages from the caller, so success is judged by whether the count
  // grew, not by whether the list is empty.
  std::size_t before = errors.messages.size();
  // The root's default name is the file's name without folders and extensions.
  std::string stem = prefab->_file.substr(prefab->_file.find_last_of('/') + 1);
  // Cuts at the first dot: "props/door.prefab.json" becomes "door". Without a slash, npos + 1
  // wraps to 0 and the whole name is used.
  stem = stem.substr(0, stem.find('.'));
  Parser parser{prefab->_file, errors, resolve};
  parser.Node(doc, "$", stem, 0, prefab->_root);
  // Building needs a sound tree, so structural errors end the load here.
  if (errors.messages.size() != before) return nullptr;

  // Build it once, off-scene, so bad fields and broken references are found when the file loads, not mid-game.
  {
    // The root is never released and goes away with this scene at the end of the block, so the
    // trial build runs no Awake or OnEnable.
    Scene scratch;
    Builder builder{scratch, errors};
    std::vector<PendingRef> refs;
    GameObject* root = builder.Build(prefab->_root, prefab->_file, nullptr, refs);
    ResolveInTemplate(refs, root, errors);
  }
  if (errors.messages.size() != before) return nullptr;
  return prefab;
}

// Searches the root node first, then the root of its nested template, and so on inwards, so the
// outermost component of the type wins. Overrides are not consulted. The pointer refers into the
// template's data and is valid only while the template lives.
const json* Prefab::RootComponentFields(std::string_view type) const {
  for (const PrefabNode* node = &_root; node; node = node->nested ? &node->nested->root() : nullptr)
    for (const PrefabComponent& c : node->components)
      if (c.type == type) return &c.fields;
  return nullptr;
}

// Returns the root still suspended, so the caller can place it; the caller must then Release it or
// it stays inactive.
static GameObject* BuildInstance(const Prefab& prefab) {
  Scene& scene = CurrentScene();
  ContentErrors errors;
  Builder builder{scene, errors};
  std::vector<PendingRef> refs;
  GameObject* root = builder.Build(prefab.root(), prefab.file(), nullptr, refs);
  ResolveInTemplate(refs, root, errors);
  // Errors are logged but the object is still returned, without whatever failed.
  Report(errors, nullptr);
  return root;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  GameObject* root = BuildInstance(prefab);
  // Parented before Release, so activation takes the parent's active state into account and Awake
  // already sees the final parent.
  if (parent) root->transform().SetParent(parent, false);
  root->scene().Release(root);
  return root;
}

GameObject* Instantiate(const std::shared_ptr<const Prefab>& prefab, Transform* parent) {
  if (!prefab) {
    Log::Error("Instantiate: the template is empty (it failed to load or was never loaded); nothing was created");
    return nullptr;
  }
  return Instantiate(*prefab, parent);
}

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
  GameObject* root = BuildInstance(prefab);
  if (parent) root->transform().SetParent(parent, false);
  // Set after parenting, so that SetParent cannot disturb them, and before Release, so that Awake
  // finds the object in place. They replace the root's position and rotation from the template;
  // its scale stays.
  root->transform().SetPosition(position);
  root->transform().SetRotation(rotation);
  root->scene().Release(root);
  return root;
}

// [SECTION] SceneAsset

// Builds every root suspended and resolves the references between them.
static std::vector<GameObject*> BuildScene(const SceneAsset& asset, Scene& scene, ContentErrors& errors) {
  Builder builder{scene, errors};
  // One list serves all the roots and is resolved after the last is built, so an object may refer
  // to a root that comes later in the file.
  std::vector<PendingRef> refs;
  std::vector<GameObject*> roots;
  for (const PrefabNode& node : asset.roots()) roots.push_back(builder.Build(node, asset.file(), nullptr, refs));
  ResolveInScene(refs, roots, errors);
  return roots;
}

std::shared_ptr<const SceneAsset> SceneAsset::Parse(const json& doc, std::string file, ContentErrors& errors,
                                                    const TemplateResolver& resolve) {
  auto asset = std::make_shared<SceneAsset>();
  asset->_file = std::move(file);
  std::size_t before = errors.messages.size();
  Parser parser{asset->_file, errors, resolve};
  FieldReader r(doc, asset->_file, "$", errors);
  // Raw gives nullptr when the document is not an object, so this lookup is valid ahead of the
  // check below.
  const json* objects = r.Raw("objects");
  if (!doc.is_object()) {
    parser.ErrorAt("$", "expected an object with an \"objects\" array");
  } else {
    CheckKeys(r, {"objects"});
    if (!objects)
      r.Error("objects", "is missing");
    else if (!objects->is_array())
      r.Error("objects", "expected an array of objects");
    else
      for (std::size_t i = 0; i < objects->size(); ++i) {
        asset->_roots.emplace_back();
        // Each root starts again at depth 0, and an unnamed one is called "GameObject", not after
        // the file as a template's root is.
        parser.Node((*objects)[i], "$.objects[" + std::to_string(i) + "]", "GameObject", 0, asset->_roots.back());
      }
  }
  if (errors.messages.size() != before) return nullptr;
  {
    // The same trial build as for templates: unknown types, bad fields and broken references make
    // the load fail here.
    Scene scratch;
    BuildScene(*asset, scratch, errors);  // never released: no lifecycle call runs off-scene
  }
  if (errors.messages.size() != before) return nullptr;
  return asset;
}

// Errors do not cancel the load: they go to `errors`, or to the log when it is null, and the roots
// that were built are still released and returned.
std::vector<GameObject*> LoadSceneInto(const SceneAsset& asset, Scene& scene, ContentErrors* errors) {
  ContentErrors found;
  std::vector<GameObject*> roots = BuildScene(asset, scene, found);
  Report(found, errors);
  // A separate pass after everything is built, so lifecycle calls on the first root can already
  // use references to the later ones.
  for (GameObject* root : roots) scene.Release(root);
  return roots;
}

}  // namespace gd
