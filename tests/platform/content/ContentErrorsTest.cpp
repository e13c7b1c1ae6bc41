// Malformed content: every problem names the file and the JSON path of the bad field, and nothing is built.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"

namespace gd::test {
namespace {

// Stand-alone record type for the record cases, with one required and one optional field.
struct SpeedRecord {
  float speed = 0;
  int lanes = 0;
};

// A missing speed is an error, while missing lanes keep their 0. Lanes that are present must still
// fit an int.
void ReadSpeed(SpeedRecord& r, FieldReader& f) {
  f.Require("speed", r.speed);
  f.Read("lanes", r.lanes);
}

enum class Kind { Template, Record, Scene };

// One broken set of files, the single load that must fail on it, and the messages that load must
// give.
struct BadContent {
  // Also becomes the test's name once everything but letters and digits is dropped, so labels must
  // still differ after that.
  const char* label;
  Kind kind;
  // Without root folder or extension: "Bad/Syntax" is read from Resources/Bad/Syntax.prefab.json.
  const char* load;  // the path given to the store
  // Pairs of a path inside the temporary folder and the text to write there; empty when the point
  // is that the file does not exist.
  std::vector<std::pair<std::string, std::string>> files;
  // These are parts of messages, matched without regard to order, and further messages are
  // allowed.
  std::vector<std::string> expected;  // every one must appear in the messages
};

// Positions count from 1: in the syntax case the third line has its stray brace after two spaces,
// the quoted key, a colon, a space and a bracket, which makes it column 16. A problem in a nested
// template is expected under both files, the inner one at the bad field and the outer one at the
// child that pulls it in. When templates contain each other, the message belongs to the file that
// closes the ring: loading A reaches B, and B's child leads back to A.
const std::vector<BadContent> kCases = {
    {"syntax error",
     Kind::Template,
     "Bad/Syntax",
     {{"Resources/Bad/Syntax.prefab.json", "{\n  \"name\": \"A\",\n  \"children\": [}\n}"}},
     {"Bad/Syntax.prefab.json: line 3, column 16: syntax error"}},
    {"root is not an object",
     Kind::Template,
     "Bad/Array",
     {{"Resources/Bad/Array.prefab.json", "[1, 2]"}},
     {"Bad/Array.prefab.json: $: expected an object"}},
    {"wrong field type",
     Kind::Template,
     "Bad/WrongType",
     {{"Resources/Bad/WrongType.prefab.json", R"({"components": [{"type": "TestWheel", "radius": "big"}]})"}},
     {"Bad/WrongType.prefab.json: $.components[0].radius: expected a number"}},
    {"unknown component type",
     Kind::Template,
     "Bad/Unknown",
     {{"Resources/Bad/Unknown.prefab.json", R"({"children": [{"name": "C", "components": [{"type": "Rocket"}]}]})"}},
     {"Bad/Unknown.prefab.json: $.children[0].components[0].type: unknown component type \"Rocket\""}},
    {"component without a type",
     Kind::Template,
     "Bad/NoType",
     {{"Resources/Bad/NoType.prefab.json", R"({"components": [{"radius": 1}]})"}},
     {"Bad/NoType.prefab.json: $.components[0].type: is missing"}},
    {"reference path that leads nowhere",
     Kind::Template,
     "Bad/Ref",
     {{"Resources/Bad/Ref.prefab.json",
       R"({"components": [{"type": "TestChassis", "wheel": "Body/Nope"}], "children": [{"name": "Body"}]})"}},
     {"Bad/Ref.prefab.json: $.components[0].wheel: no object at path \"Body/Nope\""}},
    {"reference to an object without the component",
     Kind::Template,
     "Bad/RefType",
     {{"Resources/Bad/RefType.prefab.json",
       R"({"components": [{"type": "TestChassis", "wheels": ["Body", "Body/W"]}],
           "children": [{"name": "Body", "children": [{"name": "W", "components": [{"type": "TestWheel"}]}]}]})"}},
     {"Bad/RefType.prefab.json: $.components[0].wheels[0]: the object at \"Body\" has no"}},
    {"reference that is not a path",
     Kind::Template,
     "Bad/RefNumber",
     {{"Resources/Bad/RefNumber.prefab.json", R"({"components": [{"type": "TestChassis", "target": 5}]})"}},
     {"Bad/RefNumber.prefab.json: $.components[0].target: expected an object path"}},
    {"misspelt key",
     Kind::Template,
     "Bad/Key",
     {{"Resources/Bad/Key.prefab.json", R"({"childs": []})"}},
     {"Bad/Key.prefab.json: $.childs: unknown key"}},
    {"short vector",
     Kind::Template,
     "Bad/Vector",
     {{"Resources/Bad/Vector.prefab.json", R"({"children": [{"transform": {"position": [1, 2]}}]})"}},
     {"Bad/Vector.prefab.json: $.children[0].transform.position: expected [x, y, z]"}},
    {"children not a list",
     Kind::Template,
     "Bad/Children",
     {{"Resources/Bad/Children.prefab.json", R"({"children": {"name": "A"}})"}},
     {"Bad/Children.prefab.json: $.children: expected an array"}},
    {"name with a slash",
     Kind::Template,
     "Bad/Name",
     {{"Resources/Bad/Name.prefab.json", R"({"name": "A/B"})"}},
     {"Bad/Name.prefab.json: $.name: must not contain '/'"}},
    {"nested template that does not exist",
     Kind::Template,
     "Bad/Nested",
     {{"Resources/Bad/Nested.prefab.json", R"({"children": [{"name": "X"}, {"template": "Gates/Missing"}]})"}},
     {"Gates/Missing.prefab.json: does not exist", "Bad/Nested.prefab.json: $.children[1].template"}},
    {"bad field inside a nested template",
     Kind::Template,
     "Bad/Outer",
     {{"Resources/Bad/Outer.prefab.json", R"({"children": [{"template": "Bad/Inner"}]})"},
      {"Resources/Bad/Inner.prefab.json", R"({"components": [{"type": "TestWheel", "radius": []}]})"}},
     {"Bad/Inner.prefab.json: $.components[0].radius: expected a number", "Bad/Outer.prefab.json: $.children[0]"}},
    {"templates that contain each other",
     Kind::Template,
     "Loop/A",
     {{"Resources/Loop/A.prefab.json", R"({"children": [{"template": "Loop/B"}]})"},
      {"Resources/Loop/B.prefab.json", R"({"children": [{"template": "Loop/A"}]})"}},
     {"Loop/B.prefab.json: $.children[0].template: template \"Loop/A\" contains itself: "
      "Loop/A.prefab.json -> Loop/B.prefab.json -> Loop/A.prefab.json"}},
    {"override of an object the nested template lacks",
     Kind::Template,
     "Bad/Override",
     {{"Resources/Bad/Override.prefab.json",
       R"({"children": [{"template": "Bad/Plain", "overrides": [{"path": "Ghost", "type": "TestWheel"}]}]})"},
      {"Resources/Bad/Plain.prefab.json", R"({"components": [{"type": "TestWheel"}]})"}},
     {"Bad/Override.prefab.json: $.children[0].overrides[0].path: no object at path \"Ghost\""}},
    {"override of a component the object lacks",
     Kind::Template,
     "Bad/Override2",
     {{"Resources/Bad/Override2.prefab.json",
       R"({"children": [{"template": "Bad/Plain2", "overrides": [{"path": ".", "type": "TestChassis"}]}]})"},
      {"Resources/Bad/Plain2.prefab.json", R"({"components": [{"type": "TestWheel"}]})"}},
     {"Bad/Override2.prefab.json: $.children[0].overrides[0].type: the object at \".\" has no TestChassis"}},
    {"record without a required field",
     Kind::Record,
     "Data/Speed",
     {{"Resources/Data/Speed.json", R"({"lanes": 3})"}},
     {"Data/Speed.json: $.speed: is missing"}},
    {"record field out of range",
     Kind::Record,
     "Data/Lanes",
     {{"Resources/Data/Lanes.json", R"({"speed": 1, "lanes": 3000000000})"}},
     {"Data/Lanes.json: $.lanes: integer out of the 32-bit range"}},
    {"record that is not an object",
     Kind::Record,
     "Data/List",
     {{"Resources/Data/List.json", "[]"}},
     {"Data/List.json: $: expected a JSON object"}},
    {"missing record", Kind::Record, "Data/Nothing", {}, {"Data/Nothing.json: does not exist"}},
    {"scene reference to no root",
     Kind::Scene,
     "Main",
     {{"Scenes/Main.scene.json", R"({"objects": [{"name": "Hud", "components": [{"type": "TestChassis",
         "target": "Ghost/Car"}]}]})"}},
     {"Scenes/Main.scene.json: $.objects[0].components[0].target: no object at path \"Ghost/Car\" in the scene"}},
    {"scene without objects",
     Kind::Scene,
     "Empty",
     {{"Scenes/Empty.scene.json", R"({"roots": []})"}},
     {"Empty.scene.json: $.roots: unknown key", "Empty.scene.json: $.objects: is missing"}},
};

