// The layout check: the game drawn by the GL backend under Xvfb at three phone widths (360, 390 and 412 CSS px),
// walked through its screens by a player who looks at each screen for a moment before pressing on. On every screen:
// no two visible texts overlap, no text runs under a button it is not the label of, no two panels or buttons touch
// unless one holds the other, no text or button is cut by the screen's edge, every button is at least 7 mm across
// on a phone, every text stands out 4.5:1 from what is drawn behind it, and the rings' price signs on the result
// platform are at least 4 mm tall and clear of the header.
//
// Each walk runs in a child process (the GL driver leaks a little at unload, which the leak check would count as
// ours) and writes what it saw as JSON: every text's box, its colour and its contrast measured against the same
// frame drawn without texts, and every button's box. The checks run here on that record.
//
// GD_LAYOUT_SHOTS=DIR keeps each screen's picture as DIR/<shape>-<walk>-<screen>.png; GD_LAYOUT_SHEET=FILE (with
// the LayoutContactSheet test, which tools/contact-sheet.sh runs) writes a contact sheet of every screen at
// 390 x 844.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/GameBoot.h"
#include "game/racing/CarSelector.h"
#include "game/runner/Gate.h"
#include "platform/ui/WorldText.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Joystick.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/Font.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Png.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Selectable.h"
#include "platform/window/Window.h"
#include "render/VirtualDisplay.h"

#include <stb/stb_image.h>  // the implementation is compiled in ScreenshotTest.cpp

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Shape {
  const char* name;
  int width, height;
};
// The narrowest, the commonest and a wide phone, in CSS pixels (the contact sheet is drawn at the second).
constexpr Shape kShapes[] = {{"360x800", 360, 800}, {"390x844", 390, 844}, {"412x915", 412, 915}};

// A first-time player who loses the first race (every tutorial step, the lost end screen), and a player past the
// tutorial who looks at the showroom first and wins, pausing once in the run and stepping into a ring whose car
// needs more keys than the player has. For the contact sheet, a player who never shifts (the idle hint, "DNF").
struct Walk {
  const char* name;
  const char* record;  // the stored player record; empty: none (a first start)
  float botSkill;
  bool pausesAndTriesAKeyRing = false;
  bool neverShifts = false;
};
constexpr Walk kFirstStart{"first", "", 0.0f};
constexpr Walk kSeasoned{"seasoned", R"({"tutorialCompleted":true,"isPerformanceMeasured":true})", 1.0f, true};
constexpr Walk kIdle{"idle", R"({"tutorialCompleted":true,"isPerformanceMeasured":true})", 1.0f, false, true};

// A phone is about 65 mm across its short side; 7 mm is the smallest target a thumb hits reliably.
constexpr float kPhoneShortSideMm = 65, kMinButtonMm = 7;
constexpr float kMinSignMm = 4;  // a ring's price, read at a glance while walking
constexpr double kMinContrast = 4.5;
constexpr double kMinReadablePixels = 9;  // glyph box height
constexpr double kSameThingDepth = 2;     // world units
constexpr float kSimulatedFrame = 1.0f / 60.0f;
constexpr double kWalkLimit = 240;  // seconds of game time

// [SECTION] the walk (in the child process)

double Luminance(double r, double g, double b) {
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// The contrast most of the text's box reaches: the value that nine tenths of its pixels reach or beat, each the
// text's colour laid over the background pixel against that pixel. The box counts from the bottom, the image's
// rows from the top.
double Contrast(const gd::Rect& box, gd::Color color, const std::vector<std::uint8_t>& background, int w, int h) {
  std::vector<double> ratios;
  int x0 = std::max(0, static_cast<int>(std::floor(box.xMin()))), x1 = std::min(w, static_cast<int>(box.xMax()));
  int y0 = std::max(0, static_cast<int>(std::floor(box.yMin()))), y1 = std::min(h, static_cast<int>(box.yMax()));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &background[static_cast<std::size_t>(((h - 1 - y) * w + x) * 4)];
      double b[3] = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
      double a = std::clamp(static_cast<double>(color.a), 0.0, 1.0);
      double t[3] = {a * color.r + (1 - a) * b[0], a * color.g + (1 - a) * b[1], a * color.b + (1 - a) * b[2]};
      double lb = Luminance(b[0], b[1], b[2]), lt = Luminance(t[0], t[1], t[2]);
      ratios.push_back((std::max(lb, lt) + 0.05) / (std::min(lb, lt) + 0.05));
    }
  if (ratios.empty()) return 21;
  auto at = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 10);
  std::nth_element(ratios.begin(), at, ratios.end());
  return *at;
}

