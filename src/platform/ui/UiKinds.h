// What a component is to the UI, as flags kept per dynamic type: the layouts and the hit test sort the scene's
// UI components without a dynamic_cast each time (a type is classified once, its answer asked of many).
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/KindsPerType.h"

namespace gd {

enum UiKind : std::uint8_t {
  kUiRect = 1,
  kUiCanvas = 2,
  kUiGroup = 4,
  kUiImage = 8,
  kUiText = 16,
  kUiSelectable = 32,
  kUiStick = 64,  // a joystick, which the UI draws
};

std::uint8_t ClassifyUi(const Component& c);  // with dynamic_casts (UiKinds.cpp)

inline std::uint8_t UiKindsOf(const Component& c) { return KindsPerType<ClassifyUi>(c); }

// The scene's watch test for the UI kinds: their coming and going is what a kept layout or hit test must notice.
inline bool IsUiKind(const Component& c) { return UiKindsOf(c) != 0; }

}  // namespace gd
