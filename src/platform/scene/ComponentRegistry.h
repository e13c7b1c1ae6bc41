// Maps component type names used in content to a factory and a field reader.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/FieldReader.h"

namespace gd {

class GameObject;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Reader = std::function<void(Component&, FieldReader&)>;

  // The registry with every engine component registered (RegisterPlatformComponents has run).
  static ComponentRegistry& Instance();

  template <class C>
  void Register(std::string name, std::function<void(C&, FieldReader&)> read = {}) {
    Reader r;
    if (read) r = [read](Component& c, FieldReader& f) { read(static_cast<C&>(c), f); };
    _types[std::move(name)] = {[] {
                                 auto c = std::make_unique<C>();
                                 c->_unusedPhases |= UnusedPhasesOf<C>();
                                 return c;
                               },
                               std::move(r),
                               [](GameObject& go) -> Component* { return go.GetComponent<C>(); }};
  }
  bool Has(std::string_view name) const;
  // Creates the component, reads its fields and adds it to `object`; nullptr (and an error) for an unknown type.
  Component* Add(GameObject& object, std::string_view name, FieldReader& fields);
  // Reads fields into an existing component of the named type.
  bool ReadFields(Component& component, std::string_view name, FieldReader& fields) const;
  // The object's first component of the named type; nullptr when it has none or the name is unknown.
  Component* Find(GameObject& object, std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    Factory make;
    Reader read;
    std::function<Component*(GameObject&)> find;
  };
  std::map<std::string, Entry, std::less<>> _types;
};

// Each engine folder registers its own components; RegisterPlatformComponents calls them all once.
void RegisterPlatformComponents(ComponentRegistry& registry);
void RegisterPhysicsComponents(ComponentRegistry& registry);
void RegisterInputComponents(ComponentRegistry& registry);
void RegisterUiComponents(ComponentRegistry& registry);
void RegisterRenderComponents(ComponentRegistry& registry);
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace gd
