#include "app/WebHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/GameBoot.h"
#include "app/HostInput.h"
#include "app/PlayRecording.h"
#include <nlohmann/json.hpp>

#include "game/core/PlayerCharacter.h"
#include "game/racing/CarBase.h"
#include "game/racing/CarBehaviourController.h"
#include "game/racing/CarSelector.h"
#include "game/racing/ResultPlatformController.h"
#include "game/racing/SelectionAreaAnimator.h"
#include "game/state/LevelData.h"
#include "game/state/PlayerData.h"
#include "platform/physics/BoxCollider.h"
#include "game/services/AnalyticEventManager.h"
#include "game/services/AnalyticsEnvelope.h"
#include "game/services/PlayerSettings.h"
#include "game/ui/PauseMenuView.h"
#include "game/ui/SplashView.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/openal/OpenAlBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/services/AnalyticsSender.h"
#include "platform/services/Services.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/window/Window.h"

namespace app {
namespace {

constexpr const char* kCanvas = "#canvas";
// Browser touches get finger ids from 1 up; the mouse is finger 0.
constexpr int kFirstTouchFinger = 1;

struct WebGame {
  std::unique_ptr<GameBoot> boot;
  std::unique_ptr<gd::window::Window> window;
  std::unique_ptr<gd::gl::GlRenderer> renderer;
  std::unique_ptr<gd::OpenAlBackend> audio;
  std::unique_ptr<PlayRecorder> recorder;  // the play so far, for the page's download and the browser test
  double last = 0;
  int width = 0, height = 0;  // canvas pixels
  double cssWidth = 1, cssHeight = 1;
  int safeAreaCountdown = 0;  // frames until the safe-area insets are read again
  int canvasCountdown = 0;    // frames until the canvas's size is read again (at once after a resize)
  game::SplashView* splash = nullptr;
  game::PlayerCharacter* character = nullptr;  // keeps the level's phase
  bool firstFrameMarked = false, splashHiddenMarked = false;
  bool contextLost = false;  // no frames until the GL context is back
  bool playing = false;      // a level is being played (the page holds a wake lock meanwhile)
  std::unique_ptr<Bot> bot;  // the browser bench's player (gd_bench_bot); none in a real play
};

WebGame* g_game = nullptr;

double NowSeconds() { return emscripten_get_now() / 1000.0; }

// The canvas fills the page in CSS pixels; its drawing buffer gets the device's pixels, so text stays sharp, up to
// two per CSS pixel: a phone of three draws 2.25 times the pixels for text no one can tell apart at arm's length,
// and its GPU's fill rate is what limits the frame rate.
constexpr double kMaxPixelRatio = 2;

// Measuring the canvas asks the page for its layout, a good part of a frame's own cost: it is read after a resize
// and every half second besides (the page may change its layout without one).
void SyncCanvasSize(WebGame& g) {
  if (g.canvasCountdown-- > 0) return;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  if (cssW < 1 || cssH < 1) return;  // not laid out yet: asked again next frame
  g.canvasCountdown = 30;
  double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
  int w = static_cast<int>(cssW * ratio + 0.5), h = static_cast<int>(cssH * ratio + 0.5);
  g.cssWidth = cssW;
  g.cssHeight = cssH;
  if (w == g.width && h == g.height) return;
  g.width = w;
  g.height = h;
  // Through emscripten's resize listeners, so GLFW's idea of the window (and so the mouse's mapping) follows the
  // canvas; glfwSetWindowSize would ask for full screen whenever the size equals the screen's.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"  // EM_ASM names its arguments $0, $1
  EM_ASM({ Browser.setCanvasSize($0, $1); }, w, h);
#pragma clang diagnostic pop
  g.boot->engine().input().SetScreenSize(w, h);
  g.renderer->SetFramebufferSize(w, h);
}

// The notch, rounded corners and gesture bar as the page's CSS reports them (env(safe-area-inset-*), measured over
// the canvas by web/page.js), in canvas pixels; the UI lays out inside them. Read now and then rather than every
// frame: they change only with the orientation or the browser's own bars.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"  // EM_ASM names its arguments $0, $1
void SyncSafeArea(WebGame& g) {
  if (g.safeAreaCountdown-- > 0) return;
  g.safeAreaCountdown = 30;
  const double scale = g.width / std::max(g.cssWidth, 1.0);
  auto side = [&](int index) {
    const double css = EM_ASM_DOUBLE({ return Module.safeInset ? Module.safeInset($0) : 0; }, index);
    return css > 0 && css < 10000 ? static_cast<int>(css * scale + 0.5) : 0;
  };
  g.boot->engine().input().SetSafeInsets({side(0), side(1), side(2), side(3)});
}
#pragma clang diagnostic pop

// A touch point in engine pixels: bottom-left origin, y up.
gd::Vector2 TouchPosition(const WebGame& g, const EmscriptenTouchPoint& t) {
  float sx = static_cast<float>(g.width / g.cssWidth), sy = static_cast<float>(g.height / g.cssHeight);
  return {static_cast<float>(t.targetX) * sx, static_cast<float>(g.height) - static_cast<float>(t.targetY) * sy};
}

// Every finger goes to input, which keeps them apart; the game steers with the oldest one, and a tap on a button is
// taken by the UI, so a second finger neither steals the steering nor presses what the first one is over.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  if (!g_game) return EM_FALSE;
  gd::Input& input = g_game->boot->engine().input();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    int finger = kFirstTouchFinger + static_cast<int>(t.identifier);
    gd::Vector2 p = TouchPosition(*g_game, t);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
      input.PointerDown(finger, p);
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
      input.PointerMove(finger, p);
    else
      input.PointerUp(finger, p);
  }
  return EM_TRUE;  // no scrolling, no zooming, no mouse events made up from the touch
}

