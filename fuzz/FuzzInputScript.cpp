// The input-script parser, and the script played into Input over a few seconds and then far into the future. It
// must never crash or hang; a script that parses plays without error lines of its own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> errors;
  std::unique_ptr<gd::ScriptedInput> script = gd::ScriptedInput::Parse(text, "fuzz.script", errors);
  if (!script) {
    if (errors.empty()) fuzz::Fail("a script refused without a reason");
    for (const std::string& e : errors)
      if (e.rfind("fuzz.script:", 0) != 0) fuzz::Fail("an error that names no line: " + e);
    return 0;
  }
  gd::Input input;
  input.Play(std::move(script));
  for (int frame = 0; frame <= 120; ++frame) {
    input.BeginFrame(frame / 20.0);
    input.EndFrame();
  }
  for (int frame = 0; frame < 2; ++frame) {
    input.BeginFrame(1e300);
    input.EndFrame();
  }
  return 0;
}
