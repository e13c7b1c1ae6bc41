#include "app/WindowHost.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/Bot.h"
#include "app/GameBoot.h"
#include "app/HostInput.h"
#include "app/LevelCounter.h"
#include "app/PlayRecording.h"
#include "app/RunSummary.h"
#include "game/state/PlayerData.h"
#include "game/ui/PauseMenuView.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/openal/OpenAlBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Png.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/window/Window.h"

namespace app {
namespace {

constexpr int kNoWindow = -1;
constexpr const char* kNoDisplay =
    "geardash: no display to open a window on ($DISPLAY is not set); run it under a virtual one with "
    "`xvfb-run -a geardash ...`, or pass --headless";

// Forces the --quality level, also over what the game chooses itself.
void ApplyForcedQuality(int quality) {
  if (quality < 0) return;
  gd::RenderQuality& q = gd::RenderQuality::Instance();
  if (q.currentIndex() != std::min(quality, q.count() - 1)) q.SetQualityLevel(quality);
}

std::string FontPath(const std::string& assetsDir) {
  std::filesystem::path own = std::filesystem::path(assetsDir) / "Fonts" / "DejaVuSans-Bold.ttf";
  std::error_code ec;
  return std::filesystem::exists(own, ec) ? own.string() : std::string(gd::gl::DefaultFontPath());
}

// What both runs share: the window, the booted game drawing into it, and the window's input feeding the game.
struct WindowGame {
  std::unique_ptr<gd::window::Window> window;
  std::unique_ptr<GameBoot> game;
  gd::gl::GlRenderer renderer;
  bool draw = true;  // the renderer draws at the frame's render step

  // Opens the window, boots the game and starts the renderer. Nothing when all went well; else the exit code, or
  // kNoWindow when no window can be opened here (said as a warning: an interactive run then goes on headless; a
  // capture run, which cannot, says it as an error and gives 1).
  std::optional<int> Start(const AppOptions& options, bool capture) {
    auto noWindow = [capture](const std::string& why) {
      if (capture) {
        gd::Log::Error(why + "; no frame can be drawn");
        return 1;
      }
      gd::Log::Warning(why + "; running headless now");
      return kNoWindow;
    };
    if (!gd::window::HasDisplay()) return noWindow(kNoDisplay);
    std::unique_ptr<gd::ScriptedInput> script;
    if (!LoadInputScript(options, script)) return 2;
    gd::window::WindowOptions windowOptions;
    windowOptions.width = options.windowWidth;
    windowOptions.height = options.windowHeight;
    std::string error;
    window = gd::window::Window::Open(windowOptions, error);
    if (!window) return noWindow("geardash: " + error);
    const BootOptions bootOptions = BootOptionsFrom(options);
    game = std::make_unique<GameBoot>(bootOptions);
    if (!game->Boot()) return game->dataFolderRefused() ? 2 : 1;
    gd::Engine& engine = game->engine();
    if (!renderer.Init(FontPath(bootOptions.assetsDir), error)) {
      gd::Log::Error("geardash: the renderer could not start: " + error);
      return 1;
    }
    gd::Resources& resources = game->resources();
    renderer.SetSpriteLoader([&resources](const std::string& name) {
      gd::ContentErrors errors;  // a missing sprite is reported once by the renderer
      return resources.LoadJson("Sprites/" + name, &errors);
    });
    if (gd::GameObject* sun = engine.scene().Find("Directional Light"))
      renderer.SetSunRotation(sun->transform().rotation());
    window->Attach(&engine.input());
    if (script) engine.input().Play(std::move(script));
    engine.SetRenderer([this, &engine, quality = options.quality] {
      if (!draw) return;
      ApplyForcedQuality(quality);
      renderer.DrawFrame(engine.scene(), gd::Camera::main(engine.scene()));
    });
    return std::nullopt;
  }

  ~WindowGame() {
    if (game) game->engine().SetRenderer(nullptr);
  }

  gd::Engine& engine() { return game->engine(); }