// A hidden page lifts every finger, so nothing is held down when the player comes back. A lost GL context pauses
// the same way.
// Through input, so the play's recording holds the pause and a replay pauses where the page did; the handler
// (PauseOnHostPause) also saves what the header shows, as a hidden page may never come back.
void PauseAsHidden(WebGame& g, game::PauseReason reason) {
  g.boot->engine().input().ReleaseAll();
  g.boot->engine().input().HostPause(static_cast<int>(reason));
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  if (g_game) g_game->canvasCountdown = 0;
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (g_game && e->hidden) {
    game::AnalyticEventManager::Instance().SessionEnd();  // the page may never come back
    PauseAsHidden(*g_game, game::PauseReason::PageHidden);
  }
  return EM_FALSE;
}

// Phones drop the GL context in the background, under memory pressure or on a GPU reset. The game stops where it
// is (no frames, so no game time passes) until the browser gives the context back; taking the event (true) is
// what asks the browser for that.
EM_BOOL OnContextLost(int, const void*, void*) {
  if (!g_game) return EM_FALSE;
  gd::Log::Warning("geardash: the GL context was lost; the game waits for it to come back");
  g_game->contextLost = true;
  PauseAsHidden(*g_game, game::PauseReason::GraphicsLost);
  return EM_TRUE;
}

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"  // EM_ASM names its arguments $0, $1
// What the analytics envelope says of the browser: its OS, the kind of device (by touch and the screen's shorter
// side in CSS pixels), its language, and whether the player asked sites not to track them (then analytics starts
// switched off: docs/analytics.md, "Consent").
void DescribeBrowserForAnalytics() {
  char text[256] = {0};
  EM_ASM(
      {
        var n = navigator;  // no comma outside brackets: the macro would split its code there
        var ua = n.userAgent || "";
        var os = /Android/.test(ua)                                                        ? "android"
                 : /iPhone|iPad|iPod/.test(ua) || (n.platform === "MacIntel" && n.maxTouchPoints > 1) ? "ios"
                 : /Windows/.test(ua)                                                      ? "windows"
                 : /CrOS/.test(ua)                                                         ? "chromeos"
                 : /Mac OS X/.test(ua)                                                     ? "macos"
                 : /Linux/.test(ua)                                                        ? "linux"
                                                                                           : "unknown";
        var side = Math.min(screen.width || 0, screen.height || 0);
        var device = (n.maxTouchPoints || 0) < 1 ? "desktop" : side < 600 ? "phone" : "tablet";
        var optOut = n.globalPrivacyControl === true || n.doNotTrack === "1" || window.doNotTrack === "1";
        stringToUTF8(JSON.stringify({os : os, device : device, locale : String(n.language || "und"), optOut : optOut}),
                     $0, $1);
      },
      text, static_cast<int>(sizeof text));
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  game::AnalyticsContext context;
  context.platform = "browser";
  context.source = "player";
  if (j.is_object()) {
    context.os = j.value("os", "unknown");
    context.device = j.value("device", "phone");
    context.locale = j.value("locale", "und");
    if (j.value("optOut", false)) game::PlayerSettings::SetAnalyticsDefault(false);
  }
  game::AnalyticsEnvelope::SetContext(std::move(context));
}

