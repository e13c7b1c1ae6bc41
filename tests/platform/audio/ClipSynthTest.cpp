// Sounds made in code: what a recipe makes, seamless loops, determinism, and recipe errors that name the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/ClipSynth.h"
#include "platform/core/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/FieldReader.h"

namespace gd {
namespace {

// Parses the text and returns the recipe even when fields are bad, so callers must look at errors
// first. Text that is not valid JSON throws from the parser instead of adding an error.
ClipRecipe Read(const char* text, ContentErrors& errors) {
  nlohmann::json doc = nlohmann::json::parse(text);
  FieldReader fields(doc, "Clips/test.json", "$", errors);
  ClipRecipe recipe;
  recipe.Read(fields);
  return recipe;
}

// Largest absolute sample from "from" up to but not including "to", cut off at the clip's end. An
// empty range gives 0, so a check for silence means something only if the range lies inside the
// clip.
float Peak(const AudioClip& clip, std::size_t from, std::size_t to) {
  float peak = 0;
  for (std::size_t i = from; i < to && i < clip.samples.size(); ++i) peak = std::max(peak, std::abs(clip.samples[i]));
  return peak;
}

TEST(ClipSynthTest, ARecipeMakesItsLengthOfSamplesInsideItsEnvelope) {
  ContentErrors errors;
  ClipRecipe recipe = Read(R"({"sampleRate": 8000, "duration": 0.5, "layers": [
      {"wave": "square", "from": 400, "gain": 0.5, "start": 0.1, "length": 0.2, "attack": 0.05, "release": 0.05}]})",
                           errors);
  ASSERT_TRUE(errors.empty()) << errors.messages.front();
  AudioClip clip = SynthesizeClip("beep", recipe);
  EXPECT_EQ(clip.name, "beep");
  EXPECT_EQ(clip.frequency, 8000);
  EXPECT_EQ(clip.channels, 1);
  // 0.5 s at 8000 Hz is 4000 samples. The layer runs from sample 800 to 2400, with its attack
  // ending at 1200 and its release starting at 2000; the ranges below follow from these.
  ASSERT_EQ(clip.samples.size(), 4000u);
  EXPECT_FLOAT_EQ(clip.duration, 0.5f);
  EXPECT_EQ(Peak(clip, 0, 800), 0) << "silent before the layer starts";
  EXPECT_EQ(Peak(clip, 2400, 4000), 0) << "and after it ends";
  EXPECT_NEAR(Peak(clip, 1200, 1600), 0.5f, 1e-4) << "full gain between attack and release";
  // These are the first 40 of 400 attack samples, where a straight ramp reaches about 0.5 * 40 /
  // 400 = 0.05.
  EXPECT_LT(Peak(clip, 800, 840), 0.1f) << "fading in";
}

TEST(ClipSynthTest, ALoopKeepsItsNotesInTheirPlaces) {
  ContentErrors errors;
  // A drone through the loop and one note from 0.5 s to 0.7 s (a melody's note may glide).
  ClipRecipe recipe = Read(R"({"sampleRate": 8000, "duration": 1.0, "loop": true, "layers": [
      {"wave": "square", "from": 100, "to": 100, "gain": 0.1},
      {"wave": "square", "from": 400, "to": 500, "start": 0.5, "length": 0.2, "gain": 0.3, "release": 0.05}]})",
                           errors);
  ASSERT_TRUE(errors.empty()) << errors.messages.front();
  AudioClip clip = SynthesizeClip("music", recipe);
  // The note covers samples 4000 to 5600 and starts its release at 5200. The ranges keep clear of
  // those edges, and where both layers sound the peaks add up: 0.1 + 0.3 = 0.4.
  EXPECT_NEAR(Peak(clip, 0, 3900), 0.1f, 1e-4) << "the drone alone before the note";
  EXPECT_NEAR(Peak(clip, 4100, 5000), 0.4f, 1e-4) << "the note on top of it";
  EXPECT_NEAR(Peak(clip, 5700, 8000), 0.1f, 1e-4) << "the drone alone after it";
  EXPECT_LT(Peak(clip, 5560, 5600), 0.1f + 0.3f * 0.2f) << "the note's release";
}

