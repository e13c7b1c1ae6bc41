// Shared fixture for the physics tests: boxes that write their trigger callbacks to one log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace gd::test {

using Calls = std::vector<std::string>;

// Logs "<self>+<other>" on enter and "<self>-<other>" on exit; reads `other`, so a dangling one shows under ASan.
struct Recorder : Component {
  Calls* log = nullptr;
  std::function<void(Collider*)> onEnter;
  std::function<void(Collider*)> onExit;
  void OnTriggerEnter(Collider* other) override {
    log->push_back(gameObject()->name() + "+" + other->gameObject()->name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider* other) override {
    log->push_back(gameObject()->name() + "-" + other->gameObject()->name());
    if (onExit) onExit(other);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  GameObject* Box(const std::string& name, Vector3 position, bool trigger, Vector3 size = {1, 1, 1}) {
    GameObject* go = engine.scene().CreateObject(name);
    go->transform().SetPosition(position);
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    go->AddComponent<Recorder>()->log = &log;
    return go;
  }
  static BoxCollider* ColliderOf(GameObject* go) { return go->GetComponent<BoxCollider>(); }
  static Recorder* RecorderOf(GameObject* go) { return go->GetComponent<Recorder>(); }
  // One frame of exactly one fixed step.
  void Step() { engine.Tick(0.02f); }
  Calls Take() {
    Calls out = std::move(log);
    log.clear();
    return out;
  }

  Engine engine;
  Calls log;
};

}  // namespace gd::test