// Tells the page how far the start has come ("frame", "splash hidden"), for its timeline.
void Mark(const char* name) {
  EM_ASM(
      {
        if (Module.onGameMark) Module.onGameMark(UTF8ToString($0));
      },
      name);
}

// Logs why the game cannot start and tells the page, which shows it instead of a loading bar that never ends.
// `kind` is "webgl" when the browser gives no WebGL 2 context, "content" or "renderer" otherwise.
int FailToStart(const char* kind, const std::string& message) {
  gd::Log::Error(message);
  EM_ASM(
      {
        if (Module.onGameFailed) Module.onGameFailed(UTF8ToString($0), UTF8ToString($1));
      },
      kind, message.c_str());
  return 1;
}
#pragma clang diagnostic pop

bool SplashShown(const WebGame& g) { return g.splash && g.splash->gameObject()->activeInHierarchy(); }

// From the tap on start to the end screen. The page keeps the screen awake meanwhile.
bool LevelPlayed(const WebGame& g) {
  if (!g.character) return false;
  switch (g.character->Phase()) {
    case game::LevelPhase::RUN:
    case game::LevelPhase::PLATFORM:
    case game::LevelPhase::CAR_CHOSEN:
    case game::LevelPhase::RACE:
      return true;
    default:
      return false;
  }
}

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"  // EM_ASM names its arguments $0, $1
void SyncPlaying(WebGame& g) {
  const bool playing = LevelPlayed(g);
  if (playing == g.playing) return;
  g.playing = playing;
  EM_ASM({ if (Module.onPlaying) Module.onPlaying(!!$0); }, playing);
}
#pragma clang diagnostic pop

EM_BOOL OnContextRestored(int, const void*, void*) {
  if (!g_game) return EM_FALSE;
  std::string error;
  if (!g_game->renderer->Restore(error)) {
    FailToStart("renderer", "geardash: the renderer could not start again after the GL context came back: " + error);
    return EM_FALSE;
  }
  g_game->contextLost = false;
  g_game->last = NowSeconds();  // the wait is not a frame
  return EM_FALSE;
}

void Frame() {
  WebGame& g = *g_game;
  if (g.contextLost) return;
  SyncCanvasSize(g);
  SyncSafeArea(g);
  double now = NowSeconds();
  // A tab in the background gets no frames; on its return the game goes on rather than jumping ahead.
  auto frame = PlayRecorder::Quantize(static_cast<float>(std::min(now - g.last, 0.25)));
  g.last = now;
  gd::Engine& engine = g.boot->engine();
  if (g.bot) g.bot->BeforeFrame();
  engine.Tick(frame);
  g.recorder->Frame(frame);
  PressKeyButtons(engine.input());
  g.renderer->Present();
  if (!g.firstFrameMarked) {
    g.firstFrameMarked = true;
    Mark("frame");
  }
  SyncPlaying(g);
  if (!g.splashHiddenMarked && !SplashShown(g)) {
    g.splashHiddenMarked = true;
    Mark("splash hidden");
  }
}