// How many pixels of the text's box the text changed, in its upper and lower halves (a label half hidden inside
// what it stands on is drawn in one half only). Both images have rows from the top.
std::pair<int, int> Ink(const gd::Rect& box, const std::vector<std::uint8_t>& background,
                        const std::vector<std::uint8_t>& frame, int w, int h) {
  int top = 0, bottom = 0;
  int x0 = std::max(0, static_cast<int>(std::floor(box.xMin()))), x1 = std::min(w, static_cast<int>(box.xMax()));
  int y0 = std::max(0, static_cast<int>(std::floor(box.yMin()))), y1 = std::min(h, static_cast<int>(box.yMax()));
  float middle = box.center().y;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      auto i = static_cast<std::size_t>(((h - 1 - y) * w + x) * 4);
      int change = std::abs(frame[i] - background[i]) + std::abs(frame[i + 1] - background[i + 1]) +
                   std::abs(frame[i + 2] - background[i + 2]);
      if (change > 48) ++(static_cast<float>(y) + 0.5f >= middle ? top : bottom);
    }
  return {top, bottom};
}

json Box(const gd::Rect& r) { return {r.xMin(), r.yMin(), r.xMax(), r.yMax()}; }

class Walker {
 public:
  // `dataDir`: the walk's own data folder.
  Walker(const Shape& shape, const Walk& walk, std::string dataDir, std::string shotsDir)
      : _shape(shape), _walk(walk), _dataDir(std::move(dataDir)), _shotsDir(std::move(shotsDir)) {}

  // Plays the walk and returns the screens it saw; "error" is set when it could not.
  json Run() {
    std::string error;
    _window = gd::window::Window::Open({.width = _shape.width, .height = _shape.height, .resizable = false}, error);
    if (!_window) return {{"error", "no window: " + error}};
    app::BootOptions boot;
    boot.assetsDir = std::string(GD_SOURCE_DIR) + "/assets";
    boot.dataDir = _dataDir;
    boot.seed = 1;
    _game = std::make_unique<app::GameBoot>(boot);
    if (!_game->Boot()) return {{"error", "the game did not boot"}};
    // The content's own font when it has one, as the window host does; else the system's DejaVu Sans Bold.
    fs::path font = fs::path(boot.assetsDir) / "Fonts" / "DejaVuSans-Bold.ttf";
    if (!_renderer.Init(fs::exists(font) ? font.string() : "", error))
      return {{"error", "the renderer did not start: " + error}};
    gd::Resources& resources = _game->resources();
    _renderer.SetSpriteLoader([&resources](const std::string& name) {
      gd::ContentErrors errors;
      return resources.LoadJson("Sprites/" + name, &errors);
    });
    gd::Engine& engine = _game->engine();
    if (gd::GameObject* sun = engine.scene().Find("Directional Light"))
      _renderer.SetSunRotation(sun->transform().rotation());
    _renderer.SetOffscreen(true);
    int w = 0, h = 0;
    _window->FramebufferSize(w, h);
    engine.input().SetScreenSize(w, h);
    _renderer.SetFramebufferSize(w, h);
    _bot = std::make_unique<app::Bot>(engine, app::BotOptions{.skill = _walk.botSkill, .seed = 1});

    while (!_done && engine.time().time < kWalkLimit) {
      _window->PollEvents();
      Step();
      engine.Tick(kSimulatedFrame);
    }
    if (!_done) _screens["error"] = "the walk did not reach its end screen within " + std::to_string(kWalkLimit) + " s";
    return _screens;
  }

