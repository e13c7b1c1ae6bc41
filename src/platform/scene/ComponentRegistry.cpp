/*
 * Keeps a table from component type name to three callbacks (create, read fields, find on an
 * object), so that content can name components as text. Instance fills the shared table on its
 * first call; Add then serves new components, while Find followed by ReadFields changes existing
 * ones. An unknown name gives a null or false result, not an exception.
 */
#include "platform/scene/ComponentRegistry.h"

#include "platform/scene/GameObject.h"

namespace gd {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry = [] {
    // Registration works on `r` directly, because a call to Instance() from here would re-enter
    // the static's own initialization.
    ComponentRegistry r;
    RegisterPlatformComponents(r);
    return r;
  }();
  return registry;
}

void RegisterPlatformComponents(ComponentRegistry& registry) {
  RegisterPhysicsComponents(registry);
  RegisterInputComponents(registry);
  RegisterUiComponents(registry);
  RegisterRenderComponents(registry);
  RegisterAudioComponents(registry);
}

bool ComponentRegistry::Has(std::string_view name) const { return _types.find(name) != _types.end(); }

Component* ComponentRegistry::Add(GameObject& object, std::string_view name, FieldReader& fields) {
  auto it = _types.find(name);
  if (it == _types.end()) {
    fields.Error("type", "unknown component type \"" + std::string(name) + "\"");
    return nullptr;
  }
  std::unique_ptr<Component> c = it->second.make();
  // Fields are read before the object takes the component, so an Awake run by AddComponent sees
  // them.
  if (it->second.read) it->second.read(*c, fields);
  return object.AddComponent(std::move(c));
}

bool ComponentRegistry::ReadFields(Component& component, std::string_view name, FieldReader& fields) const {
  auto it = _types.find(name);
  if (it == _types.end()) return false;
  if (it->second.read) it->second.read(component, fields);
  return true;
}

Component* ComponentRegistry::Find(GameObject& object, std::string_view name) const {
  auto it = _types.find(name);
  return it == _types.end() ? nullptr : it->second.find(object);
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, entry] : _types) out.push_back(name);
  return out;
}

}  // namespace gd
