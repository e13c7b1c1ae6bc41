// The autoplay bot: a player inside the game for headless runs. It plays only through what a player has, the
// touch screen: pointer presses, drags and taps at the screen rectangles of the on-screen buttons, fed into
// gd::Input before each frame. It reads the scene to decide, as a player looks at the screen, and never changes
// the game's state directly.
//
// What it does, in order of what the screen shows: the tutorial's OK, the end screen's claim, the start button;
// on the track it steers (one held finger) toward money, keys and the gates it can pay for, and away from
// reductive pick-ups and gates it cannot pay for; on the result platform it walks with the joystick into the ring
// of the strongest car its keys buy and stands there; in the race it shifts up the moment the buttons allow and
// fires nitrous once it is in top gear.
//
// Skill 1 plays as well as it can; lower skill reacts later (up to a second at 0), looks less far ahead and
// sometimes ignores what lies on the track. The bot's own choices come from its own seeded source, so a run with
// the same seed is the same run.
//
// A human profile (HumanModel, by name: "expert", "median", "careless") plays as a thumb does instead: each tap
// comes a reaction time after the thing shows, drawn from a log-normal with the profile's median and spread, now
// and then a lapse longer; the thumb stays down a moment and the tap counts when it lifts; it lands around the
// button's centre with an aiming error, so small targets are sometimes missed (and tapped again once the player
// sees nothing happened); the steering finger acts on what it saw a latency ago and settles off the lane it
// aimed for; some keys are not gone for. The model works in game time and draws each choice from its own
// numbered stream (the n-th shift's reaction is the same whatever came before it), so a run repeats exactly and
// plays alike at 30, 60 and 120 frames a second, up to the frame on which each tap lands.
//
//   app::Bot bot(engine, {.skill = 0.5f, .seed = 7});
//   app::Bot human(engine, {.seed = 7, .human = *app::HumanProfile("median")});
//   for (;;) { bot.BeforeFrame(); engine.Tick(1.0f / 60); }
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Vector.h"

namespace gd {
class Engine;
class GameObject;
class Selectable;
}  // namespace gd

namespace game {
class CarSelector;
class LevelPoolManager;
class PlayerCharacter;
class RaceMenuView;
}  // namespace game

namespace app {

// Where the bot's fingers go: straight into gd::Input by default; a window host may route them through the
// desktop's pointer instead.
class BotHand {
 public:
  virtual ~BotHand() = default;
  virtual void Down(int finger, gd::Vector2 at) = 0;
  virtual void Move(int finger, gd::Vector2 at) = 0;
  virtual void Up(int finger, gd::Vector2 at) = 0;
  // A desktop's mouse is one finger: the bot then lifts its steering finger before it taps.
  virtual bool onePointer() const { return false; }
};

// How a human plays; `on` false is the frame-perfect bot that `BotOptions::skill` tunes.
struct HumanModel {
  bool on = false;
  float reactionMedian = 0.25f;  // seconds from something showing to the thumb landing on it
  float reactionSpread = 0.25f;  // log-normal sigma of that time
  float lapseChance = 0;         // share of taps that come a lapse later (a look away)
  float lapseSeconds = 0;        // the longest lapse; drawn evenly up to it
  float tapHold = 0.07f;         // seconds the thumb stays down; a tap counts when it lifts
  float aimErrorMm = 1.5f;       // standard deviation of where the thumb lands, per axis, in millimetres
  float steerLatency = 0.2f;     // seconds from seeing the runner's place to the finger acting on it
  float steerErrorUnits = 0.1f;  // standard deviation of the lane the thumb settles in, in world units
  float keyIgnoreChance = 0.2f;  // share of the keys on the track not gone for
  float skill = 0.7f;            // look-ahead, attention and the choice of car, as BotOptions::skill
};

// The named profiles ("expert", "median", "careless"); nullopt for any other name. "perfect" is no profile: the
// frame-perfect bot.
std::optional<HumanModel> HumanProfile(std::string_view name);

struct BotOptions {
  float skill = 1;  // 0 to 1
  std::uint64_t seed = 1;
  HumanModel human{};  // on: plays as a human thumb; `skill` is then the profile's
};

class Bot {
 public:
  static constexpr int kSteerFinger = 0;  // the run's drag and the joystick
  static constexpr int kTapFinger = 1;    // button taps
  static constexpr float kSteerY = 500;   // screen height of the steering finger, clear of every button

  Bot(gd::Engine& engine, BotOptions options);

  // Looks at the scene and feeds this frame's touches; call once before each Engine::Tick.
  void BeforeFrame();
  // Where the touches go from now on (not owned; nullptr: gd::Input).
  void SetHand(BotHand* hand) { _hand = hand; }