TEST(ClipSynthTest, ALoopEndsWhereItStartsAndSynthesisLeavesTheGameRandomAlone) {
  ContentErrors errors;
  // Neither 55.3 Hz nor 23.6 Hz fits a whole number of cycles into one second, so waves taken
  // exactly as written would break off mid-cycle at the loop's seam.
  ClipRecipe recipe = Read(R"({"duration": 1.0, "loop": true, "layers": [
      {"wave": "sine", "from": 55.3, "to": 55.3, "gain": 0.5, "tremolo": 23.6, "tremoloDepth": 0.4},
      {"wave": "noise", "gain": 0.05}]})",
                           errors);
  ASSERT_TRUE(errors.empty()) << errors.messages.front();
  // The same seed is set twice: the first draw records the expected number, and the draw after
  // synthesis matches it only if nothing was drawn in between.
  Random::InitState(7);
  float expected = Random::Range(0.0f, 1.0f);
  Random::InitState(7);
  AudioClip a = SynthesizeClip("engine", recipe);
  AudioClip b = SynthesizeClip("engine", recipe);
  EXPECT_EQ(Random::Range(0.0f, 1.0f), expected) << "synthesis never draws from the game's random source";
  EXPECT_EQ(a.samples, b.samples) << "the same clip on every run";

  // Without the noise, the step from the last sample to the first is as small as any step inside the clip.
  recipe.layers.pop_back();
  AudioClip tone = SynthesizeClip("tone", recipe);
  float largestStep = 0;
  for (std::size_t i = 1; i < tone.samples.size(); ++i)
    largestStep = std::max(largestStep, std::abs(tone.samples[i] - tone.samples[i - 1]));
  // The 1% leaves room for a seam that is just as steep as the steepest step inside the clip.
  EXPECT_LE(std::abs(tone.samples.front() - tone.samples.back()), largestStep * 1.01f);
}

TEST(ClipSynthTest, RecipeErrorsNameTheFieldAndKeepDefaults) {
  struct Case {
    const char* json;
    // Path of the field and the start of its message; entries that end in a colon leave the
    // wording open.
    const char* where;
  };
  // The last two cases hold only for loops: a glide across the whole loop would end on another
  // pitch than it starts on, and a layer from 0.8 s lasting 0.3 s would end at 1.1 s, past the
  // one-second clip.
  for (Case c : {Case{R"({"layers": [{"wave": "sine"}]})", "$.duration: is missing"},
                 {R"({"duration": 99, "layers": [{}]})", "$.duration:"},
                 {R"({"duration": 1, "sampleRate": 100, "layers": [{}]})", "$.sampleRate:"},
                 {R"({"duration": 1})", "$.layers: is missing"},
                 {R"({"duration": 1, "layers": []})", "$.layers:"},
                 {R"({"duration": 1, "layers": [3]})", "$.layers[0]:"},
                 {R"({"duration": 1, "layers": [{"wave": "organ"}]})", "$.layers[0].wave:"},
                 {R"({"duration": 1, "layers": [{"gain": 2}]})", "$.layers[0].gain:"},
                 {R"({"duration": 1, "layers": [{"from": -5}]})", "$.layers[0].from:"},
                 {R"({"duration": 1, "loop": true, "layers": [{"from": 100, "to": 200}]})", "$.layers[0].to:"},
                 {R"({"duration": 1, "loop": true, "layers": [{"start": 0.8, "length": 0.3}]})",
                  "$.layers[0].length:"}}) {
    ContentErrors errors;
    ClipRecipe recipe = Read(c.json, errors);
    ASSERT_FALSE(errors.empty()) << c.json;
    EXPECT_NE(errors.messages.front().find(std::string("Clips/test.json: ") + c.where), std::string::npos)
        << errors.messages.front();
    // A rejected value must not stay in the recipe: neither the duration of 99 nor the sample rate
    // of 100 may survive the read.
    EXPECT_LE(recipe.duration, ClipRecipe::kMaxDuration);
    EXPECT_GE(recipe.sampleRate, ClipRecipe::kMinSampleRate);
  }
}

TEST(ClipSynthTest, ClipsLoadFromTheirRecipeOnceAndAMissingRecipeIsReported) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "gd-clipsynth-test";
  // Clears what an interrupted earlier run may have left under this fixed name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Resources/Sounds/Clips");
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(dir / "Resources/Sounds/Clips/ping.json")
      << R"({"duration": 0.1, "layers": [{"wave": "triangle", "from": 880}]})";
  // The library is shared by the whole process, so a "ping" left by another test would be found
  // without its recipe being read.
  AudioClipLibrary::Instance().Clear();
  Resources resources(dir);

  ContentErrors errors;
  AudioClip* ping = LoadSynthClip(resources, "ping", &errors);
  ASSERT_NE(ping, nullptr);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(LoadSynthClip(resources, "ping", &errors), ping) << "made once, then found by name";
  EXPECT_EQ(AudioClipLibrary::Instance().Find("ping"), ping);

  EXPECT_EQ(LoadSynthClip(resources, "pong", &errors), nullptr);
  // Exactly one message shows that the two successful loads above added none to the shared list.
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("Sounds/Clips/pong"), std::string::npos) << errors.messages[0];
  AudioClipLibrary::Instance().Clear();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gd
