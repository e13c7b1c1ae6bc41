/*
 * Records a play through hooks on the calendar and the input, then drives a second run from that
 * file and reports where the two part. While recording, calendar readings and input events arrive
 * by callback, and the host adds each frame's duration and state hash. While replaying, two
 * cursors walk the same records independently: one feeds events and frames, the other answers
 * calendar readings. The host must feed a frame, tick the engine and then check it, because the
 * check uses the hash that the feed has just picked up.
 */
#include "app/PlayRecording.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <utility>

#include "app/CommandLine.h"
#include "platform/core/Calendar.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Url.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/PreferencesStore.h"

namespace app {
namespace {

using Micros = std::chrono::microseconds;

// Starts from an explicit object because a default json value is null: an empty store must be
// written as {} to pass the header check in PlayReplay::From.
nlohmann::json PreferencesJson(const std::map<std::string, std::string, std::less<>>& items) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : items) j[key] = value;
  return j;
}

std::string Shown(const nlohmann::json& j) {
  std::string text = j.dump();
  return text.size() > 300 ? text.substr(0, 300) + "..." : text;
}

}  // namespace

// Used for the recording's end record and again for the replay's own end, so both sides carry the
// same fields in the same form and EndDifferences can compare them exactly.
nlohmann::json PlayEnd(GameBoot& game) {
  gd::Engine& engine = game.engine();
  gd::Vector3 at;
  if (gd::GameObject* character = engine.scene().Find("Character")) at = character->transform().position();
  return {{"frames", engine.time().frameCount},
          {"time", engine.time().time},
          {"runner", {at.x, at.y, at.z}},
          {"preferences", PreferencesJson(game.preferences().values())}};
}

// [SECTION] recording

PlayRecorder::PlayRecorder(std::string host) : _host(std::move(host)) {
  // Whole microseconds, as the file keeps them, so the replay reads the very same dates.
  gd::calendar::SetSource([this] {
    // The same floored value is both recorded and returned to the game. Returning the finer clock
    // value would let the play see a date that its replay cannot repeat.
    const auto now = std::chrono::floor<Micros>(std::chrono::system_clock::now());
    const std::int64_t micros = now.time_since_epoch().count();
    if (_recorder)
      _recorder->Calendar(micros);
    else
      _earlyReadings.push_back(micros);
    return gd::calendar::TimePoint(now);
  });
}

// The game may outlive the recorder or the other way round: the tap shares the recorder it writes to.
PlayRecorder::~PlayRecorder() { gd::calendar::SetSource(nullptr); }

// Call it after the boot and before the first Frame. The game must outlive later calls to Frame
// and Bytes, since the recorder keeps a plain pointer to it and a hasher on its scene.
void PlayRecorder::Attach(GameBoot& game, const std::string& remoteSettings) {
  _game = &game;
  const BootOptions& boot = game.options();
  nlohmann::json header = {{"host", _host},
                           {"seed", boot.seed},
                           {"level", boot.startLevel},
                           {"devOverlays", boot.devOverlays},
                           // Only its loggable form: a recording is shared, and a replay never fetches it.
                           {"remoteSettings", gd::LoggableUrl(remoteSettings)},
                           {"preferences", PreferencesJson(game.firstPreferences())}};
  _recorder = std::make_shared<gd::InputRecorder>(std::move(header));
  // Readings taken during the boot go in first, in the order they were made. From here on the
  // calendar source finds _recorder set and writes to it directly, so the sequence has no gap.
  for (std::int64_t micros : _earlyReadings) _recorder->Calendar(micros);
  _earlyReadings.clear();
  game.engine().input().SetTap([recorder = _recorder](const gd::InputEvent& e) { recorder->Event(e); });
  _state = std::make_unique<StateHasher>(game.engine().scene());
}

// The state record must come directly after its frame record: FeedNextFrame looks only at the very
// next record for the hash. Before Attach this does nothing.
void PlayRecorder::Frame(float seconds) {
  if (!_recorder) return;
  _recorder->Frame(seconds);
  _recorder->State(_state->Hash());
}

// Gives an empty string until Attach has run.
std::string PlayRecorder::Bytes() {
  if (!_recorder || !_game) return {};
  return _recorder->Bytes(PlayEnd(*_game));
}

