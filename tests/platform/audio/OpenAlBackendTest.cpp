// The OpenAL backend on OpenAL Soft's device-less output ("null" driver), so it runs on machines without a sound
// card: voices start, follow their settings, pause and stop; a device that does not open is one warning.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/openal/OpenAlBackend.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"

namespace gd {
namespace {

class OpenAlBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Read once, when OpenAL first starts in this process.
    setenv("ALSOFT_DRIVERS", "null", 1);
  }
  void SetUp() override {
    Audio::Reset();
    Log::SetPrintLevel(LogLevel::Silent);
    Log::Clear();
    ClipRecipe recipe;
    recipe.duration = 0.25f;
    recipe.layers.push_back({});
    tone = SynthesizeClip("tone", recipe);
  }
  void TearDown() override {
    Audio::Reset();
    Log::SetPrintLevel(LogLevel::Message);
  }
  AudioClip tone;
};

TEST_F(OpenAlBackendTest, AMissingDeviceIsOneWarningAndNoBackend) {
  std::unique_ptr<OpenAlBackend> backend = OpenAlBackend::Open("gd-no-such-device");
  EXPECT_EQ(backend, nullptr);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(Log::Contains("\"gd-no-such-device\" could not be opened; the game runs without sound"));
}

TEST_F(OpenAlBackendTest, VoicesStartFollowTheirSettingsPauseAndStop) {
  std::unique_ptr<OpenAlBackend> backend = OpenAlBackend::Open();
  ASSERT_NE(backend, nullptr) << "OpenAL's null output should always open";

  VoiceId voice = backend->StartVoice(tone, {0.5f, 1.5f, true}, 0);
  ASSERT_NE(voice, kNoVoice);
  EXPECT_TRUE(backend->IsVoicePlaying(voice));
  EXPECT_EQ(backend->activeVoices(), 1);
  backend->UpdateVoice(voice, {0.2f, 0.0f, false});  // pitch 0 is a crawl, never an OpenAL error
  backend->PauseVoice(voice, true);
  EXPECT_FALSE(backend->IsVoicePlaying(voice));
  backend->PauseVoice(voice, false);
  EXPECT_TRUE(backend->IsVoicePlaying(voice));

  VoiceId second = backend->StartVoice(tone, {}, 0.1f);
  EXPECT_NE(second, voice);
  EXPECT_EQ(backend->bufferCount(), 1) << "one buffer per clip";
  backend->StopVoice(voice);
  backend->StopVoice(voice);  // twice is harmless
  EXPECT_FALSE(backend->IsVoicePlaying(voice));
  EXPECT_EQ(backend->activeVoices(), 1);
  backend->SetMasterGain(0.3f);

  AudioClip silent("no-samples", 1.0f);
  EXPECT_EQ(backend->StartVoice(silent, {}, 0), kNoVoice) << "a clip without samples cannot play";
  AudioClip surround = AudioClip::FromSamples("surround", std::vector<float>(600, 0.1f), 22050, 6);
  EXPECT_EQ(backend->StartVoice(surround, {}, 0), kNoVoice);
  EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
  EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Room made ahead (its sources, a buffer for each clip of the library): playing and stopping within it takes
// nothing from the heap, the first time too.
TEST_F(OpenAlBackendTest, PlaysWithinTheReservedRoomTakeNothingFromTheHeap) {
  ASSERT_TRUE(memory::Counting());
  std::unique_ptr<OpenAlBackend> backend = OpenAlBackend::Open();
  ASSERT_NE(backend, nullptr);
  tone.name = "openal-room-tone";
  AudioClip* clip = AudioClipLibrary::Instance().Add(tone);
  constexpr std::size_t kVoices = 6;
  backend->Reserve(kVoices);
  EXPECT_GE(backend->bufferCount(), 1) << "made ahead";
  VoiceId voices[kVoices] = {};
  const std::uint64_t before = memory::AllocationCount();
  for (VoiceId& v : voices) v = backend->StartVoice(*clip, {}, 0);
  for (std::size_t i = 0; i < kVoices; i += 2) backend->StopVoice(voices[i]);
  for (std::size_t i = 0; i < kVoices; i += 2) voices[i] = backend->StartVoice(*clip, {0.5f, 1, false}, 0.1f);
  backend->UpdateVoice(voices[1], {0.2f, 2, true});
  EXPECT_EQ(memory::AllocationCount() - before, 0u);
  EXPECT_EQ(backend->activeVoices(), static_cast<int>(kVoices));
  for (VoiceId v : voices) EXPECT_TRUE(backend->IsVoicePlaying(v));
  for (VoiceId v : voices) backend->StopVoice(v);
  EXPECT_EQ(backend->activeVoices(), 0);
}

TEST_F(OpenAlBackendTest, AnAudioSourcePlaysThroughItAndItsEndLeavesTheNullBackend) {
  std::unique_ptr<OpenAlBackend> backend = OpenAlBackend::Open();
  ASSERT_NE(backend, nullptr);
  Audio::SetBackend(backend.get());
  {
    Engine engine;
    AudioSource* source = engine.scene().CreateObject("Speaker")->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->SetClip(&tone);
    source->Play();
    EXPECT_EQ(backend->activeVoices(), 1);
    engine.RunFor(0.5);  // the model stops the clip at its end, and with it the voice
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(backend->activeVoices(), 0);
  }
  backend.reset();
  EXPECT_NE(dynamic_cast<NullAudioBackend*>(&Audio::backend()), nullptr);
}

}  // namespace
}  // namespace gd
