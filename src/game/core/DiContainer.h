// The scene's dependency container, wired by hand: one instance per bound type, looked up by the injections.
// A scene object is bound as it is; a service type is created by the container at once (eagerly) and kept.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace game {

class DiContainer {
 public:
  // Binds `instance` (not owned) as the single instance of T. A second binding of T is refused with an error.
  template <class T>
  bool BindInstance(const std::string& name, T* instance) {
    return Bind(name, typeid(T), instance);
  }
  // Creates the single instance of T now with `make` and keeps it for the container's life.
  template <class T>
  T* BindEager(const std::string& name, std::function<std::unique_ptr<T>()> make) {
    std::unique_ptr<T> made = make();
    T* instance = made.get();
    if (!Bind(name, typeid(T), instance)) return nullptr;
    _owned.push_back(std::shared_ptr<void>(std::move(made)));
    return instance;
  }
  // As above for a type that keeps its own single instance (made on first use); the container does not own it.
  template <class T>
  T* BindEagerShared(const std::string& name, std::function<T&()> instance) {
    T* made = &instance();
    return Bind(name, typeid(T), made) ? made : nullptr;
  }

  // The bound instance of T; nullptr when T was never bound.
  template <class T>
  T* Resolve() const {
    auto it = _instances.find(typeid(T));
    return it == _instances.end() ? nullptr : static_cast<T*>(it->second);
  }

  // The names of the bindings, in the order they were made.
  const std::vector<std::string>& Bindings() const { return _order; }

 private:
  bool Bind(const std::string& name, std::type_index type, void* instance);

  std::unordered_map<std::type_index, void*> _instances;
  std::vector<std::string> _order;
  std::vector<std::shared_ptr<void>> _owned;
};

}  // namespace game