  void SyncSize() {
    int w = 0, h = 0;
    window->FramebufferSize(w, h);
    if (w > 0 && h > 0) {
      engine().input().SetScreenSize(w, h);
      renderer.SetFramebufferSize(w, h);
    }
  }
};

// The bot's fingers on the desktop's one mouse, driven through the display server (so its play takes the path a
// player's mouse takes: X events, GLFW, the window, input). The bot lifts its steering finger before a tap; a
// finger that goes down while another holds the button takes it over.
class MouseHand : public BotHand {
 public:
  explicit MouseHand(gd::window::Window& window) : _window(window) {}
  bool works() const { return _works; }

  void Down(int finger, gd::Vector2 at) override {
    if (_holder >= 0 && _holder != finger) Drive(Action::Release, _fingers[_holder]);
    _fingers[finger] = at;
    _holder = finger;
    Drive(Action::Move, at);
    Drive(Action::Press, at);
  }
  void Move(int finger, gd::Vector2 at) override {
    _fingers[finger] = at;
    if (_holder == finger) Drive(Action::Move, at);
  }
  void Up(int finger, gd::Vector2 at) override {
    _fingers.erase(finger);
    if (_holder != finger) return;
    Drive(Action::Move, at);
    Drive(Action::Release, at);
    _holder = -1;
  }
  bool onePointer() const override { return true; }

 private:
  using Action = gd::window::Window::PointerAction;
  void Drive(Action action, gd::Vector2 at) { _works = _window.DrivePointer(action, at.x, at.y) && _works; }

  gd::window::Window& _window;
  std::map<int, gd::Vector2> _fingers;  // the bot's fingers that are down, and where
  int _holder = -1;                     // the finger the mouse button stands for
  bool _works = true;
};

}  // namespace

bool WantsCapture(const AppOptions& options) { return !options.screenshot.empty() || options.benchFrames > 0; }

int RunCapture(const AppOptions& options) {
  WindowGame g;
  if (std::optional<int> failed = g.Start(options, true)) return *failed;
  gd::Engine& engine = g.engine();
  gd::window::Window& window = *g.window;
  gd::gl::GlRenderer& renderer = g.renderer;
  renderer.SetOffscreen(true);
  g.draw = false;

  // Simulated clocks, as in a headless run: the picture depends on the seed, the script (or the bot), the frame
  // profile (--fps, --frame-times) and the time only.
  window.SetSwapInterval(0);
  g.SyncSize();
  std::unique_ptr<Bot> bot;
  if (options.bot) bot = std::make_unique<Bot>(engine, BotOptions{.skill = options.botSkill, .seed = options.seed, .human = options.botHuman});
  gd::FrameTimes frames = options.frames;
  auto tick = [&] {
    window.PollEvents();
    if (bot) bot->BeforeFrame();
    engine.Tick(frames.Next());
  };
  gd::Time& t = engine.time();
  auto nextGameTime = [&] { return t.time + std::min(frames.Peek(), gd::Time::kMaximumDeltaTime) * t.timeScale; };
  while (nextGameTime() < options.at - 1e-9) {
    if (t.unscaledTime > options.at + 600) {
      gd::Log::Error("geardash: game time stands still (time scale " + std::to_string(t.timeScale) +
                     "); no frame at " + std::to_string(options.at) + " s");
      return 1;
    }
    tick();
    PressKeyButtons(engine.input());
  }
  g.draw = true;
  if (options.benchFrames > 0) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < options.benchFrames; ++i) {
      tick();
      renderer.Present();
      window.SwapBuffers();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const gd::QualityLevel& q = gd::RenderQuality::Instance().current();
    int w = 0, h = 0;
    window.FramebufferSize(w, h);
    char line[256];
    std::snprintf(line, sizeof line, "geardash: quality %d \"%s\" at %dx%d: %d frames in %.2f s, %.1f fps",
                  gd::RenderQuality::Instance().currentIndex(), q.name.c_str(), w, h, options.benchFrames, seconds,
                  seconds > 0 ? options.benchFrames / seconds : 0.0);
    std::puts(line);
    std::fflush(stdout);
  } else {
    tick();
  }
  if (!options.screenshot.empty()) {
    std::string error;
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    if (!renderer.ReadPixels(pixels, w, h) || !gd::gl::WritePng(options.screenshot, w, h, pixels, error)) {
      gd::Log::Error("geardash: screenshot " + options.screenshot + ": " + (error.empty() ? "no pixels" : error));
      return 1;
    }
    char line[256];
    std::snprintf(line, sizeof line, "geardash: wrote %s (%dx%d) at %.2f s of game time", options.screenshot.c_str(),
                  w, h, engine.time().time);
    gd::Log::Message(line);
    // For the renderer's bench: what the frame cost the GL driver.
    std::snprintf(line, sizeof line, "geardash: the frame took %d draw calls (%d mesh instances, %d UI vertices)",
                  renderer.stats().drawCalls, renderer.stats().meshInstances, renderer.stats().uiVertices);
    gd::Log::Message(line);
  }
  return 0;
}