 private:
  gd::GameObject* Active(const char* name) const {
    gd::GameObject* o = _game->engine().scene().Find(name);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  bool Pressable(const char* name) const {
    gd::GameObject* o = Active(name);
    const gd::Selectable* s = o ? o->GetComponent<gd::Selectable>() : nullptr;
    return s && s->IsInteractable();
  }
  void Click(const char* name) { _game->engine().input().uiHooks().click(name); }

  // The screen on show, when it is one the player reads before pressing on (empty while the bot plays).
  std::string ButtonScreen() const {
    if (Active("TutorialView")) return "tutorial-" + std::to_string(game::PlayerData::Instance().completedTutorialStepCount);
    if (Pressable("ClaimButton")) return game::LevelData::Instance().IsLevelCompleted ? "end-won" : "end-lost";
    if (Pressable("GoBackButton")) return _sawShowroom ? "showroom-next" : "showroom";
    if (Pressable("StartButton")) return "start";
    return "";
  }
  // What the bot is playing, as a screen name.
  std::string PlayScreen() const {
    if (Active("CarSelectionMenu")) return "power";
    if (Active("RaceMenu")) return Active("CountDownText") ? "countdown" : "race";
    switch (_bot->phase()) {
      case app::Bot::Phase::Track: return "run";
      case app::Bot::Phase::Platform: return "result-platform";
      default: return "";
    }
  }
  // How long a screen has been up before it is read: its animations are over by then.
  static double Settle(const std::string& screen) {
    if (screen == "run") return 2.0;
    if (screen == "race" || screen == "result-platform" || screen.rfind("end-", 0) == 0 || screen == "tutorial-0")
      return 1.5;
    if (screen == "power") return 0.8;
    if (screen == "countdown") return 0.6;
    return 1.2;
  }

  // The moments of the race and the run that last too short a time to be a screen of their own: each taken once,
  // when it has been up for a moment (the pause is held in frames: its game time stands still).
  // True while the walk holds the bot back (paused).
  bool Moments(double now) {
    auto moment = [&](const char* name, bool up, double settle) {
      double& since = _momentSince[name];
      if (!up) {
        since = -1;
        return;
      }
      if (since < 0) since = now;
      if (!_screens.contains(name) && now - since >= settle) Capture(name);
    };
    const bool racing = Active("RaceMenu") && !Active("CountDownText");
    moment("race-shift-now", racing && (Pressable("ShiftButton") || Pressable("GearUpButton")) && _screens.contains("race"), 0);
    moment("race-grade", racing && Active("ShiftGrade"), 0.2);
    moment("nitrous", racing && Active("SpeedLines"), 0.35);
    bool refused = false;
    for (const game::Gate* gate : _game->engine().scene().FindObjectsOfType<game::Gate>())
      refused = refused || (gate->priceText && gate->priceText->text.rfind("NEED ", 0) == 0);
    moment("refused-gate", refused, 0.7);  // the runner pushed back from the gate, its tag still flashing
    if (!_walk.pausesAndTriesAKeyRing) return false;
    // The pause button once the run has been seen; the pause screen read, then the tap that resumes.
    if (Active("PauseOverlay") && _pauseFrames < 600) {  // (a pause that never ends is the check's to report)
      if (++_pauseFrames == 45) {
        Capture("pause");
        Click("PauseOverlay");
      }
      return true;
    }
    if (!_paused && _screens.contains("run") && _bot->phase() == app::Bot::Phase::Track && Pressable("PauseButton")) {
      _paused = true;
      Click("PauseButton");
      return true;
    }
    // On the result platform: the ring of a car the player has too few keys for, stepped into as a runner would.
    if (!_triedKeyRing && _screens.contains("result-platform")) {
      _triedKeyRing = true;
      for (game::CarSelector* ring : _game->engine().scene().FindObjectsOfType<game::CarSelector>())
        if (ring->requiredKeyCount > game::PlayerData::Instance().keyCount) {
          ring->OnTriggerEnter(nullptr);
          _keyToastAt = now;
          break;
        }
    }
    if (_keyToastAt >= 0 && now - _keyToastAt >= 0.6 && !_screens.contains("not-enough-keys")) Capture("not-enough-keys");
    return false;
  }

  void Step() {
    if (Active("SplashView")) return;  // loading: nothing to read or press yet
    const double now = _game->engine().time().time;
    if (Moments(now)) return;
    std::string screen = ButtonScreen();
    bool buttons = !screen.empty();
    if (!buttons) screen = PlayScreen();
    if (screen != _screen) {
      _screen = screen;
      _since = now;
    }
    bool want = !screen.empty() && !_screens.contains(screen) && !(_walk.record[0] && screen.rfind("tutorial", 0) == 0);
    // (The player who never shifts is seen once the idle hint is up.)
    const double settle = Settle(screen) + (_walk.neverShifts && screen == "race" ? 0.8 : 0);
    if (want && now - _since >= settle) {
      Capture(screen);
      want = false;
    }
    if (!buttons) {
      if (!(_walk.neverShifts && Active("RaceMenu"))) _bot->BeforeFrame();
      return;
    }
    if (want) return;  // the player is still reading
    // Pressing on, as the player would.
    if (screen == "start") {
      if (!_sawShowroom && *_walk.record) {
        Click("ShowroomButton");
      } else {
        Click("StartButton");
      }
    } else if (screen == "showroom") {
      _sawShowroom = true;
      Click("NextButton");
    } else if (screen == "showroom-next" || screen == "tutorial-0") {
      Click("GoBackButton");
    } else if (screen.rfind("tutorial-", 0) == 0) {
      Click("OkButton");
    } else if (screen.rfind("end-", 0) == 0) {
      _done = true;
    }
  }

  void Capture(const std::string& screen) {
    gd::Scene& scene = _game->engine().scene();
    const gd::Camera* camera = gd::Camera::main(scene);
    // The frame without texts (what they are read against), with the world labels only (where each shows), and
    // whole.
    std::vector<std::uint8_t> background, labels, frame;
    int w = 0, h = 0;
    _renderer.SetDrawText(false, false);
    _renderer.DrawFrame(scene, camera);
    _renderer.ReadPixels(background, w, h);
    _renderer.SetDrawText(false, true);
    _renderer.DrawFrame(scene, camera);
    _renderer.ReadPixels(labels, w, h);
    _renderer.SetDrawText(true, true);
    _renderer.DrawFrame(scene, camera);
    _renderer.ReadPixels(frame, w, h);
    json texts = json::array(), buttons = json::array();
    for (const gd::gl::DrawnText& t : _renderer.drawnTexts()) {
      if (t.color.a < 0.1f) continue;  // fading out or not yet in
      // A text part way through a fade (a shift's grade) is read as it shows whole: where in its fade the shot
      // lands is chance.
      gd::Color whole = t.color;
      whole.a = 1;
      auto [inkTop, inkBottom] = Ink(t.bounds, background, t.world ? labels : frame, w, h);
      const gd::Transform* root = t.object ? &t.object->transform() : nullptr;
      while (root && root->parent()) root = root->parent();
      texts.push_back({{"object", t.object ? t.object->name() : ""},
                       {"text", t.text},
                       {"box", Box(t.bounds)},
                       {"world", t.world},
                       {"depth", t.depth},
                       {"root", reinterpret_cast<std::uintptr_t>(root)},
                       {"contrast", Contrast(t.bounds, whole, background, w, h)},
                       {"inkTop", inkTop},
                       {"inkBottom", inkBottom}});
    }
    for (const gd::gl::DrawnButton& b : _renderer.drawnButtons())
      buttons.push_back({{"object", b.object ? b.object->name() : ""}, {"box", Box(b.bounds)}});
    json panels = json::array();
    for (const gd::Rect& r : _renderer.drawnPanels()) panels.push_back(Box(r));
    _screens[screen] = {{"width", w}, {"height", h}, {"texts", texts}, {"buttons", buttons}, {"panels", panels}};
    if (!_shotsDir.empty()) {
      std::string error;
      gd::gl::WritePng(_shotsDir + "/" + _shape.name + "-" + _walk.name + "-" + screen + ".png", w, h, frame, error);
    }
  }

  const Shape& _shape;
  const Walk& _walk;
  std::string _dataDir;
  std::string _shotsDir;
  std::unique_ptr<gd::window::Window> _window;
  std::unique_ptr<app::GameBoot> _game;
  gd::gl::GlRenderer _renderer;
  std::unique_ptr<app::Bot> _bot;
  json _screens = json::object();
  std::string _screen;
  double _since = 0;
  bool _sawShowroom = false;
  bool _done = false;
  std::map<std::string, double> _momentSince;
  bool _paused = false, _triedKeyRing = false;
  int _pauseFrames = 0;
  double _keyToastAt = -1;
};

// Runs the walk in a child process on `display`; what it saw, or {"error": ...}.
json WalkInChild(const std::string& display, const Shape& shape, const Walk& walk, const std::string& shotsDir) {
  const std::string stem = "gd_layout_" + std::to_string(getpid()) + "_" + shape.name + "_" + walk.name;
  fs::path out = fs::path(::testing::TempDir()) / (stem + ".json");
  // A data folder of its own, holding the walk's player record as the game keeps it (under "player_data").
  fs::path data = fs::path(::testing::TempDir()) / (stem + "_data");
  fs::remove_all(data);
  fs::create_directories(data);
  if (*walk.record) std::ofstream(data / "prefs.json") << json{{"player_data", walk.record}}.dump();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    gd::Log::SetPrintLevel(gd::LogLevel::Error);
    json seen = Walker(shape, walk, data.string(), shotsDir).Run();
    std::ofstream(out) << seen.dump();
    std::fflush(nullptr);
    _exit(0);  // no exit handlers: the leak check would count the GL driver's strings
  }
  int status = 0;
  waitpid(pid, &status, 0);
  fs::remove_all(data);
  json seen;
  std::ifstream in(out);
  if (!in || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {{"error", "the walk's process failed"}};
  in >> seen;
  fs::remove(out);
  return seen;
}

// [SECTION] the checks

struct Box2 {
  double x0, y0, x1, y1;
};
Box2 BoxOf(const json& j) { return {j[0], j[1], j[2], j[3]}; }
bool Overlap(const Box2& a, const Box2& b, double slack) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > slack && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > slack;
}
bool OnScreen(const Box2& b, double w, double h) { return b.x1 > 0 && b.y1 > 0 && b.x0 < w && b.y0 < h; }
bool Inside(const Box2& b, double w, double h, double slack) {
  return b.x0 >= -slack && b.y0 >= -slack && b.x1 <= w + slack && b.y1 <= h + slack;
}
bool Inside(const Box2& inner, const Box2& outer) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}
std::string Name(const json& item) {
  std::string s = item["object"].get<std::string>();
  if (item.contains("text")) s += " \"" + item["text"].get<std::string>() + "\"";
  return s;
}