// A button counts as shown only when a tap on its centre would press it: nothing (the splash, say) lies over it
// and it is interactable. So the browser test taps only what a player could.
std::string ButtonJson(const char* name) {
  if (!g_game) return "null";
  const gd::Scene& scene = g_game->boot->engine().scene();
  gd::Selectable* button = gd::EventSystem::FindSelectable(scene, name);
  auto* rect = button ? button->GetComponent<gd::RectTransform>() : nullptr;
  if (!rect) return "null";
  gd::Vector2 centre = rect->screenRect().center();
  if (gd::EventSystem::HitTest(scene, centre) != button) return "null";
  double x = centre.x * g_game->cssWidth / std::max(1, g_game->width);
  double y = (g_game->height - centre.y) * g_game->cssHeight / std::max(1, g_game->height);
  char text[96];
  std::snprintf(text, sizeof text, "{\"x\":%.1f,\"y\":%.1f}", x, y);
  return text;
}

}  // namespace

int RunWeb() {
  AppOptions appOptions;  // the browser has no command line: the defaults
  appOptions.assets = GD_WEB_ASSETS;
  appOptions.dataDir = "/local";  // in the browser the preferences store keeps its items in localStorage
  const BootOptions options = BootOptionsFrom(appOptions);
  gd::AnalyticsDelivery::SetFromPage();  // the page's analytics setting (web/page.js)
  DescribeBrowserForAnalytics();
  // The settings document packed beside the content, which the page's own origin served with it.
  gd::Services::SetRemoteSettingsSource({DefaultRemoteSettings(appOptions)});
  auto g = std::make_unique<WebGame>();
  // The play is recorded from before the boot, whose calendar readings belong to it.
  g->recorder = std::make_unique<PlayRecorder>("browser");
  g->boot = std::make_unique<GameBoot>(options);
  if (!g->boot->Boot()) return FailToStart("content", "geardash: the game's content could not be loaded");
  gd::Engine& engine = g->boot->engine();
  PauseOnHostPause(*g->boot);

  std::string error;
  gd::window::WindowOptions windowOptions;
  g->window = gd::window::Window::Open(windowOptions, error);
  if (!g->window) return FailToStart("webgl", "geardash: WebGL 2 is not available: " + error);
  g->renderer = std::make_unique<gd::gl::GlRenderer>();
  if (!g->renderer->Init("", error)) return FailToStart("renderer", "geardash: the renderer could not start: " + error);
  gd::Resources& resources = g->boot->resources();
  g->renderer->SetSpriteLoader([&resources](const std::string& name) {
    gd::ContentErrors errors;  // a missing sprite is reported once by the renderer
    return resources.LoadJson("Sprites/" + name, &errors);
  });
  if (gd::GameObject* sun = engine.scene().Find("Directional Light"))
    g->renderer->SetSunRotation(sun->transform().rotation());
  g->window->Attach(&engine.input());  // the mouse as finger 0, and the keyboard
  // Emscripten's GLFW also presses its mouse for every touch, at the last mouse position: that finger 0 would come
  // first and hold still, so a drag would not steer. Touches come through our own handlers alone.
  EM_ASM({
    var canvas = Module["canvas"];
    canvas.removeEventListener("touchmove", GLFW.onMousemove, true);
    canvas.removeEventListener("touchstart", GLFW.onMouseButtonDown, true);
    canvas.removeEventListener("touchcancel", GLFW.onMouseButtonUp, true);
    canvas.removeEventListener("touchend", GLFW.onMouseButtonUp, true);
  });

  // The page resumes the audio context on the first touch or click (browsers allow sound only after a gesture).
  g->audio = gd::OpenAlBackend::Open();
  gd::Audio::SetBackend(g->audio.get());

  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
  emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, OnContextLost);
  emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, OnContextRestored);

  // The wall clock is the sum of the frames (the engine's own), so a replay's async waits end in the same frames;
  // a tab in the background gets no frames either way.
  g->recorder->Attach(*g->boot, "");
  gd::gl::GlRenderer* renderer = g->renderer.get();
  engine.SetRenderer([renderer, &engine] { renderer->DrawFrame(engine.scene(), gd::Camera::main(engine.scene())); });
  g->splash = engine.scene().FindObjectOfType<game::SplashView>(true);
  g->character = engine.scene().FindObjectOfType<game::PlayerCharacter>(true);
  g->last = NowSeconds();
  g_game = g.release();  // lives as long as the page
  SyncCanvasSize(*g_game);
  gd::Log::Message("geardash: running in the browser");
  EM_ASM({
    if (Module.onGameStarted) Module.onGameStarted();
  });
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}

}  // namespace app

