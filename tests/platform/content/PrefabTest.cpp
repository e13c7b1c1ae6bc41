/*
 * Parses JSON templates and scenes, builds live objects from them, and checks the tree, poses,
 * field values, references and lifecycle order that result. Most tests send text through
 * ParseOrFail to get a Prefab, then Instantiate copies it into the engine's scene, where the test
 * components log their calls to g_events. The fixture empties that log before each test, and a
 * test that checks a later step clears it again first. Whole scenes go through SceneAsset::Parse
 * and LoadSceneInto instead, and nested templates are loaded by path through Resources.
 */
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "platform/scene/Prefab.h"
#include "platform/storage/JsonFile.h"

namespace gd::test {
namespace {

using nlohmann::json;
using Events = std::vector<std::string>;

// Several tests share this tree and depend on its details: Spare is inactive and its wheel
// disabled with no radius given, Body has no components, and Back sits beside Body so that its
// paths show where a lookup begins.
const char* kCar = R"({
  "name": "Car",
  "tag": "Player",
  "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
  "components": [
    {"type": "TestChassis", "power": 7, "label": "car", "target": "Body/Wheel", "wheel": "Body/Wheel",
     "wheels": ["Body/Wheel", "Body/Spare"]}
  ],
  "children": [
    {"name": "Body", "children": [
      {"name": "Wheel", "transform": {"position": [0.5, 0, 0]}, "components": [{"type": "TestWheel", "radius": 0.75}]},
      {"name": "Spare", "active": false, "components": [{"type": "TestWheel", "enabled": false}]}
    ]},
    {"name": "Back", "components": [{"type": "TestChassis", "target": ".", "wheel": "./Body/Wheel"}]}
  ]
})";

// The checks here do not stop the test, because gtest's ASSERT macros need a function returning
// void. Callers therefore assert on the returned pointer before using it. The file argument
// matters when the text has no name, since the root is then named after it.
std::shared_ptr<const Prefab> ParseOrFail(const char* text, const std::string& file = "Cars/Car.prefab.json") {
  json doc;
  std::string error;
  EXPECT_TRUE(ParseJson(text, doc, error)) << error;
  ContentErrors errors;
  auto prefab = Prefab::Parse(doc, file, errors);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
  return prefab;
}

class PrefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The type names are registered before a test parses or builds a template that mentions them.
    RegisterTestComponents();
    g_events.clear();
    Log::Clear();
  }
  // Each test gets a new engine and so begins with an empty scene. It must stay declared above
  // scene, which is a reference taken from it during construction.
  Engine engine;
  Scene& scene = engine.scene();
};