namespace {

// One interactive run, step by step: the window and the game, the player (or the bot), the frames, the end.
class InteractiveRun {
 public:
  explicit InteractiveRun(const AppOptions& options) : _options(options) {}

  std::optional<int> Start();
  std::optional<int> Play();
  int Finish();

 private:
  void StartClocks();
  void Frame(double now);
  std::optional<int> AfterBotFrame();
  void Pace(double frameStart) const;

  const AppOptions& _options;
  std::unique_ptr<PlayRecorder> _recorder;
  WindowGame _g;
  std::unique_ptr<Bot> _bot;
  std::unique_ptr<MouseHand> _hand;
  std::unique_ptr<LevelCounter> _counter;
  RunSummary _summary;
  gd::FrameTimes _frames;
  std::unique_ptr<gd::OpenAlBackend> _audio;
  double _paused = 0;
  double _last = 0;
};

// The window and the game (nothing but kNoWindow when no window can open here), the bot, the sound.
std::optional<int> InteractiveRun::Start() {
  // A recording starts before the boot, whose calendar readings belong to the play.
  if (!_options.record.empty()) _recorder = std::make_unique<PlayRecorder>("window");
  if (std::optional<int> failed = _g.Start(_options, false)) return failed;
  if (_recorder) {
    std::string ignored;  // a bad settings file was reported at start-up
    std::string source = ResolveRemoteSettings(_options, ignored).location;
    // The shipped document is recorded as "" (the replaying checkout's own), so a recording travels.
    _recorder->Attach(*_g.game, source == DefaultRemoteSettings(_options) ? "" : source);
  }
  // The bot plays through the desktop's pointer, on simulated clocks (the --fps or --frame-times profile), as fast
  // as the window draws, until --levels or --until-level; a player plays on real clocks.
  _frames = _options.frames;
  if (_options.bot) {
    _bot = std::make_unique<Bot>(_g.engine(), BotOptions{.skill = _options.botSkill, .seed = _options.seed, .human = _options.botHuman});
    _hand = std::make_unique<MouseHand>(*_g.window);
    _bot->SetHand(_hand.get());
  }
  // Sound in interactive play only; with no audio device, one warning and the game runs silent.
  _audio = gd::OpenAlBackend::Open();
  gd::Audio::SetBackend(_audio.get());
  StartClocks();
  return std::nullopt;
}

// Real clocks. While paused (minimised, or the focus elsewhere) no frame runs and the clocks stand still. While
// recording, the wall clock is the sum of the frames (which is the same but for the moment within a frame it is
// read), so a replay's async waits end in the same frames.
void InteractiveRun::StartClocks() {
  _g.window->SetSwapInterval(_bot ? 0 : 1);
  _last = gd::window::Window::Now();
  if (!_recorder && !_bot) _g.engine().SetWallClock([this] { return gd::window::Window::Now() - _paused; });
  gd::Log::Message("geardash: window " + std::to_string(_options.windowWidth) + "x" +
                   std::to_string(_options.windowHeight) + ", seed " + std::to_string(_options.seed) +
                   (_bot ? ", played by the bot at " + _frames.Describe() : "") +
                   (_recorder ? ", recording into " + _options.record : ""));
}

// Frames until the window closes, --seconds have passed or the bot's run is over; an exit code if it cannot go on.
std::optional<int> InteractiveRun::Play() {
  gd::Engine& engine = _g.engine();
  gd::window::Window& window = *_g.window;
  // --seconds ends a window's run too (after that much unscaled time), so a play can be recorded unattended.
  while (!window.shouldClose() && !(_options.seconds >= 0 && engine.time().unscaledTime >= _options.seconds - 1e-9)) {
    if (_bot) _bot->BeforeFrame();
    window.PollEvents();
    if (window.paused() && !_bot) {
      // The game stays paused on its return until the player taps (and counts 3-2-1 in play).
      if (auto* pause = game::PauseMenuView::Instance(); pause && !pause->paused())
        pause->Pause(game::PauseReason::FocusLost);
      double before = gd::window::Window::Now();
      window.WaitEvents(0.25);
      _paused += gd::window::Window::Now() - before;
      _last = gd::window::Window::Now();
      continue;
    }
    _g.SyncSize();
    const double now = gd::window::Window::Now();
    Frame(now);
    if (!_bot) {
      Pace(now);
      continue;
    }
    if (std::optional<int> failed = AfterBotFrame()) return failed;
    if (_counter && _counter->LimitReached(_options)) break;
  }
  return std::nullopt;
}

void InteractiveRun::Frame(double now) {
  gd::Engine& engine = _g.engine();
  float frame = _bot ? _frames.Next() : static_cast<float>(now - _last);
  _last = now;
  if (_recorder) frame = PlayRecorder::Quantize(frame);
  engine.Tick(frame);
  if (_recorder) _recorder->Frame(frame);
  PressKeyButtons(engine.input());
  _g.renderer.Present();
  _g.window->SwapBuffers();
}

std::optional<int> InteractiveRun::AfterBotFrame() {
  if (_hand && !_hand->works()) {
    gd::Log::Error("geardash: this display cannot drive the pointer (no XTest), so the bot cannot play here");
    return 1;
  }
  if (!_counter) _counter = LevelCounter::Open(_g.engine(), _summary);
  return std::nullopt;
}

// Honour the game's target frame rate when the display does not hold us back.
void InteractiveRun::Pace(double frameStart) const {
  if (int target = _g.game->engine().time().targetFrameRate; target > 0) {
    double budget = 1.0 / target - (gd::window::Window::Now() - frameStart);
    if (budget > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(budget));
  }
}

// What the header shows is saved as the window closes (a lost level's money and keys live in memory until then;
// not in a recorded play, whose end must be the replay's, nor the bot's); then the shared end of a run (analytics
// sent, the last save landed; a failure is logged), then the recording.
int InteractiveRun::Finish() {
  gd::Audio::SetBackend(nullptr);
  if (!_bot && !_recorder) game::PlayerData::Instance().Save();
  _g.game->EndRun();
  int exitCode = 0;
  if (_recorder) {
    std::string error;
    if (_recorder->Write(_options.record, error)) {
      gd::Log::Message("geardash: recorded " + std::to_string(_recorder->frames()) + " frames into " +
                       _options.record);
    } else {
      gd::Log::Error("geardash: " + error);
      exitCode = 1;
    }
  }
  gd::Log::Message(_bot ? "geardash: the bot's run is over" : "geardash: window closed");
  return exitCode;
}

}  // namespace

std::optional<int> RunInteractive(const AppOptions& options) {
  InteractiveRun run(options);
  if (std::optional<int> failed = run.Start()) {
    if (*failed == kNoWindow) return std::nullopt;
    return *failed;
  }
  std::optional<int> failed = run.Play();
  const int exitCode = run.Finish();
  return failed ? *failed : exitCode;
}

}  // namespace app