extern "C" {

// The page's view of the game; the returned text is valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* gd_status() {
  static std::string text;
  if (!app::g_game) return "null";
  gd::Engine& engine = app::g_game->boot->engine();
  const game::PlayerData& player = game::PlayerData::Instance();
  gd::Vector3 at;
  if (gd::GameObject* character = engine.scene().Find("Character")) at = character->transform().position();
  char line[300];
  std::snprintf(line, sizeof line,
                "{\"frame\":%llu,\"time\":%.3f,\"level\":%d,\"money\":%d,\"keys\":%d,\"tutorialSteps\":%d,"
                "\"runnerX\":%.3f,\"runnerZ\":%.3f,\"splash\":%s,\"paused\":%s,\"start\":",
                static_cast<unsigned long long>(engine.time().frameCount), engine.time().time, player.levelIndex,
                player.money, player.keyCount, player.completedTutorialStepCount, at.x, at.z,
                app::SplashShown(*app::g_game) ? "true" : "false",
                game::PauseMenuView::Instance() && game::PauseMenuView::Instance()->paused() ? "true" : "false");
  text = std::string(line) + app::ButtonJson("StartButton") + ",\"ok\":" + app::ButtonJson("OkButton") +
         ",\"claim\":" + app::ButtonJson("ClaimButton") + ",\"back\":" + app::ButtonJson("GoBackButton") + "}";
  return text.c_str();
}

// The play recorded so far as base64 (the file --replay reads; docs/input.md); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* gd_recording() {
  static std::string text;
  text.clear();
  if (!app::g_game) return "";
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string bytes = app::g_game->recorder->Bytes();
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<std::uint8_t>(bytes[i + 2]);
    text += kDigits[(n >> 18) & 63];
    text += kDigits[(n >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return text.c_str();
}

// The page pauses the game when the phone turns landscape (1); 0 is the HUD's own pause, for tests.
EMSCRIPTEN_KEEPALIVE void gd_pause(int reason) {
  if (!app::g_game) return;
  app::g_game->boot->engine().input().HostPause(
      static_cast<int>(reason == 1 ? game::PauseReason::Landscape : game::PauseReason::Button));
}

// What the last frame drew of the UI, for the browser test's safe-area check: every button and every UI text, as
// {"name", "kind", "x", "y", "w", "h", "text"} boxes in CSS pixels from the canvas's top-left; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* gd_layout() {
  static std::string text;
  if (!app::g_game) return "null";
  const app::WebGame& g = *app::g_game;
  const double sx = g.cssWidth / std::max(1, g.width), sy = g.cssHeight / std::max(1, g.height);
  nlohmann::json boxes = nlohmann::json::array();
  auto add = [&](const gd::GameObject* object, const gd::Rect& r, const char* kind, const std::string& says) {
    boxes.push_back({{"name", object ? object->name() : ""}, {"kind", kind}, {"x", r.x * sx},
                     {"y", (g.height - r.yMax()) * sy}, {"w", r.width * sx}, {"h", r.height * sy}, {"text", says}});
  };
  for (const gd::gl::DrawnButton& b : g.renderer->drawnButtons()) add(b.object, b.bounds, "button", "");
  for (const gd::gl::DrawnText& t : g.renderer->drawnTexts())
    if (!t.world) add(t.object, t.bounds, "text", t.text);
  text = boxes.dump();
  return text.c_str();
}

// For the browser bench (web/bench-browser.js): the bot plays from the next frame on, at `skill` (0 to 1).
EMSCRIPTEN_KEEPALIVE void gd_bench_bot(float skill) {
  if (!app::g_game) return;
  app::g_game->bot = std::make_unique<app::Bot>(app::g_game->boot->engine(),
                                                app::BotOptions{.skill = std::clamp(skill, 0.0f, 1.0f)});
}