// Every fault of one screen, one line each.
std::vector<std::string> Faults(const json& screen) {
  std::vector<std::string> faults;
  double w = screen["width"], h = screen["height"];
  double minButton = std::min(w, h) * kMinButtonMm / kPhoneShortSideMm;
  // Texts under a readable size are details of something far away (the sign on a distant coin), not read.
  std::vector<const json*> shown;
  // A world label that left no mark on the frame is hidden behind a panel of the UI or something solid.
  for (const json& t : screen["texts"]) {
    Box2 b = BoxOf(t["box"]);
    double area = std::max(1.0, (b.x1 - b.x0) * (b.y1 - b.y0));
    bool hidden = t["world"].get<bool>() && t["inkTop"].get<int>() + t["inkBottom"].get<int>() < area * 0.05;
    if (OnScreen(b, w, h) && b.y1 - b.y0 >= kMinReadablePixels && !hidden) shown.push_back(&t);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const json& t = *shown[i];
    Box2 b = BoxOf(t["box"]);
    if (!Inside(b, w, h, 1)) faults.push_back(Name(t) + " is cut by the screen's edge");
    // (A world label partly under a panel of the UI is read where it shows, not against the panel.)
    bool underPanel = t["world"].get<bool>() && std::any_of(screen["panels"].begin(), screen["panels"].end(),
                                                            [&](const json& p) { return Overlap(b, BoxOf(p), 0); });
    if (double c = t["contrast"]; c < kMinContrast && !underPanel)
      faults.push_back(Name(t) + " stands out only " + std::to_string(c).substr(0, 4) + ":1 from what is behind it");
    int inkTop = t["inkTop"], inkBottom = t["inkBottom"];
    // (A label partly behind a nearer one, a marker over a car before the stands, or under an opaque panel of the
    // UI is covered, not cut.)
    bool oneLine = t["text"].get<std::string>().find('\n') == std::string::npos;
    bool covered = std::any_of(shown.begin(), shown.end(), [&](const json* u) {
      return u != &t && (*u)["world"].get<bool>() && (*u)["depth"].get<double>() < t["depth"].get<double>() &&
             Overlap(b, BoxOf((*u)["box"]), 0);
    });
    if (t["world"].get<bool>())
      for (const json& panel : screen["panels"]) covered = covered || Overlap(b, BoxOf(panel), 0);
    if (oneLine && !covered && inkBottom > 20 && inkTop * 4 < inkBottom)
      faults.push_back(Name(t) + " is drawn without its upper half");
    // World labels of different things pass in front of one another as the camera moves (the runner's money
    // through a gate, a car before the stands); the signs of one thing (one template, about one depth), and
    // anything over a screen's own texts, must not cover each other.
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const json& u = *shown[j];
      bool bothWorld = t["world"].get<bool>() && u["world"].get<bool>();
      if (bothWorld && (t["root"] != u["root"] ||
                        std::abs(t["depth"].get<double>() - u["depth"].get<double>()) > kSameThingDepth))
        continue;
      // A world label meets a UI text on the opaque panel the text sits on: it is hidden there.
      const json& ui = t["world"].get<bool>() ? u : t;
      bool onPanel = !bothWorld && t["world"].get<bool>() != u["world"].get<bool>() &&
                     std::any_of(screen["panels"].begin(), screen["panels"].end(),
                                 [&](const json& p) { return Inside(BoxOf(ui["box"]), BoxOf(p)); });
      if (!onPanel && Overlap(b, BoxOf(u["box"]), 1)) faults.push_back(Name(t) + " overlaps " + Name(u));
    }
  }
  // A UI text is a button's label when the button holds it whole; one that only runs partly under a button is
  // covered by it.
  for (const json* t : shown) {
    if ((*t)["world"].get<bool>()) continue;
    Box2 b = BoxOf((*t)["box"]);
    for (const json& button : screen["buttons"]) {
      Box2 k = BoxOf(button["box"]);
      if (OnScreen(k, w, h) && Overlap(b, k, 1) && !Inside(b, k)) faults.push_back(Name(*t) + " runs under " + Name(button) + " (button)");
    }
  }
  // Panels and buttons stand apart (a gap of at least 2 px) unless one holds the other.
  std::vector<std::pair<Box2, std::string>> blocks;
  // (Bars and dots are not boxes: a marker rides its progress bar; nor is a band across the whole screen, which
  // is a backdrop for what stands on it.)
  const double minBox = std::min(w, h) * 3 / kPhoneShortSideMm;
  for (const json& p : screen["panels"]) {
    Box2 b = BoxOf(p);
    if (std::min(b.x1 - b.x0, b.y1 - b.y0) >= minBox && !(b.x0 <= 0 && b.x1 >= w)) blocks.push_back({b, "a panel"});
  }
  for (const json& button : screen["buttons"]) blocks.push_back({BoxOf(button["box"]), Name(button) + " (button)"});
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      const Box2 &a = blocks[i].first, &c = blocks[j].first;
      if (!OnScreen(a, w, h) || !OnScreen(c, w, h) || Inside(a, c) || Inside(c, a)) continue;
      if (Overlap(a, c, -2))
        faults.push_back(blocks[i].second + " at " + std::to_string(static_cast<int>(a.x0)) + "," +
                         std::to_string(static_cast<int>(a.y0)) + " touches " + blocks[j].second + " at " +
                         std::to_string(static_cast<int>(c.x0)) + "," + std::to_string(static_cast<int>(c.y0)));
    }
  for (const json& button : screen["buttons"]) {
    Box2 b = BoxOf(button["box"]);
    if (!OnScreen(b, w, h)) continue;  // parked out of view
    if (!Inside(b, w, h, 1)) faults.push_back(Name(button) + " (button) is cut by the screen's edge");
    double side = std::min(b.x1 - b.x0, b.y1 - b.y0);
    if (side < minButton)
      faults.push_back(Name(button) + " (button) is " + std::to_string(side * kPhoneShortSideMm / std::min(w, h)).substr(0, 3) +
                       " mm across, under " + std::to_string(static_cast<int>(kMinButtonMm)) + " mm");
  }
  return faults;
}

