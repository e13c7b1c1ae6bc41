// What a component is to the UI, as flags kept per dynamic type: the layouts and the hit test sort the scene's
// UI components without a dynamic_cast each time (a type is classified once, its answer asked of many).
#pragma once

#include <array>
#include <cstdint>
#include <typeinfo>

#include "platform/scene/Component.h"

namespace gd {

enum UiKind : std::uint8_t {
  kUiRect = 1,
  kUiCanvas = 2,
  kUiGroup = 4,
  kUiImage = 8,
  kUiText = 16,
  kUiSelectable = 32,
};

std::uint8_t ClassifyUi(const Component& c);  // with dynamic_casts (UiKinds.cpp)

inline std::uint8_t UiKindsOf(const Component& c) {
  struct Known {
    const std::type_info* type = nullptr;
    std::uint8_t kinds = 0;
  };
  thread_local std::array<Known, 128> table;
  const std::type_info* type = &typeid(c);
  Known& k = table[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 127];
  if (k.type != type) k = {type, ClassifyUi(c)};
  return k.kinds;
}

// The scene's watch test for the UI kinds: their coming and going is what a kept layout or hit test must notice.
inline bool IsUiKind(const Component& c) { return UiKindsOf(c) != 0; }

}  // namespace gd