// For the browser bench: the last frame's level phase and what the renderer drew; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* gd_bench_frame() {
  static std::string text;
  if (!app::g_game) return "null";
  gd::Scene& scene = app::g_game->boot->engine().scene();
  auto* character = scene.FindObjectOfType<game::PlayerCharacter>(true);
  const game::LevelPhase phase = character ? character->Phase() : game::LevelPhase::LOADING;
  const gd::gl::GlRenderer::Stats& stats = app::g_game->renderer->stats();
  char line[200];
  std::snprintf(line, sizeof line, "{\"phase\":\"%s\",\"level\":%d,\"drawCalls\":%d,\"meshInstances\":%d}",
                std::string(game::LevelPhaseName(phase)).c_str(), game::PlayerData::Instance().levelIndex,
                stats.drawCalls, stats.meshInstances);
  text = line;
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* gd_button(const char* name) {
  static std::string text;
  text = app::ButtonJson(name ? name : "");
  return text.c_str();
}

// The result platform as the browser test walks it: whether the runner walks freely, and the cheapest ring it can
// pay for (its centre in world units and whether it is counting down), and the race car's gear; valid until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* gd_platform() {
  static std::string text;
  if (!app::g_game) return "null";
  gd::Scene& scene = app::g_game->boot->engine().scene();
  auto* character = scene.FindObjectOfType<game::PlayerCharacter>(true);
  const game::LevelPhase phase = character ? character->Phase() : game::LevelPhase::LOADING;
  const bool free = character && character->gameObject()->activeInHierarchy() &&
                    (phase == game::LevelPhase::PLATFORM || phase == game::LevelPhase::CAR_CHOSEN);
  const game::CarSelector* best = nullptr;
  for (game::CarSelector* ring : scene.FindObjectsOfType<game::CarSelector>(false)) {
    const auto* box = ring->GetComponent<gd::BoxCollider>();
    if (!box || !box->enabled() || ring->requiredKeyCount > game::PlayerData::Instance().keyCount) continue;
    if (!best || ring->requiredKeyCount < best->requiredKeyCount) best = ring;
  }
  char line[200];
  if (best) {
    const gd::Vector3 c = best->GetComponent<gd::BoxCollider>()->bounds().center();
    std::snprintf(line, sizeof line, "{\"x\":%.3f,\"z\":%.3f,\"counting\":%s}", c.x, c.z,
                  best->IsCounting() ? "true" : "false");
  }
  // A pulsing pad's scale, so the test can see a tween run as it does natively.
  char pad[40] = "null";
  const auto* pulse = scene.FindObjectOfType<game::SelectionAreaAnimator>(false);
  if (pulse && pulse->purchaseArea)
    std::snprintf(pad, sizeof pad, "%.4f", pulse->purchaseArea->transform().localScale().x);
  // The player's race car's gear counter and its number of gears (0 before a race has set its tables).
  int gear = 0, gears = 0;
  const auto* platform = scene.FindObjectOfType<game::ResultPlatformController>(true);
  if (const auto* motion = platform && platform->playerCar
                               ? platform->playerCar->GetComponent<game::CarBehaviourController>()
                               : nullptr) {
    gear = motion->CurrentGear();
    gears = static_cast<int>(motion->transmissionsTimesForManualShifting.size());
  }
  text = std::string("{\"phase\":\"") + std::string(game::LevelPhaseName(phase)) + "\",\"free\":" +
         (free ? "true" : "false") + ",\"carSelected\":" +
         (game::LevelData::Instance().IsCarSelected ? "true" : "false") + ",\"ring\":" + (best ? line : "null") +
         ",\"pad\":" + pad + ",\"gear\":" + std::to_string(gear) + ",\"gears\":" + std::to_string(gears) + "}";
  return text.c_str();
}

}  // extern "C"

// The browser build's entry point: no command line, the content packed at /assets.
int main() { return app::RunWeb(); }