// Each case gets its own engine, folder and resource store, so nothing loaded by one case can
// answer for another.
class ContentErrorsTest : public ::testing::TestWithParam<BadContent> {
 protected:
  void SetUp() override {
    // Without this the test component types would be reported as unknown, and cases about their
    // fields would fail with the wrong message.
    RegisterTestComponents();
    Log::Clear();
  }
  Engine engine;
  TempFolder folder;
  // Declared after the folder because it is built from the folder's path, and it is destroyed
  // before the folder for the same reason of order.
  Resources resources{folder.path()};
};

TEST_P(ContentErrorsTest, NamesTheFileAndFieldAndBuildsNothing) {
  const BadContent& c = GetParam();
  // The whole set is written before loading, since a template may pull in another file of the same
  // case.
  for (auto& [path, text] : c.files) folder.Write(path, text);
  ContentErrors errors;
  bool loaded = false;
  // The three loaders return different pointer types, so only whether each gave a result is kept.
  switch (c.kind) {
    case Kind::Template:
      loaded = resources.LoadTemplate(c.load, &errors) != nullptr;
      break;
    case Kind::Record:
      loaded = resources.LoadRecord<SpeedRecord>(c.load, ReadSpeed, &errors) != nullptr;
      break;
    case Kind::Scene:
      loaded = resources.LoadScene(c.load, &errors) != nullptr;
      break;
  }
  EXPECT_FALSE(loaded);
  std::string all = Joined(errors);
  for (const std::string& want : c.expected) EXPECT_NE(all.find(want), std::string::npos) << all;
  // The messages start with the full path of the file, so they can be opened from the log.
  ASSERT_FALSE(errors.empty());
  // Searching backwards from index 0 can match only at the very start, so this is a starts-with
  // test; a path found later in the message gives npos and fails.
  EXPECT_EQ(errors.messages.front().rfind(folder.path().string(), 0), 0u) << all;
  // Holds for faults found deep in a tree too: objects read before the bad field must not be left
  // behind in the scene.
  EXPECT_EQ(engine.scene().ObjectCount(), 0u);
  EXPECT_EQ(Log::Count(LogLevel::Error), 0u) << "errors go to the list when one is given";
  // A failure is not cached: asking again reads the file again and reports the same problems.
  ContentErrors again;
  // A remembered failure would return null with an empty list. Comparing the full lists afterwards
  // also requires the same messages in the same order.
  switch (c.kind) {
    case Kind::Template:
      resources.LoadTemplate(c.load, &again);
      break;
    case Kind::Record:
      resources.LoadRecord<SpeedRecord>(c.load, ReadSpeed, &again);
      break;
    case Kind::Scene:
      resources.LoadScene(c.load, &again);
      break;
  }
  EXPECT_EQ(again.messages, errors.messages);
}

