// A hostile recording's cost: N distinct fingers pressed in one frame, parsed, walked and fed into Input, then the
// frame begun. Goals: the time grows linearly with N (the BigO row says N; the events_per_s column stays flat from
// 10,000 to 1,000,000 fingers), and the reader's peak heap stays near the file's size (peak_per_file_byte, a small
// constant however large N is).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/core/Memory.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecording.h"

namespace {

std::string FingerFlood(int fingers) {
  gd::InputRecorder rec(nlohmann::json{{"host", "window"}, {"seed", 1}});
  rec.Frame(1.0f / 60);
  for (int f = 0; f < fingers; ++f)
    rec.Event(gd::InputEvent::Pointer(gd::InputEvent::Kind::PointerDown, f % (gd::Input::kMaxFingerId + 1),
                                      {float(f % 1080), float(f % 1920)}));
  rec.Frame(1.0f / 60);
  return rec.Bytes(nlohmann::json{{"frames", 2}});
}

void BM_FingerFlood(benchmark::State& state) {
  const int fingers = static_cast<int>(state.range(0));
  const std::string bytes = FingerFlood(fingers);
  gd::Engine engine;
  std::int64_t peak = 0;
  for (auto _ : state) {
    const std::int64_t before = gd::memory::CurrentBytes();
    gd::memory::ResetPeak();
    std::string error;
    auto play = gd::InputRecording::Parse(bytes, "flood.gdrec", error);
    if (!play) {
      state.SkipWithError(error.c_str());
      return;
    }
    gd::InputRecording::Cursor cursor(*play);
    gd::InputRecording::Record r;
    double time = 0;
    while (cursor.Next(r)) {
      if (r.kind == gd::InputRecording::Record::Kind::Event) r.event.ApplyTo(engine.input());
      if (r.kind == gd::InputRecording::Record::Kind::Frame) engine.input().BeginFrame(time += r.seconds);
    }
    peak = gd::memory::PeakBytes() - before;
  }
  state.SetComplexityN(fingers);
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(fingers), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_FingerFlood)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
