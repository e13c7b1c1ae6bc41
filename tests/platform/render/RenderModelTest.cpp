/*
 * Drives quality levels, materials, lines, animator parameters and particles through their public
 * calls, then reads back state and log text. Quality, the material library and the log are reached
 * through static access and outlive a test, so the fixture resets them first, while the engine and
 * its scene are new for each test. Components are made on active scene objects, and the
 * time-dependent ones move only when a test ticks the engine. Steps of 0.25 s keep the sums exact
 * in binary floating point, so particle counts can be compared exactly.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderQuality.h"

namespace gd {
namespace {

class RenderModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Quality must be back at its defaults here: the first quality test expects index 4 and five
    // levels without setting either.
    RenderQuality::Instance().Reset();
    MaterialLibrary::Instance().Clear();
    Log::Clear();
  }
  // A test may leave a shorter level list behind, so it is reset again for whatever runs next in
  // the same process.
  void TearDown() override { RenderQuality::Instance().Reset(); }
  template <class T>
  T* Make(const char* name = "Obj") {
    // The new object is active, so awake behaviour has already run when the pointer comes back; a
    // ParticleEffect made this way is already playing.
    return engine.scene().CreateObject(name)->AddComponent<T>();
  }
  Engine engine;
};

// --- render quality ---

TEST_F(RenderModel, QualityHasFiveNamedLevelsFromCheapestToRichest) {
  RenderQuality& q = RenderQuality::Instance();
  EXPECT_EQ(q.count(), 5);
  EXPECT_EQ(q.names(), (std::vector<std::string>{"Very Low", "Low", "Medium", "High", "Ultra"}));
  EXPECT_EQ(q.currentIndex(), 4);
  EXPECT_FALSE(q.level(0).shadows);
  EXPECT_LT(q.level(0).resolutionScale, q.level(4).resolutionScale);
}

TEST_F(RenderModel, QualityIndexOutOfRangeIsClampedWithAWarning) {
  RenderQuality& q = RenderQuality::Instance();
  struct Case {
    int asked, expected;
    bool warns;
  } cases[] = {{2, 2, false}, {0, 0, false}, {4, 4, false}, {5, 4, true}, {99, 4, true}, {-1, 0, true}};
  for (const Case& c : cases) {
    // Cleared for each case, so the warning count belongs to one call: 5 gives index 4 and one
    // warning, -1 gives index 0 and one warning, 2 gives none.
    Log::Clear();
    q.SetQualityLevel(c.asked);
    EXPECT_EQ(q.currentIndex(), c.expected) << c.asked;
    EXPECT_EQ(Log::Count(LogLevel::Warning), c.warns ? 1u : 0u) << c.asked;
  }
  Log::Clear();
  q.SetQualityLevel(7);
  EXPECT_TRUE(Log::Contains("level 7 does not exist (0..4); using 4 \"Ultra\""));
}

TEST_F(RenderModel, QualityByNameAndReplacedLists) {
  RenderQuality& q = RenderQuality::Instance();
  EXPECT_TRUE(q.SetQualityLevel("Low"));
  EXPECT_EQ(q.currentIndex(), 1);
  // An unknown name is refused, not clamped as an index is: the call returns false and the level
  // chosen before stays.
  EXPECT_FALSE(q.SetQualityLevel("Potato"));
  EXPECT_EQ(q.currentIndex(), 1);
  EXPECT_TRUE(Log::Contains("no level named \"Potato\""));

  q.SetQualityLevel(4);
  // Index 4 does not fit two levels, so it becomes 1, which is "Pretty".
  q.SetLevels({{"Fast"}, {"Pretty"}});
  EXPECT_EQ(q.count(), 2);
  EXPECT_EQ(q.current().name, "Pretty");  // index clamped into the shorter list
  // An empty list brings back five levels, so there is still a current one to read.
  q.SetLevels({});
  EXPECT_EQ(q.count(), 5);
}

// --- materials ---

TEST_F(RenderModel, SharedMaterialIsSharedAndMaterialGivesAPerRendererCopy) {
  Material* paint = MaterialLibrary::Instance().Add({"MAT_CarColorVariant_1", Color::Red()});
  MeshRenderer* a = Make<MeshRenderer>("A");
  MeshRenderer* b = Make<MeshRenderer>("B");
  a->SetSharedMaterial(paint);
  b->SetSharedMaterial(paint);

  // The first material() call gives this renderer its own copy, so the write reaches neither the
  // shared paint nor the other renderer.
  a->material()->color = Color::Green();
  EXPECT_EQ(a->drawColor(), Color::Green());
  EXPECT_EQ(b->drawColor(), Color::Red());
  EXPECT_EQ(paint->color, Color::Red());
  EXPECT_EQ(a->material(), a->material());  // one copy, made once

  a->SetSharedMaterial(paint);  // assigning drops the copy
  EXPECT_FALSE(a->hasOwnMaterial());
  EXPECT_EQ(a->drawColor(), Color::Red());
}

TEST_F(RenderModel, DrawnColourIsTheMaterialTintedByTheRendererColour) {
  MeshRenderer* r = Make<MeshRenderer>();
  r->color = {0.2f, 0.4f, 0.6f, 1};
  EXPECT_EQ(r->sharedMaterial(), nullptr);
  EXPECT_EQ(r->drawColor(), r->color);

  // Channels multiply one by one: 0.2 × 0.5 = 0.1, 0.4 × 0.5 = 0.2, 0.6 × 1 = 0.6, and alpha 1 ×
  // 0.5 = 0.5.
  r->material()->color = {0.5f, 0.5f, 1, 0.5f};  // a copy of nothing starts white
  EXPECT_EQ(r->drawColor(), (Color{0.1f, 0.2f, 0.6f, 0.5f}));
}

TEST_F(RenderModel, LibraryReAddKeepsPointersValid) {
  Material* m = MaterialLibrary::Instance().Add({"Road", Color::Black()});
  // Adding an existing name overwrites that entry in place, so a renderer holding the old pointer
  // sees the new colour.
  MaterialLibrary::Instance().Add({"Road", Color::White()});
  EXPECT_EQ(MaterialLibrary::Instance().size(), 1u);
  EXPECT_EQ(MaterialLibrary::Instance().Find("Road"), m);
  EXPECT_EQ(m->color, Color::White());
  EXPECT_EQ(MaterialLibrary::Instance().Find("road"), nullptr);  // exact names
}

// --- line renderer ---

TEST_F(RenderModel, LinePositionsGrowShrinkAndRejectBadIndices) {
  LineRenderer* line = Make<LineRenderer>("Line");
  line->SetPositions({{0, 0, 0}, {1, 0, 0}});
  // Growing fills the new places with the last point, so indices 2 and 3 both start as {1, 0, 0}.
  line->SetPositionCount(4);
  EXPECT_EQ(line->GetPosition(3), (Vector3{1, 0, 0}));
  line->SetPosition(2, {5, 5, 5});
  EXPECT_EQ(line->GetPosition(2), (Vector3{5, 5, 5}));

  // Valid indices end at count - 1. Writing at the count does not append; SetPositionCount has to
  // make the room first.
  line->SetPosition(4, {9, 9, 9});
  EXPECT_EQ(line->positionCount(), 4);
  EXPECT_TRUE(Log::Contains("LineRenderer on \"Line\": SetPosition index 4 is outside 0..3"));

  line->SetPositionCount(1);
  EXPECT_EQ(line->points(), (std::vector<Vector3>{{0, 0, 0}}));
}

// --- animator ---

TEST_F(RenderModel, AnimatorParametersByNameAndById) {
  Animator* anim = Make<Animator>("Runner");
  // The id is the same for the same text and depends on case; name and id reach one parameter, as
  // the crossed reads below show.
  const int isRunning = Animator::StringToHash("IsRunning");
  EXPECT_EQ(isRunning, Animator::StringToHash("IsRunning"));
  EXPECT_NE(isRunning, Animator::StringToHash("isRunning"));

  EXPECT_FALSE(anim->GetBool("IsRunning"));  // never set
  anim->SetBool(isRunning, true);
  EXPECT_TRUE(anim->GetBool("IsRunning"));
  anim->SetBool("IsRunning", false);
  EXPECT_FALSE(anim->GetBool(isRunning));

  anim->SetFloat("Speed", 2.5f);
  // This is 2^24 + 1, which a float would round to 16777216, so integers cannot share float
  // storage.
  anim->SetInteger("Gear", 16777217);  // beyond float precision
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 2.5f);
  EXPECT_EQ(anim->GetInteger("Gear"), 16777217);
}

TEST_F(RenderModel, AnimatorTypeMismatchWarnsAndKeepsTheValue) {
  Animator* anim = Make<Animator>("Runner");
  anim->SetBool("IsRunning", true);
  // Had the write been converted, 0.0 would have turned the bool false; it stays true because the
  // type set first wins.
  anim->SetFloat("IsRunning", 0.0f);
  EXPECT_TRUE(anim->GetBool("IsRunning"));
  EXPECT_EQ(anim->GetFloat("IsRunning"), 0.0f);  // read as the wrong type: neutral
  EXPECT_TRUE(Log::Contains("Animator on \"Runner\": parameter \"IsRunning\" is a bool, not a float; unchanged"));
}

TEST_F(RenderModel, AnimatorTriggerIsConsumedOnce) {
  Animator* anim = Make<Animator>();
  anim->SetTrigger("Jump");
  EXPECT_TRUE(anim->IsTriggerSet("Jump"));
  // Consuming reports the trigger and clears it in one call, whereas IsTriggerSet only looks.
  EXPECT_TRUE(anim->ConsumeTrigger("Jump"));
  EXPECT_FALSE(anim->ConsumeTrigger("Jump"));
  anim->SetTrigger("Jump");
  anim->ResetTrigger("Jump");
  EXPECT_FALSE(anim->ConsumeTrigger("Jump"));
}

TEST_F(RenderModel, AnimatorHookSeesScaledStepsAndTheRig) {
  Animator* anim = Make<Animator>("Character");
  GameObject* model = engine.scene().CreateObject("Model", anim->transform());
  anim->SetRig(&model->transform());
  anim->speed = 2;
  float total = 0;
  Transform* seenRig = nullptr;
  // The hook refers to locals of this test, while the engine outlives the test body, so every tick
  // must happen before the body ends. Speed 2 turns each 0.25 s tick into 0.5, and two ticks make
  // 1.0.
  anim->onAnimate = [&](Animator& a, float dt) {
    total += dt;
    seenRig = a.rig();
  };
  engine.Tick(0.25f);
  engine.Tick(0.25f);
  EXPECT_FLOAT_EQ(total, 1.0f);
  EXPECT_EQ(seenRig, &model->transform());

  anim->SetEnabled(false);
  engine.Tick(0.25f);
  EXPECT_FLOAT_EQ(total, 1.0f);
  anim->SetRig(nullptr);
  EXPECT_EQ(anim->rig(), nullptr);
}

// --- particles ---

TEST_F(RenderModel, ParticlesEmitAtTheirRateAndStopAfterTheirDuration) {
  ParticleEffect* fx = Make<ParticleEffect>();  // plays on awake
  // 8 per second gives 2 particles in each 0.25 s tick, hence 4 after two ticks.
  fx->emissionRate = 8;
  fx->duration = 1;
  fx->lifetime = 0.75f;
  EXPECT_TRUE(fx->isPlaying());
  engine.Tick(0.25f);
  engine.Tick(0.25f);
  EXPECT_EQ(fx->particleCount(), 4);
  engine.Tick(0.25f);
  engine.Tick(0.25f);  // 8 emitted, the first two have lived 0.75 s
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 6);
  EXPECT_TRUE(fx->isAlive());
  // The youngest two came in the fourth tick and need three more to reach 0.75 s; this runs four.
  engine.RunFor(1.0, 0.25f);
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_FALSE(fx->isAlive());
}

TEST_F(RenderModel, LoopingParticlesKeepPlayingUntilStopped) {
  ParticleEffect* fx = Make<ParticleEffect>();
  fx->loop = true;
  fx->emissionRate = 4;
  engine.RunFor(3.0, 0.25f);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 4);  // steady state: rate × lifetime
  EXPECT_LT(fx->time(), fx->duration);

  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 4);  // they live out their lifetime
  // Played again so that Stop(true) is tried on a running effect; unlike plain Stop, it also
  // removes the living particles.
  fx->Play();
  fx->Stop(true);
  EXPECT_EQ(fx->particleCount(), 0);
}

TEST_F(RenderModel, ParticlesRespectTheCapAndDeactivationClears) {
  ParticleEffect* fx = Make<ParticleEffect>();
  fx->maxParticles = 3;
  fx->Emit(10);
  EXPECT_EQ(fx->particleCount(), 3);
  fx->gameObject()->SetActive(false);
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_FALSE(fx->isPlaying());

  // The flag is read at each activation, so changing it while the object is off decides what the
  // next SetActive(true) does.
  fx->playOnAwake = false;
  fx->gameObject()->SetActive(true);
  EXPECT_FALSE(fx->isPlaying());
  fx->playOnAwake = true;
  fx->gameObject()->SetActive(false);
  fx->gameObject()->SetActive(true);  // activation replays it, as the cars' launch effects rely on
  EXPECT_TRUE(fx->isPlaying());
}

// An idle effect takes no frame calls, yet one played during the frame's updates runs that frame exactly when it
// would have had it never rested: when its turn comes after the caller's.
struct PlaysInUpdate : Component {
  ParticleEffect* effect = nullptr;
  void Update() override {
    // Clearing the pointer afterwards makes this a single Play, even when many frames follow.
    if (effect) effect->Play();
    effect = nullptr;
  }
};

TEST_F(RenderModel, IdleParticlesWakeInTheirTurn) {
  // Creation order sets the update order, so these three must be made in this sequence: one caller
  // before the effect, one after it.
  PlaysInUpdate* before = Make<PlaysInUpdate>("Before");
  ParticleEffect* fx = Make<ParticleEffect>();
  // Make has already started the effect; switching it off clears it, and with the flag false it
  // comes back idle.
  fx->playOnAwake = false;
  fx->gameObject()->SetActive(false);
  fx->gameObject()->SetActive(true);
  PlaysInUpdate* after = Make<PlaysInUpdate>("After");
  fx->emissionRate = 4;
  fx->lifetime = 0.5f;
  engine.RunFor(1.0, 0.25f);
  EXPECT_FALSE(fx->isAlive());

  before->effect = fx;  // plays it before the effect's turn: it emits in the same frame
  engine.Tick(0.25f);
  EXPECT_EQ(fx->particleCount(), 1);
  EXPECT_FLOAT_EQ(fx->time(), 0.25f);
  // The run must cover the rest of the duration plus the 0.5 s lifetime of the last particle.
  engine.RunFor(2.0, 0.25f);  // done and dead: it rests again
  EXPECT_FALSE(fx->isAlive());

  after->effect = fx;  // after its turn: it starts with the next frame
  engine.Tick(0.25f);
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_TRUE(fx->isPlaying());
  engine.Tick(0.25f);
  EXPECT_EQ(fx->particleCount(), 1);

  fx->Stop(true);
  // Both particles reach 0.5 s after two ticks and go. A count of 0 also shows that Emit does not
  // restart emission, which would have added one per tick.
  fx->Emit(2);  // a burst wakes it too, and its particles age
  engine.Tick(0.25f);
  engine.Tick(0.25f);
  EXPECT_EQ(fx->particleCount(), 0);
}

}  // namespace
}  // namespace gd