// The result platform's ring prices: at least one shows, each at least 4 mm a line and clear of the header's
// panels.
std::vector<std::string> SignFaults(const json& screen) {
  std::vector<std::string> faults;
  double w = screen["width"], h = screen["height"];
  double minLine = std::min(w, h) * kMinSignMm / kPhoneShortSideMm;
  int signs = 0;
  for (const json& t : screen["texts"]) {
    if (t["object"] != "PriceSign") continue;
    Box2 b = BoxOf(t["box"]);
    if (!Inside(b, w, h, 1)) continue;  // out of view or cut: not drawn
    ++signs;
    const std::string text = t["text"];
    double lines = 1 + static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    if ((b.y1 - b.y0) / lines < minLine)
      faults.push_back(Name(t) + " is " + std::to_string((b.y1 - b.y0) / lines * kPhoneShortSideMm / std::min(w, h)).substr(0, 3) +
                       " mm a line, under " + std::to_string(static_cast<int>(kMinSignMm)) + " mm");
    for (const json& panel : screen["panels"])
      if (Overlap(b, BoxOf(panel), 0)) faults.push_back(Name(t) + " is under a panel of the header");
  }
  if (signs == 0) faults.push_back("no ring's price sign is in view");
  return faults;
}

// The screens each walk must reach.
const std::map<std::string, std::vector<std::string>> kScreens = {
    {"first",
     {"tutorial-0", "start", "run", "tutorial-2", "result-platform", "power", "tutorial-4", "countdown", "race",
      "end-lost"}},
    {"seasoned",
     {"start", "showroom", "showroom-next", "run", "result-platform", "power", "countdown", "race", "end-won"}},
};