INSTANTIATE_TEST_SUITE_P(Malformed, ContentErrorsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadContent>& info) {
                           // Test names may not contain spaces or punctuation, so "syntax error"
                           // becomes "syntaxerror".
                           std::string name;
                           // The cast below matters because isalnum is undefined for negative
                           // values, which a plain char can hold.
                           for (const char* p = info.param.label; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// The file has two independent faults, an unknown type and a wrong field type, to show that
// loading goes on after the first and logs each one separately.
TEST(ContentErrorsLog, WithoutAListEveryProblemIsLoggedAsAnError) {
  RegisterTestComponents();
  Engine engine;
  TempFolder folder;
  folder.Write("Resources/Bad.prefab.json", R"({"components": [{"type": "Rocket"}, {"type": "TestWheel",
      "radius": true}]})");
  Resources resources(folder.path());
  // Cleared after the setup, so the counts below cover only the load itself.
  Log::Clear();
  EXPECT_EQ(resources.LoadTemplate("Bad"), nullptr);
  EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
  EXPECT_TRUE(Log::Contains("Bad.prefab.json: $.components[0].type: unknown component type"));
  EXPECT_TRUE(Log::Contains("Bad.prefab.json: $.components[1].radius: expected a number"));
}

}  // namespace
}  // namespace gd::test