TEST_F(PrefabTest, InstantiateBuildsTheTreeWithPoseTagsAndFields) {
  auto prefab = ParseOrFail(kCar);
  ASSERT_TRUE(prefab);
  GameObject* car = Instantiate(prefab);
  ASSERT_TRUE(car);
  EXPECT_EQ(car->name(), "Car");
  EXPECT_EQ(car->tag(), "Player");
  EXPECT_EQ(car->transform().localPosition(), Vector3(1, 2, 3));
  // The tolerance leaves room for rounding when the rotation is converted to and from degrees;
  // position and scale are compared directly.
  EXPECT_NEAR(car->transform().localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(car->transform().localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(car->GetComponent<TestChassis>()->power, 7);
  EXPECT_EQ(car->GetComponent<TestChassis>()->label, "car");

  Transform* wheel = car->transform().Find("Body/Wheel");
  ASSERT_TRUE(wheel);
  EXPECT_FLOAT_EQ(wheel->gameObject()->GetComponent<TestWheel>()->radius, 0.75f);
  EXPECT_EQ(wheel->localPosition(), Vector3(0.5f, 0, 0));
  GameObject* spare = car->transform().Find("Body/Spare")->gameObject();
  EXPECT_FALSE(spare->activeSelf());
  EXPECT_FALSE(spare->GetComponent<TestWheel>()->enabled());
  EXPECT_FLOAT_EQ(spare->GetComponent<TestWheel>()->radius, 0.5f);  // absent field keeps the default
  EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(PrefabTest, ReferencesPointInsideEachCopyAndCopiesAreIndependent) {
  auto prefab = ParseOrFail(kCar);
  ASSERT_TRUE(prefab);
  GameObject* a = Instantiate(prefab);
  GameObject* b = Instantiate(prefab);
  // Both copies exist before either is checked, so a second Instantiate that redirected the first
  // copy's pointers would show up here.
  for (GameObject* car : {a, b}) {
    auto* body = car->GetComponent<TestChassis>();
    GameObject* wheel = car->transform().Find("Body/Wheel")->gameObject();
    GameObject* spare = car->transform().Find("Body/Spare")->gameObject();
    EXPECT_EQ(body->target, wheel);
    EXPECT_EQ(body->wheel, wheel->GetComponent<TestWheel>());
    ASSERT_EQ(body->wheels.size(), 2u);
    EXPECT_EQ(body->wheels[0], wheel->GetComponent<TestWheel>());
    EXPECT_EQ(body->wheels[1], spare->GetComponent<TestWheel>());  // inactive objects can be referenced
    auto* back = car->transform().Find("Back")->gameObject()->GetComponent<TestChassis>();
    EXPECT_EQ(back->target, car);  // "." is the root
    // Paths start at the template's root even for a component further down: "./Body/Wheel" on Back
    // gives the same wheel as "Body/Wheel" on Car, although Back has no child called Body.
    EXPECT_EQ(back->wheel, body->wheel);
  }
  EXPECT_NE(a->GetComponent<TestChassis>()->wheel, b->GetComponent<TestChassis>()->wheel);
  // Writing 9 through one copy must leave the other at 0.75, which would fail if the copies shared
  // a component.
  a->GetComponent<TestChassis>()->wheel->radius = 9;
  EXPECT_FLOAT_EQ(b->GetComponent<TestChassis>()->wheel->radius, 0.75f);
}

TEST_F(PrefabTest, TreeIsWholeBeforeAwakeAndStartWaitsForTheNextFrame) {
  auto prefab = ParseOrFail(kCar);
  ASSERT_TRUE(prefab);
  GameObject* car = Instantiate(prefab);
  // Awake already sees resolved references; the inactive Spare gets nothing.
  EXPECT_NE(car->GetComponent<TestChassis>()->wheelAtAwake, nullptr);
  // Parents come before children and siblings follow file order: Car, then Wheel under Body, then
  // Back. Awake and OnEnable run together for one object before the next is reached. Car and Back
  // log no OnEnable because TestChassis does not override it.
  EXPECT_EQ(g_events, (Events{"Awake Car", "Awake Wheel", "OnEnable Wheel", "Awake Back"}));
  g_events.clear();
  // The log was cleared after Instantiate, so this entry can only come from the tick. Only
  // TestWheel logs Start, and Spare's wheel is inactive, which leaves one line.
  engine.Tick(0.02f);
  EXPECT_EQ(g_events, (Events{"Start Wheel"}));
}

TEST_F(PrefabTest, ParentKeepsTheTemplatePoseLocalAndAnInactiveParentDefersActivation) {
  auto prefab = ParseOrFail(R"({"name": "P", "transform": {"position": [1, 0, 0]},
                                "components": [{"type": "TestWheel"}]})");
  ASSERT_TRUE(prefab);
  GameObject* holder = scene.CreateObject("Holder");
  holder->transform().SetPosition({10, 0, 0});
  holder->SetActive(false);
  GameObject* p = Instantiate(prefab, &holder->transform());
  EXPECT_EQ(p->transform().parent(), &holder->transform());
  // The template's position is taken as local to the parent: 10 from Holder plus 1 from the
  // template gives 11.
  EXPECT_EQ(p->transform().position(), Vector3(11, 0, 0));
  // An object built under an inactive parent gets neither Awake nor OnEnable until the parent is
  // activated.
  EXPECT_TRUE(g_events.empty());
  holder->SetActive(true);
  EXPECT_EQ(g_events, (Events{"Awake P", "OnEnable P"}));

  // This overload takes a world pose that replaces the template's own. Holder stands at x = 10 and
  // the template says x = 1, yet the object ends up at x = 0.
  GameObject* placed = Instantiate(*prefab, {0, 0, 5}, Quaternion::Euler(0, 180, 0), &holder->transform());
  EXPECT_EQ(placed->transform().position(), Vector3(0, 0, 5));
  EXPECT_NEAR(placed->transform().eulerAngles().y, 180.0f, 1e-3f);
}

TEST_F(PrefabTest, EmptyTemplateIsRefusedWithAnError) {
  // A null pointer is passed on purpose: the call must return null and log an error instead of
  // dereferencing it.
  EXPECT_EQ(Instantiate(std::shared_ptr<const Prefab>()), nullptr);
  EXPECT_TRUE(Log::Contains("Instantiate: the template is empty"));
}

TEST_F(PrefabTest, RootComponentFieldsLetsACatalogueReadAKindWithoutBuilding) {
  auto prefab = ParseOrFail(kCar);
  ASSERT_TRUE(prefab);
  // The lookup is by component type on the root alone and gives back the raw JSON, so the power of
  // 7 can be read with no object created.
  const json* body = prefab->RootComponentFields("TestChassis");
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["power"], 7);
  EXPECT_EQ(prefab->RootComponentFields("TestWheel"), nullptr);  // only on a child
  EXPECT_EQ(scene.ObjectCount(), 0u);                            // parsing left nothing in the scene
}

TEST_F(PrefabTest, RootNameDefaultsToTheFileName) {
  // With no "name" in the text, the folder and the whole ".prefab.json" ending are dropped from
  // the file name, leaving PartGate.
  auto prefab = ParseOrFail(R"({"components": []})", "Gates/PartGate.prefab.json");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->name(), "PartGate");
}

