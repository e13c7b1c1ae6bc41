// Components, a temporary asset folder and helpers shared by the content tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"

namespace gd::test {

// One vector shared by all files that include this header. The hooks below only append, such as
// "Awake Root", so a test that checks the order must clear it first.
inline std::vector<std::string> g_events;

struct TestWheel : Component {
  float radius = 0.5f;
  void Awake() override { g_events.push_back("Awake " + gameObject()->name()); }
  void OnEnable() override { g_events.push_back("OnEnable " + gameObject()->name()); }
  void Start() override { g_events.push_back("Start " + gameObject()->name()); }
};

// Holds references of every kind, and notes at Awake what it could already see.
struct TestChassis : Component {
  int power = 0;
  std::string label;
  GameObject* target = nullptr;
  TestWheel* wheel = nullptr;
  std::vector<TestWheel*> wheels;
  // Copy of wheel taken during Awake: null here while wheel is set later means the reference was
  // bound only after Awake ran.
  TestWheel* wheelAtAwake = nullptr;
  void Awake() override {
    wheelAtAwake = wheel;
    g_events.push_back("Awake " + gameObject()->name());
  }
};

// The static's initializer runs on the first call only, so a fixture can call this before each
// test without registering a type twice.
inline void RegisterTestComponents() {
  static bool done = [] {
    ComponentRegistry& r = ComponentRegistry::Instance();
    r.Register<TestWheel>("TestWheel", [](TestWheel& w, FieldReader& f) { f.Read("radius", w.radius); });
    r.Register<TestChassis>("TestChassis", [](TestChassis& b, FieldReader& f) {
      f.Read("power", b.power);
      f.Read("label", b.label);
      f.ReadRef("target", b.target);
      f.ReadRef("wheel", b.wheel);
      f.ReadRefs("wheels", b.wheels);
    });
    return true;
  }();
  (void)done;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    // Process id plus counter keeps parallel runs and several folders in one test apart, for
    // example gd-content-4242-0 and gd-content-4242-1.
    _path = std::filesystem::temp_directory_path() /
            ("gd-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids get reused, so a folder left by a killed run is cleared first.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    // With an error code, a failed removal is not thrown out of the destructor, which would end
    // the process.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  const std::filesystem::path& path() const { return _path; }
  // Writes `text` to the file at `relative`, creating folders.
  std::filesystem::path Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = _path / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(_path / relative, std::ios::binary);
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path _path;
};

inline std::string Joined(const ContentErrors& errors) {
  std::string out;
  for (auto& m : errors.messages) out += m + "\n";
  return out;
}

}  // namespace gd::test
