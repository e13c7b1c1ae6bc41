// A clickable UI element: a completed press over it, or a direct Click(), invokes onClick.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace gd {

class Button : public Selectable {
 public:
  UiEvent<> onClick;

  void Click() override { onClick.Invoke(); }
};

}  // namespace gd