TEST_F(PrefabTest, SceneFileLoadsRootsInOrderWithReferencesAcrossRoots) {
  json doc;
  std::string error;
  // Hud is listed first but points into Garage, so its references cannot be resolved until the
  // later root exists. Paths in a scene begin with a root's name, as in "Garage/Car", whereas
  // those in a template begin below its root.
  ASSERT_TRUE(ParseJson(R"({"objects": [
      {"name": "Hud", "components": [{"type": "TestChassis", "target": "Garage/Car", "wheel": "Garage/Car/Wheel"}]},
      {"name": "Garage", "children": [{"name": "Car", "children": [
        {"name": "Wheel", "components": [{"type": "TestWheel"}]}]}]}
    ]})",
                        doc, error));
  ContentErrors errors;
  auto asset = SceneAsset::Parse(doc, "Scenes/Main.scene.json", errors);
  ASSERT_TRUE(asset) << Joined(errors);
  EXPECT_EQ(scene.ObjectCount(), 0u);
  EXPECT_TRUE(g_events.empty());  // checking the file ran no lifecycle call

  std::vector<GameObject*> roots = LoadSceneInto(*asset, scene);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name(), "Hud");
  auto* hud = roots[0]->GetComponent<TestChassis>();
  EXPECT_EQ(hud->target, roots[1]->transform().Find("Car")->gameObject());
  // Equal pointers, with the wheel not null, show that references across roots were in place
  // before the first root's Awake.
  EXPECT_EQ(hud->wheelAtAwake, hud->wheel);
  ASSERT_TRUE(hud->wheel);
  EXPECT_EQ(scene.Find("Garage/Car/Wheel"), hud->wheel->gameObject());
}

// [SECTION] nested templates, loaded through the resource store

class NestedTemplateTest : public PrefabTest {
 protected:
  TempFolder folder;
  // This must stay below folder: it is built from the folder's path, and members are destroyed in
  // reverse order, so it goes before the files are removed.
  Resources resources{folder.path()};
};

TEST_F(NestedTemplateTest, InstanceLaysItsValuesAndOverridesOverTheNestedTree) {
  folder.Write("Resources/Parts/Wheel.prefab.json", R"({"name": "Wheel", "transform": {"position": [0, 0, 1]},
      "components": [{"type": "TestWheel", "radius": 0.3}],
      "children": [{"name": "Hub", "components": [{"type": "TestChassis", "target": "."}]}]})");
  // Front takes the nested template as it is, while Rear changes its pose, one field and its
  // children. Comparing the two shows which values come from the nested file and which from the
  // instance.
  folder.Write("Resources/Cars/Kart.prefab.json", R"({"name": "Kart",
      "components": [{"type": "TestChassis", "wheels": ["Front", "Rear"], "target": "Rear/Hub"}],
      "children": [
        {"template": "Parts/Wheel", "name": "Front"},
        {"template": "Parts/Wheel", "name": "Rear", "transform": {"position": [0, 0, -1]},
         "overrides": [{"path": ".", "type": "TestWheel", "radius": 0.6}],
         "children": [{"name": "Mud", "components": [{"type": "TestWheel"}]}]}
      ]})");
  ContentErrors errors;
  auto kart = resources.LoadTemplate("Cars/Kart", &errors);
  ASSERT_TRUE(kart) << Joined(errors);
  GameObject* go = Instantiate(kart);
  GameObject* front = go->transform().Find("Front")->gameObject();
  GameObject* rear = go->transform().Find("Rear")->gameObject();
  EXPECT_EQ(front->transform().localPosition(), Vector3(0, 0, 1));
  // The instance's position replaces the nested one; adding -1 to the nested 1 would give 0.
  EXPECT_EQ(rear->transform().localPosition(), Vector3(0, 0, -1));
  EXPECT_FLOAT_EQ(front->GetComponent<TestWheel>()->radius, 0.3f);
  // The override's "." means the root of the nested copy, not Kart, and it affects Rear alone:
  // Front keeps 0.3.
  EXPECT_FLOAT_EQ(rear->GetComponent<TestWheel>()->radius, 0.6f);
  // Children given on the instance are added to the nested ones, so Mud appears and Hub is still
  // found below.
  EXPECT_TRUE(rear->transform().Find("Mud"));
  // The nested template's own "." is its own root; the outer paths reach into the nested copies.
  EXPECT_EQ(rear->transform().Find("Hub")->gameObject()->GetComponent<TestChassis>()->target, rear);
  auto* body = go->GetComponent<TestChassis>();
  EXPECT_EQ(body->target, rear->transform().Find("Hub")->gameObject());
  ASSERT_EQ(body->wheels.size(), 2u);
  EXPECT_EQ(body->wheels[0], front->GetComponent<TestWheel>());
  EXPECT_EQ(body->wheels[1], rear->GetComponent<TestWheel>());
  // The nested template was loaded once and is shared through the cache.
  EXPECT_EQ(resources.LoadTemplate("Parts/Wheel"), resources.LoadTemplate("Parts/Wheel.prefab.json"));
}

}  // namespace
}  // namespace gd::test
