/*
 * Records each instance under its type and its name in binding order; a type already bound is
 * refused before either record changes.
 */
#include "game/core/DiContainer.h"

#include "game/base/CallTrace.h"
#include "platform/core/Log.h"

namespace game {

bool DiContainer::Bind(const std::string& name, std::type_index type, void* instance) {
  if (_instances.count(type)) {
    gd::Log::Error("DiContainer: " + name + " is already bound; the first binding stays");
    return false;
  }
  _instances[type] = instance;
  _order.push_back(name);
  CallTrace::Record("Bind " + name);
  return true;
}

}  // namespace game
