// Sounds made in code: a clip recipe is a few layers of simple waves (sine, square, triangle, saw, noise), each
// with a pitch glide and an attack / release envelope, mixed into mono samples. Recipes are content records
// ("Sounds/Clips/<name>.json"); see docs/content.md.
//
//   {"sampleRate": 22050, "duration": 0.12, "layers": [
//     {"wave": "sine", "from": 660, "to": 990, "gain": 0.5, "attack": 0.005, "release": 0.08}]}
//
// A looping recipe must sound seamless: a layer that runs through it (no length) keeps one pitch (from == to), has
// no envelope, and its frequency (and tremolo) is rounded to a whole number of cycles over the clip, so the end
// meets the start. A layer with a length is a note inside the loop (a music loop's melody): it keeps its start,
// glide and envelope, and must end by the clip's end.
// Noise is made from a fixed-seed generator of its own: synthesis never touches the game's random source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace gd {

class FieldReader;
class Resources;
struct ContentErrors;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct SynthLayer {
  Wave wave = Wave::Sine;
  float from = 440;        // Hz at the layer's start
  float to = 440;          // Hz at its end (an exponential glide)
  float start = 0;         // seconds into the clip
  float length = -1;       // seconds; negative: to the clip's end
  float gain = 0.5f;       // peak amplitude, 0..1
  float attack = 0;        // seconds of fade-in
  float release = 0;       // seconds of fade-out at the layer's end
  float tremolo = 0;       // Hz of amplitude wobble, 0 = none
  float tremoloDepth = 0;  // 0..1
};

struct ClipRecipe {
  static constexpr int kMinSampleRate = 8000;
  static constexpr int kMaxSampleRate = 48000;
  static constexpr float kMaxDuration = 10;  // seconds; keeps a typo from eating memory

  int sampleRate = 22050;
  float duration = 0.2f;
  bool loop = false;
  std::vector<SynthLayer> layers;

  // Reads a recipe; every problem is reported with its field, and the value keeps its default.
  void Read(FieldReader& fields);
};

// Mixes the recipe into a clip named `name` (samples clamped to -1..1).
AudioClip SynthesizeClip(std::string name, const ClipRecipe& recipe);

// The clip named `name` from the AudioClipLibrary; when it has none yet, synthesises it from the recipe
// "<folder><name>" of `resources` and adds it. nullptr (and the problem added to `errors`, or logged) when the
// recipe is missing or malformed.
AudioClip* LoadSynthClip(Resources& resources, std::string_view name, ContentErrors* errors = nullptr,
                         std::string_view folder = "Sounds/Clips/");

}  // namespace gd
