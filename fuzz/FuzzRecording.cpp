// The recording reader (--replay): the input is a whole recorded play. Reading must never crash, hang or take much
// more memory than the file; a recording that reads walks record for record to the counts Parse gave, its header
// passes or fails the replay's checks with the file named, and the replay's end check compares its end record with
// an end the game makes and with itself (which must show no difference).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/PlayRecording.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string error;
  std::optional<gd::InputRecording> play =
      gd::InputRecording::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.gdrec", error);
  if (!play) {
    if (error.rfind("fuzz.gdrec: byte ", 0) != 0) fuzz::Fail("an error that does not say where: " + error);
    return 0;
  }
  std::uint64_t frames = 0, readings = 0, states = 0;
  gd::InputRecording::Cursor cursor(*play);
  gd::InputRecording::Record record;
  gd::Input input;
  while (cursor.Next(record)) {
    if (record.kind == gd::InputRecording::Record::Kind::Frame) {
      ++frames;
      input.BeginFrame(static_cast<double>(frames));
      input.EndFixedStep();
    }
    if (record.kind == gd::InputRecording::Record::Kind::Calendar) ++readings;
    if (record.kind == gd::InputRecording::Record::Kind::State) ++states;
    if (record.kind == gd::InputRecording::Record::Kind::Event) record.event.ApplyTo(input);
  }
  if (frames != play->frameCount || readings != play->calendarCount || states != play->stateCount)
    fuzz::Fail("the cursor met " + std::to_string(frames) + " frames, " + std::to_string(readings) + " readings and " +
               std::to_string(states) + " states; Parse counted " + std::to_string(play->frameCount) + ", " +
               std::to_string(play->calendarCount) + " and " + std::to_string(play->stateCount));

  const nlohmann::json end = play->end;
  std::unique_ptr<app::PlayReplay> replay = app::PlayReplay::From(std::move(*play), "fuzz.gdrec", error);
  if (!replay && error.rfind("fuzz.gdrec: ", 0) != 0) fuzz::Fail("a header error that does not name the file: " + error);
  const nlohmann::json made = {{"frames", 3}, {"time", 0.05}, {"runner", {0, 0, 1}}, {"preferences", {{"k", "v"}}}};
  (void)app::PlayReplay::EndDifferences(end, made);
  if (const auto same = app::PlayReplay::EndDifferences(end, end); !same.empty())
    fuzz::Fail("an end record differs from itself: " + same.front());
  return 0;
}
