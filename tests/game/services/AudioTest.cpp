// The sound player on the null backend: its play rules, the engine sound's pitch and volume sequences, the shipped
// sound list, and the vibrator's switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TelemetryFixture.h"
#include "game/racing/CarBehaviourController.h"
#include "game/services/AudioManager.h"
#include "game/services/VibrationManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "support/TestWorld.h"

namespace game::test {
namespace {

// Builds managers from hand-made sound lists and looks at the result from two sides: the
// AudioSource of a sound and the voice the null backend holds for it. The tests' timings depend on
// the clip lengths set here, 0.5 seconds for the click and 1.0 for the engine.
class AudioTest : public TelemetryTest {
 protected:
  AudioTest() {
    gd::AudioClipLibrary& clips = gd::AudioClipLibrary::Instance();
    click = clips.Add(gd::AudioClip("test-click", 0.5f));
    engineClip = clips.Add(gd::AudioClip("test-engine", 1.0f));
  }

  // A manager with these sounds, created the way the scene creates it (the list is there before Awake).
  AudioManager* MakeManager(std::vector<Sound> sounds, const char* name = "AudioManager") {
    gd::GameObject* go = engine->scene().CreateObject(name);
    // An inactive object puts off Awake, which would otherwise run inside AddComponent while the
    // list is still empty.
    go->SetActive(false);
    AudioManager* audio = go->AddComponent<AudioManager>();
    audio->sounds = std::move(sounds);
    go->SetActive(true);
    return audio;
  }
  // Two sounds share one clip but have their own volume, and the engine has a pitch other than 1,
  // so a value that is reset to a default instead of the record's shows up.
  AudioManager* MakeStandard() {
    return MakeManager({{"key-collect", click, 0.6f, 1, false},
                        {"money-collect", click, 0.5f, 1, false},
                        {"car-engine", engineClip, 0.8f, 1.25f, true}});
  }
  // The cast is unchecked and holds only while the null backend is installed.
  gd::NullAudioBackend& Backend() { return static_cast<gd::NullAudioBackend&>(gd::Audio::backend()); }
  // The voice the source plays on the null backend.
  const gd::NullAudioBackend::Voice* VoiceOf(const std::string& clip) {
    // Returns the first voice with that clip, or null when none is held. As both collect sounds
    // use test-click, the result is unambiguous only for test-engine.
    for (const auto& [id, v] : Backend().voices())
      if (v.clip == clip) return &v;
    return nullptr;
  }

