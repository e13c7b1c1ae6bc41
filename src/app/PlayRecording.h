// Recorded plays at the program's level: what a window or browser host writes with --record (the file format is
// gd::InputRecorder's, docs/input.md), and what the headless host's --replay reads back and checks.
//
// The header holds what shapes the play besides its input: "host" ("window" or "browser"), "seed", "level" (-1:
// the saved one), "devOverlays", "remoteSettings" (the source's location, "" for none) and "preferences" (every
// item of the preferences store as the play found it, so the replay starts from the same saved record). The end
// record holds what the play reached: "frames", "time" (game seconds), "runner" ([x, y, z]) and "preferences".
// After each frame the recorder keeps that frame's state hash (StateHash.h); the replay checks each against its own
// and names the first frame that differs. A recording from before the hashes replays with the end check alone.
//
//   PlayRecorder recorder("window");            // before the boot: the calendar is read from the first frame on
//   GameBoot game(boot); game.Boot(); recorder.Attach(game, boot, remoteSettings);
//   each frame: float dt = PlayRecorder::Quantize(measured); engine.Tick(dt); recorder.Frame(dt);
//   recorder.Write(path, error);
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "app/StateHash.h"
#include "platform/input/InputRecording.h"

namespace app {

struct AppOptions;

// What the play has reached now, as an end record holds it.
nlohmann::json PlayEnd(GameBoot& game);

class PlayRecorder {
 public:
  // Takes over the calendar at once, so the boot's readings are kept too; gives it back when destroyed.
  explicit PlayRecorder(std::string host);
  ~PlayRecorder();
  PlayRecorder(const PlayRecorder&) = delete;
  PlayRecorder& operator=(const PlayRecorder&) = delete;

  // Once the game has booted: the header, and the tap on the game's input.
  void Attach(GameBoot& game, const std::string& remoteSettings);

  static float Quantize(float seconds) { return gd::InputRecorder::Quantize(seconds); }
  // After each Tick, with the frame's (quantized) duration: the frame and the state it reached.
  void Frame(float seconds);

  // The whole file, closed by the end state reached so far.
  std::string Bytes();
  bool Write(const std::string& path, std::string& error);
  std::uint64_t frames() const { return _recorder ? _recorder->frames() : 0; }

 private:
  std::string _host;
  GameBoot* _game = nullptr;
  std::shared_ptr<gd::InputRecorder> _recorder;
  std::unique_ptr<StateHasher> _state;
  std::vector<std::int64_t> _earlyReadings;  // calendar readings before Attach
};

// A recorded play being replayed: boot options from its header, each frame's events and duration, the calendar's
// readings in order, and the check of the end state.
class PlayReplay {
 public:
  // Null with `error` naming the file and where it is broken.
  static std::unique_ptr<PlayReplay> Load(const std::string& path, std::string& error);
  // The same checks of the header, for a recording already read.
  static std::unique_ptr<PlayReplay> From(gd::InputRecording play, const std::string& path, std::string& error);
  ~PlayReplay();

  // The recorded seed, level, overlays and starting preferences; content from the command line; the data folder
  // from --data-dir, or none (a replay never touches the player's own saves unless told to).
  BootOptions BootOptionsFor(const AppOptions& options) const;
  // The remote-settings source the play had, as it was logged (never fetched by a replay).
  std::string remoteSettings() const;
  // Hands the recorded calendar readings back in order from now on (given back when destroyed).
  void TakeCalendar();

  std::uint64_t frameCount() const { return _play.frameCount; }
  // Feeds the events recorded before the next frame and gives that frame's duration; false past the last frame.
  bool FeedNextFrame(gd::Input& input, float& seconds);
  // After that frame's Tick: compares the state it reached with the recorded one (when the file has it) and keeps
  // the first frame that differs.
  void CheckFrame(GameBoot& game);
  // The first frame (from 1) whose state differs from the recording's; 0 while none has.
  std::uint64_t firstDifferingFrame() const { return _firstDiffering; }

  // What differs between the recording and the replay (empty: the same): the first frame whose state differs,
  // then each field of the end record that differs, named.
  std::vector<std::string> Differences(GameBoot& game) const;
  // The same between two end records (a recorded one and one that PlayEnd made).
  static std::vector<std::string> EndDifferences(const nlohmann::json& recorded, const nlohmann::json& replayed);
  const gd::InputRecording& play() const { return _play; }
  const std::string& path() const { return _path; }

 private:
  gd::InputRecording _play;
  std::string _path;
  std::unique_ptr<gd::InputRecording::Cursor> _frames, _readings;
  std::unique_ptr<StateHasher> _state;
  std::uint64_t _framesFed = 0;
  std::optional<std::uint32_t> _recordedState;  // of the frame just fed
  std::uint64_t _firstDiffering = 0;
  std::string _differingState;  // what the replay had at that frame
  std::int64_t _lastReading = 0;
  std::uint64_t _nextReading = 0;
  bool _readingsRanOut = false;
  bool _tookCalendar = false;
};

}  // namespace app