  // What the screen showed at the last BeforeFrame: nothing to play, the track, the result platform or the race.
  enum class Phase { Idle, Track, Platform, Race };
  Phase phase() const { return _phase; }

  // What it did, for the summary and tests.
  int taps() const { return _taps; }
  const BotOptions& options() const { return _options; }

 private:
  // [SECTION] what is on screen
  // The scene objects the bot looks at, found again only when the scene's objects change: searching the whole
  // scene every frame cost more than the game itself.
  struct Sight {
    std::uint64_t version = ~std::uint64_t{0};
    game::PlayerCharacter* character = nullptr;
    game::RaceMenuView* raceView = nullptr;
    game::LevelPoolManager* pools = nullptr;
    std::vector<game::CarSelector*> rings;
    std::vector<std::pair<std::string_view, std::vector<gd::GameObject*>>> buttons;  // by name, active or not
  };
  void Look();
  // The usable button of the first active object named `name`, as a player sees it; null when there is none.
  gd::Selectable* Button(std::string_view name);

  // [SECTION] taps
  // Taps the active, interactable button `name` at its screen centre (press now, release next frame). False when
  // it is not there to tap or a tap is still under way. A screen's button may take a moment to go away, so by
  // default the same button is not tapped twice within half a second; the shift buttons lock themselves at once
  // and are tapped again as soon as they come back.
  bool TapButton(std::string_view name, bool guardRepeat = true);
  bool ButtonTappable(std::string_view name);
  // The screen position of the button's centre; false when it has no screen rectangle.
  static bool CentreOf(const gd::Selectable* button, gd::Vector2& centre);
  // Waits the bot's reaction time before acting on something new on screen: true once it has seen `what` for long
  // enough.
  bool Reacted(int what);

  // [SECTION] the run, the platform, the race
  void Steer(game::PlayerCharacter& character);
  float ChooseLane(game::PlayerCharacter& character);
  void Walk(game::PlayerCharacter& character);
  void Race();

  // [SECTION] the steering finger
  // The finger steers and walks on a 1080 x 1920 reference screen (the headless one), scaled to the real screen as
  // it goes down, so it plays alike in a window of any size (the game steers by fractions of the screen's width).
  gd::Vector2 ToScreen(gd::Vector2 reference) const;
  void FingerTo(gd::Vector2 position);
  void LiftFinger();

  void Down(int finger, gd::Vector2 at);
  void Move(int finger, gd::Vector2 at);
  void Up(int finger, gd::Vector2 at);

  // Uniform in [0, 1), from the bot's own source.
  float Random01();

  // [SECTION] the human model
  // Each kind of choice has its own numbered stream, so one more draw of one kind never shifts the others.
  enum Stream { kReactionStream, kLapseStream, kAimStream, kSteerStream, kAttentionStream, kStreamCount };
  float Draw(Stream stream);   // uniform in [0, 1)
  float Gauss(Stream stream);  // standard normal
  double HumanReaction();
  bool IgnoresKey(gd::Vector3 at) const;
  gd::Vector2 AimError();
  float HumanSkill() const { return _options.human.on ? _options.human.skill : _options.skill; }

  gd::Engine& _engine;
  BotOptions _options;
  BotHand* _hand = nullptr;
  Sight _sight;
  std::uint64_t _state;
  Phase _phase = Phase::Idle;

  bool _tapHeld = false;
  double _tapDownAt = 0;
  gd::Vector2 _tapAt;
  std::array<std::uint64_t, kStreamCount> _drawn{};
  // The steering thumb's decisions (time, lane) not yet acted on: it acts on each a latency after it was made.
  std::vector<std::pair<double, float>> _pendingLanes;
  // What the lane choice weighs, kept between choices so a decision allocates nothing once warm.
  struct LaneItem {
    float x, half, z, weight;
  };
  std::vector<LaneItem> _laneItems;
  int _taps = 0;
  std::string_view _lastTap;  // names are literals
  double _lastTapTime = -1;
  int _seenWhat = -1;
  double _seenSince = 0;
  double _reaction = 0;  // seconds; drawn anew for each thing it reacts to

  bool _fingerDown = false;
  bool _fingerLiftedThisFrame = false;
  gd::Vector2 _finger;
  gd::Vector2 _joystickCentre;

  float _laneTarget = 0;
  float _aimedLane = 0;  // the lane a thumb wanted, before its error
  bool _settlesForAnyCar = false;
  double _nextLaneDecision = 0;
  bool _distracted = false;
  int _targetRing = -1;
  int _raceShifts = 0;  // upshifts tapped in this race
};

}  // namespace app