// What each walk shows when it happens (a bot's shift, a refusal), and what the seasoned walk stages; checked when
// seen.
constexpr const char* kMoments[] = {"race-shift-now", "race-grade", "nitrous", "refused-gate", "pause",
                                    "not-enough-keys"};

class LayoutCheck : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    if (!gd::test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (scripts/install-deps installs the xvfb package)";
    _xvfb = std::make_unique<gd::test::VirtualDisplay>();
    ASSERT_FALSE(_xvfb->display.empty()) << "Xvfb did not start";
  }
  std::unique_ptr<gd::test::VirtualDisplay> _xvfb;
};

TEST_P(LayoutCheck, EveryScreenReadsWhole) {
  const Shape& shape = GetParam();
  const char* shots = std::getenv("GD_LAYOUT_SHOTS");
  if (shots) fs::create_directories(shots);
  for (const Walk* walk : {&kFirstStart, &kSeasoned}) {
    SCOPED_TRACE(std::string(shape.name) + " " + walk->name);
    json seen = WalkInChild(_xvfb->display, shape, *walk, shots ? shots : "");
    ASSERT_FALSE(seen.contains("error")) << seen["error"].get<std::string>();
    std::vector<std::string> names = kScreens.at(walk->name);
    for (const char* moment : kMoments)
      if (seen.contains(moment)) names.push_back(moment);
    if (walk->pausesAndTriesAKeyRing)
      for (const char* staged : {"pause", "not-enough-keys"}) {
        EXPECT_TRUE(seen.contains(staged)) << staged;
      }
    for (const std::string& name : names) {
      ASSERT_TRUE(seen.contains(name)) << "the walk never showed " << name;
      std::vector<std::string> faults = Faults(seen[name]);
      if (name == "result-platform")
        for (std::string& f : SignFaults(seen[name])) faults.push_back(std::move(f));
      std::string all;
      for (const std::string& f : faults) all += "\n  " + f;
      EXPECT_TRUE(faults.empty()) << name << ":" << all;
    }
  }
}

