/*
 * Turns a JSON recipe into a clip in three stages: Read checks the fields and fills the layers,
 * SynthesizeClip adds each layer's wave into one mix and clamps it, and LoadSynthClip stores the
 * result in the clip library. LoadSynthClip asks the library first, so a recipe is synthesised
 * once per name. Whether the recipe loops matters in both reading and synthesis, since a layer
 * without a length must then join its own start.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"

namespace gd {

// [SECTION] reading

namespace {
void ReadLayer(FieldReader& f, SynthLayer& layer) {
  f.ReadEnum("wave", layer.wave,
             {{"sine", Wave::Sine},
              {"square", Wave::Square},
              {"triangle", Wave::Triangle},
              {"saw", Wave::Saw},
              {"noise", Wave::Noise}});
  auto positive = [&f](const char* key, float& out, float max) {
    float v = out;
    if (!f.Read(key, v)) return;
    // Written as a negated test so that NaN is refused as well.
    if (!(v > 0) || v > max) {
      f.Error(key, "expected a number above 0 and at most " + std::to_string(static_cast<int>(max)));
      return;
    }
    out = v;
  };
  auto range = [&f](const char* key, float& out, float min, float max, const char* what) {
    float v = out;
    if (!f.Read(key, v)) return;
    if (!(v >= min && v <= max)) {
      f.Error(key, what);
      return;
    }
    out = v;
  };
  positive("from", layer.from, 20000);
  // Set between the two reads: a layer giving only "from": 660 stays at 660 instead of gliding to
  // the default 440, and a refused "to" also leaves a steady pitch.
  layer.to = layer.from;
  positive("to", layer.to, 20000);
  range("start", layer.start, 0, ClipRecipe::kMaxDuration, "expected seconds from 0 to 10");
  float length = layer.length;
  // A negative length means "to the clip's end" inside the program only; content says so by
  // leaving the field out.
  if (f.Read("length", length)) {
    if (!(length > 0))
      f.Error("length", "expected seconds above 0 (leave it out to play to the clip's end)");
    else
      layer.length = length;
  }
  range("gain", layer.gain, 0, 1, "expected a number from 0 to 1");
  range("attack", layer.attack, 0, ClipRecipe::kMaxDuration, "expected seconds from 0 to 10");
  range("release", layer.release, 0, ClipRecipe::kMaxDuration, "expected seconds from 0 to 10");
  range("tremolo", layer.tremolo, 0, 200, "expected Hz from 0 to 200");
  range("tremoloDepth", layer.tremoloDepth, 0, 1, "expected a number from 0 to 1");
}
}  // namespace

void ClipRecipe::Read(FieldReader& f) {
  int rate = sampleRate;
  if (f.Read("sampleRate", rate)) {
    if (rate < kMinSampleRate || rate > kMaxSampleRate)
      f.Error("sampleRate", "expected 8000 to 48000 samples a second");
    else
      sampleRate = rate;
  }
  float d = duration;
  if (f.Require("duration", d)) {
    if (!(d > 0) || d > kMaxDuration)
      f.Error("duration", "expected seconds above 0 and at most 10");
    else
      duration = d;
  }
  f.Read("loop", loop);

  const nlohmann::json* list = f.Raw("layers");
  if (!list) {
    f.Error("layers", "is missing");
    return;
  }
  if (!list->is_array() || list->empty()) {
    f.Error("layers", "expected a non-empty array of layers");
    return;
  }
  // Cleared only once the list has proved usable, so a malformed one leaves the earlier layers in
  // place.
  layers.clear();
  const std::string base = f.Where("layers").substr(f.file().size() + 2);  // the JSON path of the list
  // A bad element is reported and passed over, so one read reports the problems of all layers.
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::string where = base + "[" + std::to_string(i) + "]";
    if (!(*list)[i].is_object()) {
      f.ErrorAt(where, "expected an object");
      continue;
    }
    FieldReader layerFields = f.Element((*list)[i], where);
    SynthLayer layer;
    ReadLayer(layerFields, layer);
    // Needs loop and duration, which is why they are read before the layers. Comparing floats
    // exactly works here because an omitted "to" is a copy of "from".
    if (loop && layer.length < 0 && layer.from != layer.to)
      layerFields.Error("to", "a layer that runs through a looping clip keeps one pitch: make it equal to from");
    // The small margin lets a note that ends right at the clip's end pass despite float rounding.
    if (loop && layer.length >= 0 && layer.start + layer.length > duration + 1e-6f)
      layerFields.Error("length",
                        "a note of a looping clip ends by the clip's end (start + length at most the "
                        "duration), or the loop would cut it");
    layers.push_back(layer);
  }
}

// [SECTION] synthesis

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

// Phase in cycles (0..1) to a sample of the wave.
double Shape(Wave wave, double phase, std::uint32_t& noise) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Square:
      return phase < 0.5 ? 1.0 : -1.0;
    case Wave::Triangle:
      // Rises from -1 at phase 0 to 1 at 0.5 and falls back: phase 0.25 and 0.75 both give 0.
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Saw:
      return 2 * phase - 1;
    case Wave::Noise:
      // Unsigned overflow wraps by definition, and the generator relies on it. The state belongs
      // to the caller, so layers do not disturb each other.
      noise = noise * 1664525u + 1013904223u;  // a plain LCG: same clip on every run
      // The upper 24 bits over 2^23 give 0 to just under 2, shifted to -1 to just under 1.
      return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
  return 0;
}

// A frequency with a whole number of cycles over `seconds` (at least one).
double WholeCycles(double hz, double seconds) { return std::max(1.0, std::round(hz * seconds)) / seconds; }
}  // namespace

AudioClip SynthesizeClip(std::string name, const ClipRecipe& recipe) {
  // A recipe may be built in code without passing through Read, so the limits are applied again.
  const int rate = std::clamp(recipe.sampleRate, ClipRecipe::kMinSampleRate, ClipRecipe::kMaxSampleRate);
  const double duration = std::clamp(static_cast<double>(recipe.duration), 0.0, double{ClipRecipe::kMaxDuration});
  // Rounded, not truncated: 0.12 as a float is slightly less than 0.12, so truncating at 22050 Hz
  // would give 2645 frames instead of 2646.
  const std::size_t frames = static_cast<std::size_t>(std::lround(duration * rate));
  std::vector<double> mix(frames, 0.0);

  for (std::size_t li = 0; li < recipe.layers.size(); ++li) {
    const SynthLayer& layer = recipe.layers[li];
    // In a loop, a layer without a length runs through the clip and is made seamless (one pitch, whole cycles, no
    // envelope); a layer with a length is a note inside the loop and keeps its timing and envelope.
    const bool drone = recipe.loop && layer.length < 0;
    const double start = drone ? 0.0 : layer.start;
    // A layer that starts at or after the clip's end gets a length of 0 or less and is skipped
    // below.
    const double length = layer.length < 0 ? duration - start : layer.length;
    if (!(length > 0)) continue;
    double from = layer.from, to = layer.to, tremolo = layer.tremolo;
    if (drone) {
      // 441 Hz over 0.12 s is 52.92 cycles; 53 whole cycles make it about 441.67 Hz, so the last
      // sample leads into the first.
      from = to = WholeCycles(from, duration);
      if (tremolo > 0) tremolo = WholeCycles(tremolo, duration);
    }
    const double attack = drone ? 0.0 : layer.attack;
    const double release = drone ? 0.0 : layer.release;
    // Seeded by the layer's index, so two noise layers in one clip differ while each comes out the
    // same on every run.
    std::uint32_t noise = 0x9E3779B9u + static_cast<std::uint32_t>(li) * 7919u;
    double phase = 0;
    const std::size_t first = static_cast<std::size_t>(std::lround(start * rate));
    const std::size_t count = static_cast<std::size_t>(std::lround(length * rate));
    // The second test cuts a layer that would run past the end of the mix.
    for (std::size_t n = 0; n < count && first + n < frames; ++n) {
      const double t = static_cast<double>(n) / rate;  // seconds into the layer
      // Equal time steps multiply the pitch by equal factors: from 660 to 990 Hz, the halfway
      // pitch is about 808 Hz, not 825.
      const double hz = from == to ? from : from * std::pow(to / from, t / length);
      double amp = layer.gain;
      if (attack > 0 && t < attack) amp *= t / attack;
      // In a 0.12 s layer with a release of 0.08 the fade begins at 0.04 s and is at half by 0.08
      // s. Where attack and release overlap, both factors apply.
      if (release > 0 && length - t < release) amp *= std::max(0.0, (length - t) / release);
      // Counted in clip time, not layer time. The factor swings between 1 and 1 - tremoloDepth: a
      // depth of 0.4 gives 1 down to 0.6.
      if (tremolo > 0)
        amp *=
            1 - layer.tremoloDepth * 0.5 * (1 - std::cos(kTwoPi * tremolo * (static_cast<double>(first + n) / rate)));
      mix[first + n] += amp * Shape(layer.wave, phase, noise);
      // Phase is summed step by step instead of computed from hz * t, which would jump about while
      // the pitch glides. Removing whole cycles keeps it in the 0..1 range Shape expects.
      phase += hz / rate;
      phase -= std::floor(phase);
    }
  }

  std::vector<float> samples(frames);
  // Clamped only here, after all layers are summed, so loud layers can cancel each other before
  // the limit applies.
  for (std::size_t i = 0; i < frames; ++i) samples[i] = static_cast<float>(std::clamp(mix[i], -1.0, 1.0));
  return AudioClip::FromSamples(std::move(name), std::move(samples), rate, 1);
}

AudioClip* LoadSynthClip(Resources& resources, std::string_view name, ContentErrors* errors, std::string_view folder) {
  AudioClipLibrary& library = AudioClipLibrary::Instance();
  // The name alone is the key; the folder plays no part once a clip of that name exists.
  if (AudioClip* clip = library.Find(name)) return clip;
  std::shared_ptr<const ClipRecipe> recipe = resources.LoadRecord<ClipRecipe>(
      std::string(folder) + std::string(name), [](ClipRecipe& r, FieldReader& f) { r.Read(f); }, errors);
  // Nothing is stored on failure, so a later call tries the recipe again.
  if (!recipe) return nullptr;
  return library.Add(SynthesizeClip(std::string(name), *recipe));
}

}  // namespace gd
