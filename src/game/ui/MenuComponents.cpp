/*
 * Ties each type name used in content to a component class and, where one is given, to the
 * function that fills its fields from content. The quoted names are the contract with the content:
 * a class can be renamed freely, but a changed string no longer matches the scenes that use it.
 */
#include "game/ui/MenuComponents.h"

#include "game/racing/CarSelectionMenu.h"
#include "game/racing/RaceMenuView.h"
#include "game/ui/AlertMenuView.h"
#include "game/ui/ConstantMenuView.h"
#include "game/ui/EndMenuView.h"
#include "game/ui/HighscoreTable.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuManager.h"
#include "game/ui/PauseMenuView.h"
#include "game/ui/PlayerView.h"
#include "game/ui/RunProgressView.h"
#include "game/ui/SettingToggle.h"
#include "game/ui/ShowroomManager.h"
#include "game/ui/ShowroomObject.h"
#include "game/ui/ShowroomRotator.h"
#include "game/ui/ShowroomView.h"
#include "game/ui/SpeedometerTest.h"
#include "game/ui/SplashView.h"
#include "game/ui/StartMenuView.h"
#include "game/ui/TechStatsView.h"
#include "game/ui/TutorialView.h"
#include "platform/scene/FieldReader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void RegisterMenuComponents(gd::ComponentRegistry& registry) {
  // These references connect the manager to the screens it switches. MenuManager tests each
  // pointer before using it, so a null one only skips that screen's part.
  registry.Register<MenuManager>("MenuManager", [](MenuManager& m, gd::FieldReader& f) {
    f.ReadRef("splashView", m.splashView);
    f.ReadRef("startMenuView", m.startMenuView);
    f.ReadRef("endMenuView", m.endMenuView);
    f.ReadRef("constantMenuView", m.constantMenuView);
    f.ReadRef("raceMenuView", m.raceMenuView);
    f.ReadRef("carSelectionMenu", m.carSelectionMenu);
    f.ReadRef("showroomView", m.showroomView);
    f.ReadRef("tutorialView", m.tutorialView);
    f.ReadRef("goBackButton", m.goBackButton);
  });
  registry.Register<SplashView>("SplashView",
                                [](SplashView& v, gd::FieldReader& f) { f.ReadRef("fillImage", v.fillImage); });
  // From here most readers are the classes' own static Read functions, which keep the field names
  // beside the fields they fill. A new content field is added there, not here.
  registry.Register<PlayerView>("PlayerView", PlayerView::Read);
  registry.Register<StartMenuView>("StartMenuView", StartMenuView::Read);
  registry.Register<EndMenuView>("EndMenuView", EndMenuView::Read);
  registry.Register<HighscoreTable>("HighscoreTable", HighscoreTable::Read);
  registry.Register<ConstantMenuView>("ConstantMenuView", ConstantMenuView::Read);
  registry.Register<ShowroomView>("ShowroomView", ShowroomView::Read);
  registry.Register<TutorialView>("TutorialView", TutorialView::Read);
  registry.Register<AlertMenuView>("AlertMenuView", AlertMenuView::Read);
  registry.Register<PauseMenuView>("PauseMenuView", PauseMenuView::Read);
  registry.Register<RunProgressView>("RunProgressView", RunProgressView::Read);
  registry.Register<TechStatsView>("TechStatsView", TechStatsView::Read);
  // Registered without a reader, so this registration passes no content fields to the component.
  registry.Register<SpeedometerTest>("SpeedometerTest");
  registry.Register<ShowroomManager>("ShowroomManager");
  registry.Register<ShowroomObject>("ShowroomObject", ShowroomObject::Read);
  registry.Register<ShowroomRotator>("ShowroomRotator", ShowroomRotator::Read);
  registry.Register<MenuButton>("MenuButton", MenuButton::Read);
  // The setting is asked for with Require, unlike the references above, because it tells the
  // toggle which setting it stands for.
  registry.Register<SettingToggle>("SettingToggle",
                                   [](SettingToggle& t, gd::FieldReader& f) { f.Require("setting", t.setting); });
}

}  // namespace game
