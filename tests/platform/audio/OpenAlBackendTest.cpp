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
