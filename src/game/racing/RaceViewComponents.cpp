/*
 * Ties the content type names RaceMenuView and CarSelectionMenu to the functions that fill those
 * components from their authored records. Each lambda gets the component and a reader for its
 * fields; the key strings belong to the content format, so renaming one means changing the content
 * that uses it as well.
 */
#include "game/racing/RaceViewComponents.h"

#include "game/racing/CarSelectionMenu.h"
#include "game/racing/RaceMenuView.h"
#include "platform/scene/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

void RegisterRaceViewComponents(gd::ComponentRegistry& registry) {
  registry.Register<RaceMenuView>("RaceMenuView", [](RaceMenuView& v, gd::FieldReader& f) {
    // ReadRef serves the members that refer to another object, such as buttons and texts; Read
    // serves values written out in the record itself, such as the sprites and colours further
    // down.
    f.ReadRef("shiftButton", v.shiftButton);
    f.ReadRef("gearUpButton", v.gearUpButton);
    f.ReadRef("gearDownButton", v.gearDownButton);
    f.ReadRef("nitrousButton", v.nitrousButton);
    f.ReadRef("currentShiftText", v.currentShiftText);
    f.ReadRef("currentSpeedText", v.currentSpeedText);
    f.ReadRef("buttonImage", v.buttonImage);
    f.ReadRef("shiftText", v.shiftText);
    f.ReadRef("countDownText", v.countDownText);
    f.Read("availableShiftSprite", v.availableShiftSprite);
    f.Read("notAvailableShiftSprite", v.notAvailableShiftSprite);
    f.ReadRef("nitrousFill", v.nitrousFill);
    f.ReadRef("shiftFill", v.shiftFill);
    f.ReadRef("shiftFillImage", v.shiftFillImage);
    f.Read("badShiftColor", v.badShiftColor);
    f.Read("goodShiftColor", v.goodShiftColor);
  });
  registry.Register<CarSelectionMenu>("CarSelectionMenu", [](CarSelectionMenu& m, gd::FieldReader& f) {
    f.ReadRef("basePowerText", m.basePowerText);
    f.ReadRef("additionalPowerText", m.additionalPowerText);
    f.ReadRef("leftFlag", m.leftFlag);
    f.ReadRef("rightFlag", m.rightFlag);
    f.ReadRef("textArea", m.textArea);
    f.ReadRef("overlay", m.overlay);
    f.ReadRef("background", m.background);
  });
}

}  // namespace game
