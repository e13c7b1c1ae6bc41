#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace gd {
namespace {

std::vector<std::string> g_calls;

struct Probe : Component {
  std::string id;
  explicit Probe(std::string i = "p") : id(std::move(i)) {}
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

TEST(SceneLifecycle, AwakeEnableStartUpdateOrder) {
  g_calls.clear();
  Engine e;
  GameObject* go = e.scene().CreateObject("A");
  go->AddComponent<Probe>("a");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  e.Tick(0.016f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

}  // namespace
}  // namespace gd
