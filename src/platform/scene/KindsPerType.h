// Flags of what a component is, kept per dynamic type: `Classify` (free to dynamic_cast) runs once a type, while
// the answer is asked of thousands of components. Each `Classify` has its own table.
#pragma once

#include <array>
#include <cstdint>
#include <typeinfo>

#include "platform/scene/Component.h"

namespace gd {

template <std::uint8_t (*Classify)(const Component&)>
std::uint8_t KindsPerType(const Component& c) {
  struct Slot {
    const std::type_info* type = nullptr;
    std::uint8_t kinds = 0;
  };
  thread_local std::array<Slot, 256> known;
  const std::type_info* type = &typeid(c);
  Slot& slot = known[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 255];
  if (slot.type != type) slot = {type, Classify(c)};
  return slot.kinds;
}

}  // namespace gd