bool PlayRecorder::Write(const std::string& path, std::string& error) {
  const std::string bytes = Bytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last buffered bytes, so the test below also catches a failure that shows
  // only then, such as a full disk. A failed open leaves the stream in the failed state too, so
  // one test covers opening, writing and closing.
  out.close();
  if (!out) {
    error = "cannot write the recording " + path;
    return false;
  }
  return true;
}

// [SECTION] replaying

std::unique_ptr<PlayReplay> PlayReplay::Load(const std::string& path, std::string& error) {
  std::optional<gd::InputRecording> play = gd::InputRecording::Load(path, error);
  if (!play) return nullptr;
  return From(std::move(*play), path, error);
}

// Checks the type of each header field that BootOptionsFor and remoteSettings read later, because
// they convert without checks and json throws on a wrong type. Seed and level are required; the
// other fields may be absent.
std::unique_ptr<PlayReplay> PlayReplay::From(gd::InputRecording play, const std::string& path, std::string& error) {
  const nlohmann::json& h = play.header;
  auto bad = [&](const char* field, const char* expected) {
    error = path + ": the header's \"" + field + "\" is not " + expected;
    return nullptr;
  };
  // A seed of -1 is refused here as it parses as a signed number, while the level check below
  // accepts -1. A fraction such as 4.5 fails both.
  if (!h.contains("seed") || !h["seed"].is_number_unsigned()) return bad("seed", "a number 0 or more");
  if (!h.contains("level") || !h["level"].is_number_integer()) return bad("level", "a whole number");
  if (h.contains("devOverlays") && !h["devOverlays"].is_boolean()) return bad("devOverlays", "true or false");
  if (h.contains("remoteSettings") && !h["remoteSettings"].is_string()) return bad("remoteSettings", "text");
  if (h.contains("preferences")) {
    if (!h["preferences"].is_object()) return bad("preferences", "an object of texts");
    for (const auto& [key, value] : h["preferences"].items())
      if (!value.is_string()) return bad("preferences", "an object of texts");
  }
  auto replay = std::unique_ptr<PlayReplay>(new PlayReplay());
  // The reference h points into play's header, so it must not be used after this move. The cursor
  // below is built from the member for the same reason.
  replay->_play = std::move(play);
  replay->_path = path;
  replay->_frames = std::make_unique<gd::InputRecording::Cursor>(replay->_play);
  return replay;
}

PlayReplay::~PlayReplay() {
  // A replay that never took the calendar must not remove a source that someone else has set.
  if (_tookCalendar) gd::calendar::SetSource(nullptr);
}

BootOptions PlayReplay::BootOptionsFor(const AppOptions& options) const {
  const nlohmann::json& h = _play.header;
  BootOptions boot = BootOptionsFrom(options);
  boot.dataDir = options.dataDir;
  boot.seed = h["seed"].get<std::uint64_t>();
  boot.startLevel = h["level"].get<int>();
  boot.devOverlays = h.value("devOverlays", false);
  // Engages the optional even when the header has no preferences, so the boot is given an empty
  // set rather than none.
  boot.preferences.emplace();
  if (h.contains("preferences"))
    for (const auto& [key, value] : h["preferences"].items()) (*boot.preferences)[key] = value.get<std::string>();
  return boot;
}

std::string PlayReplay::remoteSettings() const { return _play.header.value("remoteSettings", std::string()); }

// Calling it again starts the readings over: the cursor, the counters and the time of the last
// reading are all new. The source captures this, which is why the destructor has to remove it.
void PlayReplay::TakeCalendar() {
  // The calendar can be read before an engine exists, during the boot; that counts as time 0.
  auto unscaledNow = [] { return gd::Engine::HasCurrent() ? gd::Engine::Current().time().unscaledTime : 0.0; };
  gd::calendar::SetSource([this, unscaledNow, lastTime = 0.0]() mutable {
    gd::InputRecording::Record record;
    // The count stops the search once the last reading is used, so an extra reading does not walk
    // through the rest of the file looking for another.
    while (_nextReading < _play.calendarCount && _readings->Next(record)) {
      if (record.kind != gd::InputRecording::Record::Kind::Calendar) continue;
      lastTime = unscaledNow();
      _nextReading++;
      _lastReading = record.calendar;
      return gd::calendar::TimePoint(Micros(record.calendar));
    }
    // The replay reads the calendar more often than the play did: it has gone another way. Time goes on from the
    // last reading, so the dates stay sensible.
    if (!_readingsRanOut) {
      _readingsRanOut = true;
      gd::Log::Warning("replay " + _path + ": the game reads the calendar more often than in the recorded play (" +
                       std::to_string(_play.calendarCount) + " readings); the replay has gone another way");
    }
    // For example, if the last recorded reading was 5,000,000 microseconds, handed out at unscaled
    // time 2.0, an extra reading at 2.5 gives 5,500,000.
    return gd::calendar::TimePoint(Micros(_lastReading) + std::chrono::duration_cast<Micros>(
                                                       std::chrono::duration<double>(unscaledNow() - lastTime)));
  });
  _readingsRanOut = false;
  _readings = std::make_unique<gd::InputRecording::Cursor>(_play);
  _nextReading = 0;
  _lastReading = 0;
  _tookCalendar = true;
}

