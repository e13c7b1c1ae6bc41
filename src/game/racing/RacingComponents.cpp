/*
 * Ties the type names used in content to the racing classes and copies each component's authored
 * fields out of its JSON. RegisterRacingComponents gives the registry one entry per type, with a
 * reader function where the type has fields to fill. Read takes a plain value, while ReadRef is
 * handed a member that is filled in later, so that member has to stay at the same address until
 * then. The strings are part of the content format: a C++ class or member can be renamed freely,
 * but a changed string no longer matches the content that uses it.
 */
#include "game/racing/RacingComponents.h"

#include <string>

#include "game/racing/Car.h"
#include "game/racing/CarBehaviourController.h"
#include "game/racing/CarSelectionMenu.h"
#include "game/racing/CarSelector.h"
#include "game/racing/FinishLineCamTrigger.h"
#include "game/racing/FinishTrigger.h"
#include "game/racing/OpponentCar.h"
#include "game/racing/OpponentPaint.h"
#include "game/racing/RaceMenuView.h"
#include "game/racing/RaceStartTrigger.h"
#include "game/racing/ResultPlatformController.h"
#include "game/racing/SelectionAreaAnimator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

namespace game {

namespace {

// "selectibleCarAreas": a list of stand records, each with its references into the platform.
void ReadShowAreas(gd::FieldReader& fields, std::vector<CarShowArea>& out) {
  // An absent key leaves `out` as it was and is not reported here; a value that is not an array is
  // reported and leaves `out` alone too.
  const nlohmann::json* list = fields.Raw("selectibleCarAreas");
  if (!list) return;
  if (!list->is_array()) {
    fields.Error("selectibleCarAreas", "expected an array of show areas");
    return;
  }
  std::string where = fields.Where("selectibleCarAreas");  // "<file>: <json path>"
  // Cuts the file name and the two characters ": " off the front, because the element paths below
  // need the JSON path alone. With a file named "a.json" the cut is 6 + 2 = 8 characters, so
  // "a.json: $.x" becomes "$.x".
  std::string base = where.substr(fields.file().size() + 2);
  // Sized first: the references are filled in later, into these very elements.
  out.assign(list->size(), CarShowArea{});
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& item = (*list)[i];
    std::string path = base + "[" + std::to_string(i) + "]";
    // A bad entry is reported and skipped, but its default element stays in `out`. The entries
    // after it so keep their positions, which matters because ResultPlatformController numbers the
    // stands by their order in this list.
    if (!item.is_object()) {
      fields.ErrorAt(path, "expected an object");
      continue;
    }
    // The nested reader carries the element's own path, such as base + "[2]", so an error in a
    // field can point at the stand it belongs to and not just at the list.
    gd::FieldReader area = fields.Element(item, path);
    area.Read("isOpponent", out[i].isOpponent);
    area.ReadRef("basePowerText", out[i].basePowerText);
    area.ReadRef("addPowerText", out[i].addPowerText);
    area.ReadRef("priceText", out[i].priceText);
    area.ReadRef("spawnPoint", out[i].spawnPoint);
  }
}

// A list of object paths; each entry is read like a single reference so errors name its index.
void ReadObjects(gd::FieldReader& fields, std::string_view key, std::vector<gd::GameObject*>& out) {
  const nlohmann::json* list = fields.Raw(key);
  if (!list) return;
  if (!list->is_array()) {
    fields.Error(key, "expected an array of object paths");
    return;
  }
  std::string where = fields.Where("");
  // Drops the file name and ": " from the front and one character from the end, the separator left
  // by asking for an empty key. For the file "a.json" and "a.json: $.x." the length is 12 - 6 - 3
  // = 3, which leaves "$.x".
  std::string path = where.substr(fields.file().size() + 2, where.size() - fields.file().size() - 3);
  // Every slot exists before the first ReadRef, as each call is given the address of one slot;
  // growing the vector afterwards could move them all.
  out.assign(list->size(), nullptr);
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::string item = std::string(key) + "[" + std::to_string(i) + "]";
    // ReadRef looks a value up by key, and an array entry has none. Wrapping the entry in an
    // object with one member, named for example "opponentCarsSpawnPoints[2]", gives it a key that
    // also shows its index in an error.
    nlohmann::json entry = {{item, (*list)[i]}};
    fields.Element(entry, path).ReadRef(item, out[i]);
  }
}

