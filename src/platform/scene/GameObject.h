// A named node of the scene: a transform, an ordered list of components, an active flag and a tag.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace gd {

class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  const std::string& name() const { return _name; }
  void SetName(std::string name);
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }

  Transform& transform() { return _transform; }
  const Transform& transform() const { return _transform; }
  Scene& scene() const { return *_scene; }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool value);

  // Survives a change of scene (kept for components that must outlive a level reload).
  void MarkPersistent() { _persistent = true; }
  bool persistent() const { return _persistent; }
  bool destroyed() const { return _destroyPending; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->_unusedPhases |= UnusedPhasesOf<T>();
    return static_cast<T*>(AddComponent(std::move(component)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : _transform.children())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return;
    for (auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* c : _transform.children()) c->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &_transform; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  // Recomputes the active-in-hierarchy state of this subtree and runs the lifecycle calls it implies.
  void OnHierarchyChanged();

 private:
  friend class Scene;
  friend class Component;

  bool ParentActive() const;
  void RefreshActivation(bool parentActive);
  void Activate(Component& c);
  void Deactivate(Component& c);

  Scene* _scene;
  std::string _name;
  std::string _tag = "Untagged";
  Transform _transform;
  std::vector<std::unique_ptr<Component>> _components;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _suspended = false;  // under construction: no lifecycle calls until the scene releases it
  bool _persistent = false;
  bool _destroyPending = false;
  bool _ownsRoutines = false;  // a component of it has started a routine: deactivation must stop them
};

template <class T>
T* Component::GetComponent() const {
  return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

}  // namespace gd
