/*
 * Builds physics components from JSON text through the ComponentRegistry and checks the fields
 * they end up with. Load wraps the text in a FieldReader and returns the new component together
 * with the errors met on the way. Good content must give no error, while a bad value must give
 * exactly one and still leave a usable component.
 */
#include <nlohmann/json.hpp>

#include "PhysicsTestSupport.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd::test {
namespace {

using PhysicsContent = PhysicsTest;

struct Loaded {
  Component* component;
  ContentErrors errors;
};

Loaded Load(GameObject* go, const char* type, const char* fields) {
  Loaded out;
  nlohmann::json json = nlohmann::json::parse(fields);
  // No file is read: the file name and path only serve as the start of error messages. The reader
  // reports into out.errors, so out has to exist first.
  FieldReader reader(json, "Gates/Gate.json", "objects[0].components[0]", out.errors);
  out.component = ComponentRegistry::Instance().Add(*go, type, reader);
  return out;
}

TEST_F(PhysicsContent, BoxColliderFields) {
  GameObject* go = engine.scene().CreateObject("Gate");
  // The values differ from the defaults checked below, such as size (1, 1, 1), so an ignored field
  // shows. Unequal axes reveal a swapped one.
  Loaded l =
      Load(go, "BoxCollider", R"({"center": [0, 1, 2], "size": [3, 4, 5], "isTrigger": true, "enabled": false})");
  ASSERT_TRUE(l.errors.empty()) << l.errors.messages[0];
  auto* c = dynamic_cast<BoxCollider*>(l.component);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->center(), Vector3(0, 1, 2));
  EXPECT_EQ(c->size(), Vector3(3, 4, 5));
  EXPECT_TRUE(c->isTrigger());
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(engine.physics().ColliderCount(), 0u) << "a disabled collider does not take part";
}

TEST_F(PhysicsContent, RigidbodyFields) {
  GameObject* go = engine.scene().CreateObject("Grain");
  Loaded l = Load(go, "Rigidbody", R"({"velocity": [1, 0, 0], "mass": 2.5, "useGravity": false, "isKinematic": true})");
  ASSERT_TRUE(l.errors.empty()) << l.errors.messages[0];
  auto* b = dynamic_cast<Rigidbody*>(l.component);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->velocity, Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(b->mass, 2.5f);
  EXPECT_FALSE(b->useGravity);
  EXPECT_TRUE(b->isKinematic);
}

// A bad value names the file and field, and the component keeps its default for it.
TEST_F(PhysicsContent, BadValuesAreReportedWithFileAndField) {
  struct Case {
    const char* type;
    const char* fields;
    const char* message;
  };
  // Rows without message text after the field path pin only the place, leaving the wording free.
  for (Case c : {Case{"BoxCollider", R"({"size": [1, -2, 1]})",
                      "Gates/Gate.json: objects[0].components[0].size: must not be negative"},
                 Case{"BoxCollider", R"({"isTrigger": "yes"})", "objects[0].components[0].isTrigger"},
                 Case{"Rigidbody", R"({"mass": 0})", "Gates/Gate.json: objects[0].components[0].mass: must be above 0"},
                 Case{"Rigidbody", R"({"velocity": [1, 2]})", "objects[0].components[0].velocity"}}) {
    SCOPED_TRACE(c.fields);
    GameObject* go = engine.scene().CreateObject("Gate");
    Loaded l = Load(go, c.type, c.fields);
    ASSERT_EQ(l.errors.messages.size(), 1u);
    EXPECT_NE(l.errors.messages[0].find(c.message), std::string::npos) << l.errors.messages[0];
    ASSERT_NE(l.component, nullptr);
    // Every box row checks both fields, so a bad size must also leave isTrigger alone.
    if (auto* box = dynamic_cast<BoxCollider*>(l.component)) {
      EXPECT_EQ(box->size(), Vector3(1, 1, 1));
      EXPECT_FALSE(box->isTrigger());
    } else {
      // The rows name only two types, so what is not a box is a body; a third type needs its own
      // branch.
      auto* body = dynamic_cast<Rigidbody*>(l.component);
      EXPECT_FLOAT_EQ(body->mass, 1);
      EXPECT_EQ(body->velocity, Vector3::Zero());
    }
  }
}

}  // namespace
}  // namespace gd::test