// The race screen's parts: its buttons and texts, the shift colours and sprites, the progress bar, the gauge, the
// shift zone and the nitrous look.
void ReadRaceMenuView(RaceMenuView& v, gd::FieldReader& f) {
  // ReadRef is used for members that point at another object in the content, Read for values
  // written in the field itself, such as colours, sprites and numbers. A new field has to use the
  // call that fits its member's type.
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
  f.Read("availableShiftColor", v.availableShiftColor);
  f.Read("notAvailableShiftColor", v.notAvailableShiftColor);
  f.Read("availableCaptionColor", v.availableCaptionColor);
  f.Read("notAvailableCaptionColor", v.notAvailableCaptionColor);
  f.Read("shiftNowColor", v.shiftNowColor);
  f.Read("secondaryColor", v.secondaryColor);
  f.Read("secondaryDisabledColor", v.secondaryDisabledColor);
  f.Read("secondaryCaptionColor", v.secondaryCaptionColor);
  f.Read("secondaryDisabledCaptionColor", v.secondaryDisabledCaptionColor);
  f.ReadRef("progressBar", v.progressBar);
  f.ReadRef("playerProgressMarker", v.playerProgressMarker);
  f.ReadRef("opponentProgressMarker", v.opponentProgressMarker);
  f.Read("youMarker", v.youMarker);
  f.ReadRef("gearCaption", v.gearCaption);
  f.ReadRef("gaugePlate", v.gaugePlate);
  f.ReadRef("shiftGradeText", v.shiftGradeText);
  f.ReadRef("idleHintText", v.idleHintText);
  f.Read("gaugeColor", v.gaugeColor);
  f.Read("gaugeShiftNowColor", v.gaugeShiftNowColor);
  f.ReadRef("shiftZoneNeedle", v.shiftZoneNeedle);
  f.ReadRef("shiftZoneFill", v.shiftZoneFill);
  f.ReadRef("perfectBand", v.perfectBand);
  f.ReadRef("goodBand", v.goodBand);
  f.ReadRef("lateBand", v.lateBand);
  f.Read("shiftZoneStart", v.shiftZoneStart);
  f.ReadRef("speedLines", v.speedLines);
  f.Read("nitrousFlame", v.nitrousFlame);
  f.Read("nitrousFlameSprite", v.nitrousFlameSprite);
  f.Read("nitrousFlameAt", v.nitrousFlameAt);
}

}  // namespace

void RegisterRacingComponents(gd::ComponentRegistry& registry) {
  // A type registered by name alone has no fields read from content; whatever its members need is
  // set by their initialisers or by code at run time.
  registry.Register<CarBehaviourController>("CarBehaviourController");
  registry.Register<Car>("Car",
                         [](Car& car, gd::FieldReader& f) { f.ReadRefs("particleEffects", car.particleEffects); });
  registry.Register<OpponentCar>("OpponentCar");
  registry.Register<ResultPlatformController>("ResultPlatformController",
                                              [](ResultPlatformController& c, gd::FieldReader& f) {
                                                // The order of this list carries meaning: the stands
                                                // not marked isOpponent are numbered 0, 1, 2 and so
                                                // on from it, and these numbers select the level's
                                                // cars.
                                                ReadShowAreas(f, c.selectibleCarAreas);
                                                ReadObjects(f, "opponentCarsSpawnPoints", c.opponentCarsSpawnPoints);
                                                f.ReadRef("opponentCar", c.opponentCar);
                                                f.ReadRef("playerCar", c.playerCar);
                                                f.ReadRef("finishTrigger", c.finishTrigger);
                                                f.ReadRef("minZ", c.minZ);
                                                f.ReadRef("maxZ", c.maxZ);
                                                f.ReadRef("skyscrapers", c.skyscrapers);
                                              });
  registry.Register<RaceStartTrigger>("RaceStartTrigger");
  registry.Register<FinishTrigger>("FinishTrigger");
  registry.Register<FinishLineCamTrigger>("FinishLineCamTrigger", [](FinishLineCamTrigger& t, gd::FieldReader& f) {
    f.ReadRef("targetCamTransform", t.targetCamTransform);
  });
  registry.Register<CarSelector>("CarSelector", [](CarSelector& ring, gd::FieldReader& f) {
    // The id has to equal the index of the ring's stand among the stands on offer, since
    // SetPlayerCarAsSelected looks the chosen car up by it.
    f.Read("id", ring.id);
    // This is only a starting value for a ring that is the parent of a stand's spawn point:
    // GenerateSelectableCars replaces it with the price from the level record.
    f.Read("requiredKeyCount", ring.requiredKeyCount);
    f.ReadRef("selectionRing", ring.selectionRing);
    f.ReadRef("mainSprite", ring.mainSprite);
    f.ReadRef("fillSprite", ring.fillSprite);
  });
  registry.Register<SelectionAreaAnimator>("SelectionAreaAnimator", [](SelectionAreaAnimator& a, gd::FieldReader& f) {
    f.ReadRef("purchaseArea", a.purchaseArea);
    f.ReadRef("carShowArea", a.carShowArea);
  });
  registry.Register<RaceMenuView>("RaceMenuView", ReadRaceMenuView);
  registry.Register<OpponentPaint>("OpponentPaint",
                                   [](OpponentPaint& p, gd::FieldReader& f) { f.Read("paintCount", p.paintCount); });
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
