/*
 * Checks that render components and quality levels can be filled from JSON, and that bad values
 * produce an error message and a usable replacement. Most tests go through Read, which parses a
 * snippet, has the component registry add the named type to the current object, and gathers
 * problems in errors and unresolved object references in refs. The material library and the log
 * are shared across tests, so both are emptied before each one, while the engine, object and lists
 * belong to the fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd {
namespace {

// Reads one component from a JSON snippet the way a template loader does.
class RenderContent : public ::testing::Test {
 protected:
  void SetUp() override {
    MaterialLibrary::Instance().Clear();
    Log::Clear();
  }
  // The new component goes on whatever object points to at the time, so repeated calls pile
  // components onto the same object. Errors and refs also add up from call to call. The result is
  // null if the registry returns null or a component that isn't a T, so T has to match the type
  // string.
  template <class T>
  T* Read(const char* type, const char* json) {
    auto& registry = ComponentRegistry::Instance();
    nlohmann::json j = nlohmann::json::parse(json);
    FieldReader fields(j, "Platforms/Test.json", "$.components[0]", errors, &refs);
    Component* c = registry.Add(*object, type, fields);
    return dynamic_cast<T*>(c);
  }
  Engine engine;
  // Must stay below engine, because members are initialized in declaration order and this
  // initializer already uses the scene. A test may point it at another object to redirect Read.
  GameObject* object = engine.scene().CreateObject("Thing");
  ContentErrors errors;
  std::vector<PendingRef> refs;
};

TEST_F(RenderContent, EveryRenderTypeIsRegistered) {
  for (const char* name : {"Camera", "MeshRenderer", "SpriteRenderer", "LineRenderer", "ParticleEffect", "Animator"})
    EXPECT_TRUE(ComponentRegistry::Instance().Has(name)) << name;
}

TEST_F(RenderContent, ReadsCameraAndRendererFields) {
  auto* cam = Read<Camera>("Camera", R"({"fieldOfView": 90, "near": 0.5, "far": 300, "clearColor": "#ff000080"})");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->fieldOfView, 90);
  EXPECT_EQ(cam->nearClip, 0.5f);
  EXPECT_EQ(cam->farClip, 300);
  // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(cam->clearColor.a, 128 / 255.0f, 1e-3f);

  // The material is added before the renderer is read, so the name resolves at once, and the
  // renderer must hold the library's own instance, not a copy.
  Material* paint = MaterialLibrary::Instance().Add({"MAT_CarColorVariant_2", Color::Green()});
  auto* mesh = Read<MeshRenderer>("MeshRenderer", R"({"mesh": "Cylinder", "material": "MAT_CarColorVariant_2",
                                                      "castShadows": false})");
  EXPECT_EQ(mesh->mesh, PrimitiveMesh::Cylinder);
  EXPECT_EQ(mesh->sharedMaterial(), paint);
  EXPECT_FALSE(mesh->castShadows);

  auto* sprite = Read<SpriteRenderer>("SpriteRenderer", R"({"sprite": "ring", "size": [2, 3], "color": [1, 0, 0],
                                                            "flipX": true, "sortingOrder": 2})");
  EXPECT_EQ(sprite->sprite, "ring");
  EXPECT_EQ(sprite->size, (Vector2{2, 3}));
  EXPECT_EQ(sprite->drawColor(), Color::Red());
  EXPECT_TRUE(sprite->flipX);

  auto* line = Read<LineRenderer>("LineRenderer", R"({"points": [[0,0,0],[0,0,4],[1,0,8]], "width": 0.3})");
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_EQ(line->GetPosition(2), (Vector3{1, 0, 8}));

  auto* fx = Read<ParticleEffect>("ParticleEffect", R"({"duration": 2, "loop": true, "emissionRate": 30,
                                                        "playOnAwake": false})");
  EXPECT_EQ(fx->duration, 2);
  EXPECT_TRUE(fx->loop);
  EXPECT_FALSE(fx->isPlaying());
  // The streamed text is evaluated only when the check fails, so messages[0] isn't touched while
  // the list is empty.
  EXPECT_TRUE(errors.empty()) << errors.messages[0];
}

TEST_F(RenderContent, MaterialLoadedAfterTheTemplateIsFoundWhenTheRendererWakes) {
  // A suspended object doesn't wake its components yet, which leaves room to add the material
  // after the renderer was read but before Release.
  GameObject* root = engine.scene().CreateSuspended("Template");
  object = root;
  auto* mesh = Read<MeshRenderer>("MeshRenderer", R"({"material": "Late"})");
  EXPECT_EQ(mesh->sharedMaterial(), nullptr);
  Material* late = MaterialLibrary::Instance().Add({"Late", Color::Black()});
  engine.scene().Release(root);
  EXPECT_EQ(mesh->sharedMaterial(), late);

  // The root is awake by now, so the lookup happens during Read and fails at once: the material
  // stays null and the warning names the object and the material.
  auto* missing = Read<MeshRenderer>("MeshRenderer", R"({"material": "Nowhere"})");
  EXPECT_EQ(missing->sharedMaterial(), nullptr);
  EXPECT_TRUE(Log::Contains("renderer on \"Template\": no material named \"Nowhere\""));
}

TEST_F(RenderContent, ReadsAnimatorParametersAndRigReference) {
  // The JSON value decides the kind of parameter: false makes a bool, 0.5 a float, 2 an integer,
  // and the string "trigger" a trigger.
  auto* anim = Read<Animator>("Animator", R"({"parameters": {"IsRunning": false, "Speed": 0.5, "Gear": 2,
                                                             "Jump": "trigger"},
                                              "rig": "Model", "rigWeight": 0.5})");
  ASSERT_NE(anim, nullptr);
  EXPECT_TRUE(anim->HasParameter("IsRunning"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.5f);
  EXPECT_EQ(anim->GetInteger("Gear"), 2);
  anim->SetTrigger("Jump");
  EXPECT_TRUE(anim->ConsumeTrigger("Jump"));
  EXPECT_EQ(anim->rigWeight, 0.5f);

  // The loader resolves references once the whole tree exists.
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].path, "Model");
  GameObject* model = engine.scene().CreateObject("Model", &object->transform());
  // The test plays the loader's part here: reading only recorded the path "Model", and the rig is
  // set when assign receives the object.
  EXPECT_TRUE(refs[0].assign(model));
  EXPECT_EQ(anim->rig(), &model->transform());
}

TEST_F(RenderContent, BadValuesAreReportedWithFileAndPathAndReplacedBySaneOnes) {
  struct Case {
    const char* type;
    const char* json;
    // Matched as a substring, so most rows leave out the file name and some stop at the path.
    // Indexes in paths count from 0: points[1] is the second point, the one with two numbers.
    const char* error;
  } cases[] = {
      {"Camera", R"({"fieldOfView": 200})", "Platforms/Test.json: $.components[0].fieldOfView: expected degrees"},
      {"Camera", R"({"near": 5, "far": 1})", "$.components[0].far: expected a distance beyond near"},
      {"Camera", R"({"near": -1})", "$.components[0].near: expected a number above 0"},
      {"MeshRenderer", R"({"mesh": "Teapot"})", "$.components[0].mesh: expected one of Cube, Sphere"},
      {"MeshRenderer", R"({"color": "blue"})", "$.components[0].color"},
      {"SpriteRenderer", R"({"size": [-1, 2]})", "$.components[0].size: expected a width and height"},
      {"LineRenderer", R"({"points": [[0, 0, 0], [1, 2]]})", "$.components[0].points[1]"},
      {"LineRenderer", R"({"width": -2})", "$.components[0].width: expected 0 or more"},
      {"ParticleEffect", R"({"lifetime": 0})", "$.components[0].lifetime: expected a number above 0"},
      {"ParticleEffect", R"({"emissionRate": -3})", "$.components[0].emissionRate"},
      {"Animator", R"({"parameters": {"IsRunning": "yes"}})", "$.components[0].parameters: \"IsRunning\": expected"},
      {"Animator", R"({"rigWeight": 3})", "$.components[0].rigWeight: expected a number from 0 to 1"},
  };
  for (const Case& c : cases) {
    // Without this reset the messages of earlier rows would remain and the count of exactly one
    // would fail from the second row on.
    errors = {};
    // Component is the base type, so the cast works for every row whatever its type string says.
    Component* comp = Read<Component>(c.type, c.json);
    ASSERT_NE(comp, nullptr) << c.json;  // the component is still made, with sane values
    ASSERT_EQ(errors.messages.size(), 1u) << c.json;
    EXPECT_NE(errors.messages[0].find(c.error), std::string::npos) << errors.messages[0];
  }
  // An out-of-range angle isn't clamped to the nearest limit: -5 gives 60.
  auto* cam = Read<Camera>("Camera", R"({"fieldOfView": -5})");
  EXPECT_EQ(cam->fieldOfView, 60);
}

TEST_F(RenderContent, QualityLevelsReadFromContent) {
  nlohmann::json j = nlohmann::json::parse(R"({"name": "Phone", "resolutionScale": 0.6, "shadows": false,
                                               "msaaSamples": -2})");
  // A quality level is read directly, without the registry, and no list for references is passed.
  FieldReader fields(j, "Config.json", "$.pipelineAssets[0]", errors);
  QualityLevel level;
  level.Read(fields);
  EXPECT_EQ(level.name, "Phone");
  EXPECT_EQ(level.resolutionScale, 0.6f);
  EXPECT_FALSE(level.shadows);
  // The negative count becomes 0 and is reported, while the other fields of the same snippet keep
  // the values they were given.
  EXPECT_EQ(level.msaaSamples, 0);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0], "Config.json: $.pipelineAssets[0].msaaSamples: expected 0 or more");
}

}  // namespace
}  // namespace gd
