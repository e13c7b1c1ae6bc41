#include "game/ui/ConstantMenuView.h"
