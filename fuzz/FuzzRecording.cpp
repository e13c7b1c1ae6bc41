// The recorded-play reader (geardash --replay): a file it takes replays into Input frame by frame without error
// lines of its own; one it refuses names the file, the byte and the frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto play = gd::InputRecording::Parse(bytes, "fuzz.gdrec", error);
  if (!play) {
    if (error.rfind("fuzz.gdrec: byte ", 0) != 0) fuzz::Fail("a refusal that names no place: " + error);
    return 0;
  }
  if (!play->header.is_object() || !play->end.is_object()) fuzz::Fail("a header or end that is not an object");
  gd::Input input;
  double now = 0;
  for (const gd::InputRecording::Frame& frame : play->frames) {
    for (const gd::InputEvent& e : frame.events) e.ApplyTo(input);
    now += frame.seconds;
    input.BeginFrame(now);
    input.EndFrame();
  }
  for (const gd::InputEvent& e : play->after) e.ApplyTo(input);
  return 0;
}
