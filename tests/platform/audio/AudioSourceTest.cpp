/*
 * Checks audio sources by running them in an engine against a backend that records its voices, so
 * what a source reports can be compared with what the backend was told. Engine ticks move the
 * playback time and end the clips. The backend in use, the clip library and the log are shared by
 * the whole process, so each test starts by resetting them, and a test that installs its own
 * backend puts the fixture's back before leaving. Later tests build sources from JSON through the
 * component registry, and the last one drives them with tweens.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTweens.h"
#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd {
namespace {

class AudioTest : public ::testing::Test {
 protected:
  // Clearing the library and the log keeps clip names and warnings of an earlier test from
  // satisfying a lookup here.
  void SetUp() override {
    Audio::Reset();
    Audio::SetBackend(&backend);
    AudioClipLibrary::Instance().Clear();
    Log::Clear();
  }
  void TearDown() override { Audio::Reset(); }

  // A source whose clip lasts one second; ticks of 0.25 s keep the arithmetic exact.
  AudioSource* MakeSource(float clipSeconds = 1) {
    // Sources made here share this one clip, so asking for another length changes it for the
    // earlier ones too.
    clip.duration = clipSeconds;
    auto* s = engine.scene().CreateObject("Speaker")->AddComponent<AudioSource>();
    s->SetClip(&clip);
    return s;
  }
  // 0.25 is exact in binary, so four ticks add up to exactly 1 s.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(0.25f);
  }

  NullAudioBackend backend;  // outlives the engine, whose sources stop their voices when destroyed
  AudioClip clip{"car-engine", 1};
  Engine engine;
};

TEST_F(AudioTest, NonLoopingClipStopsByItselfAtItsEnd) {
  AudioSource* s = MakeSource();
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(backend.voices().size(), 1u);
  Ticks(3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0.75f);
  Ticks(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  EXPECT_TRUE(backend.voices().empty());
}

TEST_F(AudioTest, PitchScalesPlaybackTime) {
  struct Case {
    float pitch;
    int ticksToEnd;
  } cases[] = {{1, 4}, {2, 2}, {0.5f, 8}};
  // A tick advances the clip by 0.25 * pitch: at pitch 2 that is 0.5, so two ticks end it; at 0.5
  // it is 0.125, so eight do.
  for (const Case& c : cases) {
    AudioSource* s = MakeSource();
    s->SetPitch(c.pitch);
    s->Play();
    Ticks(c.ticksToEnd - 1);
    EXPECT_TRUE(s->isPlaying()) << c.pitch;
    Ticks(1);
    EXPECT_FALSE(s->isPlaying()) << c.pitch;
  }
  AudioSource* s = MakeSource();
  s->SetPitch(9);
  EXPECT_EQ(s->pitch(), AudioSource::kMaxPitch);
  s->SetPitch(-1);
  EXPECT_EQ(s->pitch(), 0);
}

TEST_F(AudioTest, LoopingClipWrapsAndPlaysUntilStopped) {
  AudioSource* s = MakeSource();
  s->SetLoop(true);
  s->Play();
  Ticks(5);
  EXPECT_TRUE(s->isPlaying());
  // Five ticks make 1.25 s, which wraps to 0.25 in a clip of 1 s.
  EXPECT_FLOAT_EQ(s->time(), 0.25f);
  EXPECT_EQ(backend.started(), 1);  // one voice loops; nothing restarts it
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(backend.voices().empty());
}

TEST_F(AudioTest, TimeRunsOnUnscaledTimeAndPauseHoldsIt) {
  AudioSource* s = MakeSource();
  engine.time().timeScale = 0;  // a paused game still finishes its sounds
  s->Play();
  Ticks(2);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);

  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_TRUE(backend.voices().begin()->second.paused);
  // Four ticks would carry a running clip from 0.5 s past its end, so an unchanged time shows that
  // the pause holds.
  Ticks(4);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
  s->UnPause();
  Ticks(1);
  EXPECT_FLOAT_EQ(s->time(), 0.75f);

  s->Play();  // restarts from the beginning
  EXPECT_EQ(s->time(), 0);
  EXPECT_EQ(backend.voices().size(), 1u);
}

TEST_F(AudioTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
  AudioSource* s = MakeSource();
  // This local clip is destroyed before the engine, so no one-shot may still be using it when the
  // test ends.
  AudioClip click{"button-click", 0.5f};
  s->SetVolume(0.8f);
  s->PlayOneShot(&click, 0.5f);
  s->PlayOneShot(&click);
  EXPECT_FALSE(s->isPlaying());  // one-shots leave the clip's own state alone
  EXPECT_EQ(s->oneShotCount(), 2);
  ASSERT_EQ(backend.voices().size(), 2u);
  // The gain is the source's volume times the shot's own scale: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(backend.voices().begin()->second.settings.gain, 0.4f);
  Ticks(2);
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_TRUE(backend.voices().empty());

  s->Play();
  s->PlayOneShot(&click);
  s->Stop();  // stops one-shots too
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_TRUE(backend.voices().empty());
}

TEST_F(AudioTest, ChangesWhilePlayingReachTheVoice) {
  AudioSource* s = MakeSource();
  s->Play();
  const NullAudioBackend::Voice& v = backend.voices().begin()->second;
  EXPECT_EQ(v.clip, "car-engine");
  s->SetVolume(1.5f);
  EXPECT_EQ(s->volume(), 1);
  s->SetVolume(0.6f);
  s->SetPitch(2.25f);
  EXPECT_FLOAT_EQ(v.settings.gain, 0.6f);
  EXPECT_FLOAT_EQ(v.settings.pitch, 2.25f);
  s->SetMute(true);
  EXPECT_EQ(v.settings.gain, 0);
  EXPECT_FLOAT_EQ(s->volume(), 0.6f);  // muting keeps the volume
  s->SetTime(0.5f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
  // The voice is looked up again instead of read through v, so the check also holds if the seek
  // replaces the voice.
  EXPECT_FLOAT_EQ(backend.voices().begin()->second.offset, 0.5f);
}

TEST_F(AudioTest, GlobalVolumeAndMuteSetTheMasterGain) {
  Audio::SetVolume(0.5f);
  EXPECT_FLOAT_EQ(backend.masterGain(), 0.5f);
  Audio::SetMuted(true);
  EXPECT_EQ(backend.masterGain(), 0);
  EXPECT_FLOAT_EQ(Audio::volume(), 0.5f);
  Audio::SetMuted(false);
  Audio::SetVolume(7);
  EXPECT_EQ(backend.masterGain(), 1);
}

TEST_F(AudioTest, SwitchingBackendsNeverTouchesTheOldOnesVoices) {
  AudioSource* s = MakeSource();
  // Looping keeps the old voice from ending by itself, so its untouched gain of 1 can be read
  // after the switch.
  s->SetLoop(true);
  s->Play();
  NullAudioBackend other;
  Audio::SetBackend(&other);
  s->SetVolume(0.2f);
  s->Stop();
  EXPECT_EQ(backend.voices().begin()->second.settings.gain, 1);  // abandoned, not driven
  s->Play();
  EXPECT_EQ(other.voices().size(), 1u);
  s->Stop();
  // Needed before the local backend goes out of scope, or Audio would be left pointing at a
  // destroyed object.
  Audio::SetBackend(&backend);
}

// The room the game asks for is kept for a backend set later: its first plays and stops, up to that many voices
// at once, in any order, take nothing from the heap.
TEST_F(AudioTest, TheReservedVoicesPlayTheFirstTimeWithoutTheHeap) {
  // Without counting, the difference of zero below would prove nothing.
  ASSERT_TRUE(memory::Counting());
  constexpr std::size_t kVoices = 12;
  Audio::ReserveVoices(kVoices);
  NullAudioBackend later;
  Audio::SetBackend(&later);
  // A deque keeps its elements in place as it grows, so the pointers given to SetClip stay valid;
  // a vector could move them.
  std::deque<AudioClip> clips;
  std::vector<AudioSource*> sources;
  for (std::size_t i = 0; i < kVoices; ++i) {
    // Names this long do not fit a string's inline buffer, so copying one into a voice without
    // reserved room would allocate.
    clips.emplace_back("a-name-past-the-short-room-" + std::to_string(i), 1.0f);
    sources.push_back(engine.scene().CreateObject("Speaker")->AddComponent<AudioSource>());
    sources.back()->SetClip(&clips.back());
  }
  const std::uint64_t before = memory::AllocationCount();
  for (AudioSource* s : sources) s->Play();
  // Every second voice is stopped and started again, which frees places in the middle without ever
  // passing the 12 reserved.
  for (std::size_t i = 0; i < kVoices; i += 2) sources[i]->Stop();
  for (std::size_t i = 0; i < kVoices; i += 2) sources[i]->Play();
  sources[1]->Play();  // a restart: stopped, then started again
  EXPECT_EQ(memory::AllocationCount() - before, 0u);
  EXPECT_EQ(later.voices().size(), kVoices);
  // The restarted source took the newest voice, so the last entry carries its clip's name.
  EXPECT_EQ(later.voice(later.voices().back().first)->clip, clips[1].name);
  for (AudioSource* s : sources) s->Stop();
  Audio::SetBackend(&backend);
}

TEST_F(AudioTest, PlayWithoutAClipWarnsAndStaysSilent) {
  auto* s = engine.scene().CreateObject("Mute")->AddComponent<AudioSource>();
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Log::Contains("AudioSource on \"Mute\": Play with no clip"));
  s->PlayOneShot(nullptr);
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_TRUE(backend.voices().empty());
}

TEST_F(AudioTest, DisablingStopsAndEnablingPlaysOnAwake) {
  AudioSource* s = MakeSource();
  s->SetLoop(true);
  s->Play();
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(backend.voices().empty());
  s->gameObject()->SetActive(true);  // playOnAwake is on by default
  EXPECT_TRUE(s->isPlaying());
  // playOnAwake applies at each enabling, not just the first, so it must be off for the source to
  // stay silent here.
  s->playOnAwake = false;
  s->SetEnabled(false);
  s->SetEnabled(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ClipFromSamplesKnowsItsLength) {
  // 44,100 samples over 2 channels at 22,050 a second make 1 s.
  AudioClip c = AudioClip::FromSamples("beep", std::vector<float>(22050 * 2), 22050, 2);
  EXPECT_FLOAT_EQ(c.duration, 1.0f);
  AudioClip* stored = AudioClipLibrary::Instance().Add(std::move(c));
  EXPECT_EQ(AudioClipLibrary::Instance().Find("beep"), stored);
}

// --- content ---

class AudioContent : public AudioTest {
 protected:
  // Builds a source as scene loading would, with problems collected in errors under the path given
  // here. Without an object to use it makes an active one, so the source may be playing on return.
  AudioSource* Read(const char* json, GameObject* on = nullptr) {
    nlohmann::json j = nlohmann::json::parse(json);
    FieldReader fields(j, "Scenes/Main.json", "$.objects[3].components[0]", errors);
    GameObject* go = on ? on : engine.scene().CreateObject("Sounds");
    return dynamic_cast<AudioSource*>(ComponentRegistry::Instance().Add(*go, "AudioSource", fields));
  }
  ContentErrors errors;
};

TEST_F(AudioContent, ReadsSourceFieldsAndPlaysOnAwake) {
  EXPECT_TRUE(ComponentRegistry::Instance().Has("AudioListener"));
  AudioClip* engineClip = AudioClipLibrary::Instance().Add({"car-engine", 2});
  AudioSource* s = Read(R"({"clip": "car-engine", "volume": 0.8, "pitch": 1.25, "loop": true})");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(errors.empty()) << errors.messages[0];
  EXPECT_EQ(s->clip(), engineClip);
  EXPECT_FLOAT_EQ(s->volume(), 0.8f);
  EXPECT_FLOAT_EQ(s->pitch(), 1.25f);
  EXPECT_TRUE(s->loop());
  EXPECT_TRUE(s->isPlaying());  // playOnAwake defaults to true

  AudioSource* quiet = Read(R"({"clip": "car-engine", "playOnAwake": false})");
  EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioContent, ClipLoadedLaterIsFoundOnAwakeAndMissingOnesWarn) {
  // The suspended object holds Awake back until Release, so a clip added in between can still be
  // found by name.
  GameObject* root = engine.scene().CreateSuspended("Template");
  AudioSource* s = Read(R"({"clip": "empower", "playOnAwake": false})", root);
  AudioClip* late = AudioClipLibrary::Instance().Add({"empower", 1});
  engine.scene().Release(root);
  EXPECT_EQ(s->clip(), late);

  Read(R"({"clip": "no-such-sound"})");
  EXPECT_TRUE(Log::Contains("AudioSource on \"Sounds\": no clip named \"no-such-sound\""));
}

TEST_F(AudioContent, OutOfRangeValuesAreReportedAndClamped) {
  // Each bad field is reported and reading goes on: volume and pitch are clamped to the nearest
  // limit, and loop stays false.
  AudioSource* s = Read(R"({"volume": 1.5, "pitch": -1, "loop": "yes"})");
  ASSERT_EQ(errors.messages.size(), 3u);
  EXPECT_EQ(errors.messages[0], "Scenes/Main.json: $.objects[3].components[0].volume: expected a number from 0 to 1");
  EXPECT_NE(errors.messages[1].find(".pitch: expected a number from 0 to 3"), std::string::npos);
  EXPECT_NE(errors.messages[2].find(".loop"), std::string::npos);
  EXPECT_EQ(s->volume(), 1);
  EXPECT_EQ(s->pitch(), 0);
  EXPECT_FALSE(s->loop());
}

}  // namespace
}  // namespace gd

// --- tweens ---
namespace gd {
namespace {

TEST_F(AudioTest, PitchAndVolumeTweensDriveTheSourceAndStopWithIt) {
  AudioSource* s = MakeSource();
  s->SetLoop(true);
  s->Play();
  Tweens::Pitch(s, 2.25f, 0.5f);
  Tweens::Volume(s, 0, 1);
  // Two ticks finish the 0.5 s pitch tween but only half of the 1 s volume tween, so the source
  // still counts as tweening.
  Ticks(2);
  EXPECT_EQ(s->pitch(), 2.25f);  // exact at the end
  EXPECT_FLOAT_EQ(backend.voices().begin()->second.settings.pitch, 2.25f);
  EXPECT_GT(s->volume(), 0);
  EXPECT_TRUE(engine.tweens().IsTweening(s));

  engine.tweens().KillAll(s);
  EXPECT_FALSE(engine.tweens().IsTweening(s));

  Tweens::Volume(s, 0, 1);
  engine.scene().Destroy(s->gameObject());  // the tween is forgotten with its source
  // Ticking after the destruction shows that the unfinished tween no longer reaches for its
  // source.
  Ticks(2);
  EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
  EXPECT_FALSE(Tweens::Pitch(nullptr, 1, 1).IsActive());
}

}  // namespace
}  // namespace gd