// The contact sheet of docs/screenshots: every screen of both walks at 390 x 844, half size, with its name
// (tools/contact-sheet.sh runs this with GD_LAYOUT_SHEET set; skipped otherwise).
TEST(LayoutContactSheet, EveryScreenAt390x844) {
  const char* sheetPath = std::getenv("GD_LAYOUT_SHEET");
  if (!sheetPath) GTEST_SKIP() << "set GD_LAYOUT_SHEET=FILE.png to write the contact sheet";
  if (!gd::test::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing";
  gd::test::VirtualDisplay xvfb;
  ASSERT_FALSE(xvfb.display.empty());
  fs::path dir = fs::path(::testing::TempDir()) / ("gd_sheet_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const Shape& shape = kShapes[1];
  std::vector<std::pair<std::string, fs::path>> tiles;
  for (const Walk* walk : {&kFirstStart, &kSeasoned, &kIdle}) {
    json seen = WalkInChild(xvfb.display, shape, *walk, dir.string());
    ASSERT_FALSE(seen.contains("error")) << seen["error"].get<std::string>();
    std::vector<std::string> names = walk == &kIdle ? std::vector<std::string>{"race", "end-lost"} : kScreens.at(walk->name);
    for (const char* moment : kMoments)
      if (walk != &kIdle && seen.contains(moment)) names.push_back(moment);
    for (const std::string& name : names)
      tiles.emplace_back(std::string(walk->name) + ": " + name,
                         dir / (std::string(shape.name) + "-" + walk->name + "-" + name + ".png"));
  }
  const int columns = 5, tileW = shape.width / 2, tileH = shape.height / 2, caption = 28, gap = 8;
  const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
  const int W = columns * (tileW + gap) + gap, H = rows * (tileH + caption + gap) + gap;
  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(W * H * 4), 0);
  for (std::size_t i = 3; i < sheet.size(); i += 4) sheet[i] = 255;
  std::string error;
  std::unique_ptr<gd::gl::Font> font = gd::gl::Font::Load(gd::gl::DefaultFontPath(), 64, error);
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(tiles[t].second.string().c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(img) << tiles[t].second;
    int x0 = gap + static_cast<int>(t % columns) * (tileW + gap);
    int y0 = gap + static_cast<int>(t / columns) * (tileH + caption + gap);
    for (int y = 0; y < tileH && 2 * y + 1 < h; ++y)  // half size: the mean of each 2 x 2 block
      for (int x = 0; x < tileW && 2 * x + 1 < w; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) sum += img[((2 * y + dy) * w + 2 * x + dx) * 4 + c];
          sheet[static_cast<std::size_t>(((y0 + caption + y) * W + x0 + x) * 4 + c)] = static_cast<std::uint8_t>(sum / 4);
        }
    stbi_image_free(img);
    if (font)
      font->Print(tiles[t].first, 15, static_cast<float>(x0 + tileW / 2), static_cast<float>(y0 + caption / 2),
                  gd::Color::White(), W, H, sheet);
  }
  ASSERT_TRUE(gd::gl::WritePng(sheetPath, W, H, sheet, error)) << error;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Phones, LayoutCheck, ::testing::ValuesIn(kShapes),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), '.', '_');
                           return "phone_" + n;
                         });

}  // namespace