// Applies events up to the next frame record and stops there. Calendar records are passed over, as
// the other cursor serves them. Events after the last frame are still applied before it returns
// false, and seconds is then left as it was.
bool PlayReplay::FeedNextFrame(gd::Input& input, float& seconds) {
  using Kind = gd::InputRecording::Record::Kind;
  gd::InputRecording::Record record;
  while (_frames->Next(record)) {
    if (record.kind == Kind::Event) record.event.ApplyTo(input);
    if (record.kind != Kind::Frame) continue;
    seconds = record.seconds;
    ++_framesFed;
    // The frame's state follows its frame record; a file from before the hashes has none.
    _recordedState.reset();
    // Looks ahead on a copy and moves the real cursor only if the record is a state. Otherwise
    // that record, perhaps an event of the next frame, is read again by the next call instead of
    // being lost.
    gd::InputRecording::Cursor ahead = *_frames;
    if (ahead.Next(record) && record.kind == Kind::State) {
      _recordedState = record.state;
      *_frames = ahead;
    }
    return true;
  }
  return false;
}

void PlayReplay::CheckFrame(GameBoot& game) {
  // Once one frame has differed, later ones are not hashed: they would mostly repeat the same
  // parting, and only the first is reported.
  if (!_recordedState || _firstDiffering != 0) return;
  if (!_state) _state = std::make_unique<StateHasher>(game.engine().scene());
  if (_state->Hash() == *_recordedState) return;
  _firstDiffering = _framesFed;
  _differingState = _state->Describe();
}

std::vector<std::string> PlayReplay::Differences(GameBoot& game) const {
  std::vector<std::string> out;
  if (_firstDiffering != 0)
    out.push_back("state: first differs at frame " + std::to_string(_firstDiffering) + " of " +
                  std::to_string(_play.frameCount) + " (the replay had " + _differingState + ")");
  for (std::string& d : EndDifferences(_play.end, PlayEnd(game))) out.push_back(std::move(d));
  return out;
}

// Judges only what the recorded end holds, so a field it lacks is not a difference. Numbers must
// match exactly, with no tolerance.
std::vector<std::string> PlayReplay::EndDifferences(const nlohmann::json& end, const nlohmann::json& now) {
  std::vector<std::string> out;
  for (const char* field : {"frames", "time", "runner"})
    if (end.contains(field) && (!now.contains(field) || end[field] != now[field]))
      out.push_back(std::string(field) + ": recorded " + Shown(end[field]) + ", replayed " +
                    (now.contains(field) ? Shown(now[field]) : std::string("none")));
  if (end.contains("preferences") && end["preferences"].is_object()) {
    // Static so that the reference below has a lasting object to bind to when the replay has no
    // preferences.
    static const nlohmann::json kNone = nlohmann::json::object();
    const nlohmann::json& recorded = end["preferences"];
    const nlohmann::json& replayed = now.contains("preferences") && now["preferences"].is_object() ? now["preferences"] : kNone;
    // Two passes cover both directions. With a and b recorded but a and c replayed, this one
    // reports b as "none" and the next reports c as not in the recorded play.
    for (const auto& [key, value] : recorded.items())
      if (!replayed.contains(key) || replayed[key] != value)
        out.push_back("preferences \"" + key + "\": recorded " + Shown(value) + ", replayed " +
                      (replayed.contains(key) ? Shown(replayed[key]) : std::string("none")));
    for (const auto& [key, value] : replayed.items())
      if (!recorded.contains(key)) out.push_back("preferences \"" + key + "\": not in the recorded play");
  }
  return out;
}

}  // namespace app