  gd::AudioClip* click = nullptr;
  gd::AudioClip* engineClip = nullptr;
};

TEST_F(AudioTest, EverySoundGetsAChannelWithItsRecordValuesAndTheFirstManagerIsTheInstance) {
  AudioManager* audio = MakeStandard();
  ASSERT_EQ(audio->sounds.size(), 3u);
  for (const Sound& s : audio->sounds) {
    ASSERT_NE(s.Source, nullptr) << s.Name;
    EXPECT_EQ(s.Source->clip(), s.Clip);
    EXPECT_FLOAT_EQ(s.Source->volume(), s.Volume);
    EXPECT_FLOAT_EQ(s.Source->pitch(), s.Pitch);
    EXPECT_EQ(s.Source->loop(), s.Loop);
    EXPECT_FALSE(s.Source->isPlaying()) << "nothing plays until asked";
  }
  EXPECT_EQ(AudioManager::Instance(), audio);
  AudioManager* later = MakeManager({}, "SecondAudioManager");
  EXPECT_NE(later, audio);
  EXPECT_EQ(AudioManager::Instance(), audio) << "a later manager does not replace the first";
}

// Play's second argument decides what happens to a sound that is already playing. The backend's
// start counter shows a restart independently of the source's time.
TEST_F(AudioTest, OverPlayRestartsAPlayingSoundOtherwiseItIsLeftToFinish) {
  AudioManager* audio = MakeStandard();
  gd::AudioSource* key = audio->Find("key-collect")->Source;
  gd::AudioSource* money = audio->Find("money-collect")->Source;

  audio->Play("key-collect", true);
  engine->RunFor(0.2);
  // Makes sure that time has moved, or the later check for 0 would prove nothing.
  ASSERT_GT(key->time(), 0.1f);
  int started = Backend().started();
  audio->Play("key-collect", true);
  EXPECT_EQ(key->time(), 0) << "from the beginning";
  EXPECT_EQ(Backend().started(), started + 1);

  audio->Play("money-collect", false);
  engine->RunFor(0.2);
  float playedFor = money->time();
  started = Backend().started();
  audio->Play("money-collect", false);
  EXPECT_EQ(money->time(), playedFor) << "a playing sound is not restarted";
  EXPECT_EQ(Backend().started(), started);

  // With 0.2 seconds already played, another 0.5 passes the end of the 0.5 second clip.
  engine->RunFor(0.5);  // the clip ends by itself
  EXPECT_FALSE(money->isPlaying());
  audio->Play("money-collect", false);
  EXPECT_TRUE(money->isPlaying()) << "a finished sound plays again";

  audio->Stop("money-collect");
  EXPECT_FALSE(money->isPlaying());
}

// Each call must leave no trace: no voice started, no line logged, and the unknown name not kept
// as the engine sound.
TEST_F(AudioTest, UnknownNamesAreIgnoredWithoutAMessage) {
  AudioManager* audio = MakeStandard();
  audio->Play("no-such-sound", true);
  audio->Stop("no-such-sound");
  audio->SetDefaultEngineSound("no-such-sound");
  EXPECT_EQ(Backend().started(), 0);
  EXPECT_TRUE(gd::Log::Lines().empty());
  EXPECT_EQ(audio->engineSound(), "");
}

// The arguments are the peak pitch, the end pitch and the duration. Over 2 seconds the pitch
// climbs from 1.25 to 1.5 in the first 0.5, then falls back to 1.25 in the remaining 1.5; the
// checks fall at 0.25, 0.5, 1.25 and 2.0 seconds.
TEST_F(AudioTest, AShiftMovesTheEnginePitchToFromThenTo) {
  AudioManager* audio = MakeStandard();
  audio->SetDefaultEngineSound("car-engine");
  audio->Play("car-engine", false);
  gd::AudioSource* engineSource = audio->Find("car-engine")->Source;

  // The car's shift reaches the manager through the motion controller's hook.
  CarBehaviourController::OnChangeEngineSoundPitch.Invoke(1.5f, 1.25f, 2.0f);
  engine->RunFor(0.25);
  float quarter = engineSource->pitch();
  EXPECT_GT(quarter, 1.25f);
  EXPECT_LT(quarter, 1.5f);
  engine->RunFor(0.25);
  EXPECT_NEAR(engineSource->pitch(), 1.5f, 1e-3);
  engine->RunFor(0.75);
  EXPECT_LT(engineSource->pitch(), 1.5f);
  engine->RunFor(0.75);
  EXPECT_NEAR(engineSource->pitch(), 1.25f, 1e-3);
  ASSERT_NE(VoiceOf("test-engine"), nullptr);
  EXPECT_NEAR(VoiceOf("test-engine")->settings.pitch, 1.25f, 1e-3) << "the backend hears the pitch";
}

// The pitch goes from 1.25 to 2.25 within 0.5 seconds and is still there at 1.95. At 2.1, just
// after the 2 seconds end, it is on its way down, and by 2.3 it is back.
TEST_F(AudioTest, NitrousLiftsThePitchByOneForItsDurationThenLetsItBack) {
  AudioManager* audio = MakeStandard();
  audio->SetDefaultEngineSound("car-engine");
  gd::AudioSource* engineSource = audio->Find("car-engine")->Source;
  ASSERT_FLOAT_EQ(engineSource->pitch(), 1.25f);

  audio->ApplyNitrousSound(2);
  engine->RunFor(0.5);
  EXPECT_NEAR(engineSource->pitch(), 2.25f, 1e-3);
  engine->RunFor(1.45);
  EXPECT_NEAR(engineSource->pitch(), 2.25f, 1e-3) << "held while nitrous burns";
  engine->RunFor(0.05 + 0.1);
  EXPECT_LT(engineSource->pitch(), 2.25f);
  EXPECT_GT(engineSource->pitch(), 1.25f);
  engine->RunFor(0.2);
  EXPECT_NEAR(engineSource->pitch(), 1.25f, 1e-3);
}

TEST_F(AudioTest, TheFinishFadesTheEngineOutThenStopsAndResetsIt) {
  AudioManager* audio = MakeStandard();
  audio->SetDefaultEngineSound("car-engine");
  audio->Play("car-engine", false);
  gd::AudioSource* engineSource = audio->Find("car-engine")->Source;
  // Moves the pitch away from the record's 1.25 so that the reset at the end can be seen.
  engineSource->SetPitch(2.1f);

  audio->VolumeDownEngineSound();
  engine->RunFor(0.25);
  EXPECT_GT(engineSource->volume(), 0);
  EXPECT_LT(engineSource->volume(), 0.8f);
  EXPECT_TRUE(engineSource->isPlaying());
  // At 0.55 seconds the fade is over. The volume must be back at 0.8, because a source left at the
  // fade's end would start the next race silent.
  engine->RunFor(0.3);
  EXPECT_FALSE(engineSource->isPlaying());
  EXPECT_EQ(VoiceOf("test-engine"), nullptr) << "the voice is stopped";
  EXPECT_FLOAT_EQ(engineSource->volume(), 0.8f) << "the next race starts at the record's volume";
  EXPECT_FLOAT_EQ(engineSource->pitch(), 1.25f);
}

// Four engine calls share a single warning, so a missing engine sound can't flood the log.
TEST_F(AudioTest, EngineOperationsWithoutAnEngineSoundWarnOnceAndChangeNothing) {
  AudioManager* audio = MakeStandard();
  audio->ChangeEngineSoundPitch(1.5f, 1.25f, 2);
  audio->ApplyNitrousSound(1);
  audio->VolumeDownEngineSound();
  audio->ResetEngineSoundPitch();
  // Gives any pitch or volume sequence started by mistake time to show before the pitch is
  // checked.
  engine->RunFor(3);
  EXPECT_EQ(Lines(gd::LogLevel::Warning).size(), 1u);
  EXPECT_FLOAT_EQ(audio->Find("car-engine")->Source->pitch(), 1.25f);
}

// Here the component is added to an active object, with no list set. played() records the
// requested name even though no sound matches, so requests can be checked without any audio.
TEST_F(AudioTest, AManagerWithoutSoundsStillTakesEveryCall) {
  gd::GameObject* go = engine->scene().CreateObject("Bare");
  AudioManager* audio = go->AddComponent<AudioManager>();
  audio->Play("button-click", false);
  EXPECT_EQ(audio->played(), std::vector<std::string>{"button-click"});
  EXPECT_EQ(Backend().started(), 0);
}

// [SECTION] the shipped sounds

TEST(ShippedSoundsTest, TheMainSceneHasTheEightSoundsWithClipsAndALoopingEngine) {
  // Loads the real main scene and advances it a step, so this checks the shipped data together
  // with the player character's initialisation.
  TestWorld world;
  ASSERT_TRUE(world.loaded);
  world.Step();
  AudioManager* audio = AudioManager::Instance();
  ASSERT_NE(audio, nullptr);
  for (const char* name : {"button-click", "money-collect", "reductive-collect", "key-collect", "car-part-collect",
                           "car-select", "car-engine", "empower"}) {
    Sound* sound = audio->Find(name);
    ASSERT_NE(sound, nullptr) << name;
    ASSERT_NE(sound->Clip, nullptr) << name;
    EXPECT_GT(sound->Clip->duration, 0) << name;
    EXPECT_FALSE(sound->Clip->samples.empty()) << name << " is synthesised";
    // The loop flag must be set for the engine and clear for the other seven.
    EXPECT_EQ(sound->Loop, std::string(name) == "car-engine") << name;
  }
  EXPECT_EQ(audio->engineSound(), "car-engine") << "the player character sets it at its initialisation";
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(world.Errors().empty()) << world.Errors().front();
}

// [SECTION] vibration

class FakeVibrator : public VibrationManager::Device {
 public:
  // Records the durations that get past the manager's switch, in order.
  void Vibrate(long milliseconds) override { vibrations.push_back(milliseconds); }
  void Cancel() override { ++cancels; }
  std::vector<long> vibrations;
  int cancels = 0;
};

TEST_F(TelemetryTest, VibrationFollowsTheConfigurationSwitch) {
  FakeVibrator vibrator;
  VibrationManager::SetDevice(&vibrator);
  // The call without an argument uses the default of 50 milliseconds, as the expected list shows.
  VibrationManager::Vibrate();
  VibrationManager::Vibrate(200);
  GameConfig::Instance().SetUseVibration(false);
  VibrationManager::Vibrate(30);
  // Cancel still reaches the device with vibration switched off, while the 30 before it is
  // dropped.
  VibrationManager::Cancel();
  // Removes the local fake before it goes out of scope and puts the manager back on its own
  // device.
  VibrationManager::SetDevice(nullptr);
  EXPECT_EQ(vibrator.vibrations, (std::vector<long>{50, 200}));
  EXPECT_EQ(vibrator.cancels, 1);
  EXPECT_FALSE(VibrationManager::IsAndroid());
  // Switched on again so that the last call isn't stopped by the switch and really gets to the
  // desktop's device.
  GameConfig::Instance().SetUseVibration(true);
  VibrationManager::Vibrate(50);  // the desktop's device does nothing, and says nothing
  EXPECT_TRUE(gd::Log::Lines().empty());
}

}  // namespace
}  // namespace game::test
