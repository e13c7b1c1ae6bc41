// The two content commands of the program: --check-content on a broken copy of the content, and --dump-level.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/RunGeardash.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The shipped content in the source tree. Tests only read it; changes go into the copies
// BrokenCopy makes.
const fs::path kAssets = fs::path(GD_SOURCE_DIR) / "assets";

// A missing or malformed file makes parse throw, which gtest reports as a failure of the running
// test.
json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// program is run on it.
void WriteJson(const fs::path& file, const json& doc) { std::ofstream(file) << doc.dump(1); }

// A fresh copy of the shipped content with one change made by `breakIt`.
fs::path BrokenCopy(const std::string& name, const std::function<void(const fs::path& resources)>& breakIt) {
  fs::path dir = fs::path(::testing::TempDir()) / ("gd_content_" + name);
  // Clears what an aborted run may have left: fs::copy without an overwrite option fails on files
  // that already exist.
  fs::remove_all(dir);
  fs::copy(kAssets, dir, fs::copy_options::recursive);
  breakIt(dir / "Resources");
  return dir;
}

// The baseline for the broken cases below: they start from this same content, so their one change
// is to blame only while this test passes.
TEST(CheckContent, ShippedContentIsClean) {
  std::string out;
  EXPECT_EQ(RunGeardash("--check-content", &out), 0) << out;
  EXPECT_NE(out.find("is usable"), std::string::npos) << out;
}

// Each broken record is named with its file and the field at fault, and the check exits 1.
TEST(CheckContent, BrokenRecordIsNamedWithFileAndField) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> breakIt;
    // Two substrings that must stand together on one line of the output; `file` may be just a part
    // of a name or a folder.
    std::string file, field;
  };
  // Relative to the Resources folder that breakIt receives. The lambdas capture it by reference,
  // so it has to outlive `cases`.
  const fs::path level3 = "Data/LevelGenerationData/Level_03.json";
  // Most cases edit one JSON value; the others delete a file or write raw text. 1e999 has to be
  // raw text because no double holds it, and it fails in the parser, so a line and column are
  // expected instead of a field path. Big.json is valid JSON padded with 2097152 spaces, twice the
  // limit, so only its size can be refused.
  const Case cases[] = {
      {"unknown_car",
       [&](const fs::path& r) {
         // Only the id changes; the tier stays as authored, and the message is expected to speak
         // of that tier.
         json d = ReadJson(r / level3);
         d["opponentCar"]["carID"] = 42;
         WriteJson(r / level3, d);
       },
       "Level_03.json", "$.opponentCar: no car model of tier"},
      {"one_rectangle_arg",
       [&](const fs::path& r) {
         // The whole section is replaced, not just its pattern: the nested pairs build an object
         // with these two keys and nothing else.
         json d = ReadJson(r / level3);
         d["levelSections"][0] = {{"patternType", "RECTANGLE"}, {"patternArgs", {4}}};
         WriteJson(r / level3, d);
       },
       "Level_03.json", "$.levelSections[0].patternArgs"},
      {"bad_cell",
       [&](const fs::path& r) {
         json d = ReadJson(r / level3);
         // Indices in the reported path count from 0, so this is the first gate of the second
         // section.
         d["levelSections"][1]["gateDatas"][0]["positionInSection"] = 9;
         WriteJson(r / level3, d);
       },
       "Level_03.json", "$.levelSections[1].gateDatas[0].positionInSection"},
      {"missing_logo",
       [&](const fs::path& r) {
         // The logo is removed from Config.json, but the error is expected on a level record that
         // uses the brand. Any level may be the one, hence the bare "Level_" prefix.
         json d = ReadJson(r / "Config.json");
         json kept = json::array();
         for (const json& e : d["BrandImagesList"])
           if (e["Brand"] != "BMW") kept.push_back(e);
         d["BrandImagesList"] = kept;
         WriteJson(r / "Config.json", d);
       },
       "Level_", ".brand: no logo for BMW"},
      // Limits: accepted once, these hung the generator or filled memory.
      {"endless_level",
       [&](const fs::path& r) {
         json d = ReadJson(r / level3);
         // The records spell this key "lenght"; a corrected spelling here would add an unrelated
         // key and leave the real length as it was.
         d["lenght"] = 100000;
         WriteJson(r / level3, d);
       },
       "Level_03.json", "$.lenght: must be from 0 to 500 platforms"},
      {"huge_leaderboard",
       [&](const fs::path& r) {
         json d = ReadJson(r / "Config.json");
         d["leaderboardEntryCount"] = 2147483647;
         WriteJson(r / "Config.json", d);
       },
       "Config.json", "$.leaderboardEntryCount: must be from 0 to 100 rows"},
      // Tuning numbers that feed arithmetic: accepted once, the game overflowed on them or played nothing.
      {"huge_effect",
       [&](const fs::path& r) {
         json d = ReadJson(r / "Config.json");
         // Also checks that the message quotes the value found, printed as 1e+09.
         d["weightEffectPercentage"] = 1e9;
         WriteJson(r / "Config.json", d);
       },
       "Config.json", "$.weightEffectPercentage: must be from -100 to 100, found 1e+09"},
      {"int_min_effect",
       [&](const fs::path& r) {
         json d = ReadJson(r / "Config.json");
         // The smallest 32-bit int, whose negation does not fit in an int.
         d["engineEffectPercentage"] = -2147483648;
         WriteJson(r / "Config.json", d);
       },
       "Config.json", "$.engineEffectPercentage: must be from -100 to 100"},
      {"negative_speed",
       [&](const fs::path& r) {
         json d = ReadJson(r / "Config.json");
         d["characterForwardSpeed"] = -8;
         WriteJson(r / "Config.json", d);
       },
       "Config.json", "$.characterForwardSpeed: must be from 0 to 1000"},
      {"huge_part",
       [&](const fs::path& r) {
         json d = ReadJson(r / level3);
         // Above the largest 32-bit int (2147483647) as well as above the allowed 1e+06.
         d["playerCarStartValues"]["enginePower"] = 3e9;
         WriteJson(r / level3, d);
       },
       "Level_03.json", "enginePower: must be from -1e+06 to 1e+06"},
      {"number_out_of_range", [&](const fs::path& r) { std::ofstream(r / level3) << R"({"index": 3, "lenght": 1e999})"; },
       "Level_03.json", "line 1, column"},
      {"file_too_large",
       [&](const fs::path& r) { std::ofstream(r / "Big.json") << "[" << std::string(2 << 20, ' ') << "]"; },
       "Big.json", "larger than 1048576 bytes"},
      // Found by fuzz_content: the message named the folder without the content folder's path.
      {"no_car_catalogue", [](const fs::path& r) { fs::remove(r / "Data/CarDatas/RaceCars.json"); },
       "Resources/Data/CarDatas/", "templates: the catalogue needs at least one car catalogue record"},
      {"no_finish_template", [](const fs::path& r) { fs::remove(r / "Platforms/FinishLine.prefab.json"); }, "Platforms",
       "no template for the platform type FINISH"},
      {"no_first_level", [&](const fs::path& r) { fs::remove(r / "Data/LevelGenerationData/Level_00.json"); },
       "LevelGenerationData", "index: no level record with index 0"},
  };
  for (const Case& c : cases) {
    fs::path dir = BrokenCopy(c.name, c.breakIt);
    std::string out;
    // 1 stands for content at fault; a command line the program cannot use gives 2, as in
    // DumpLevelFlags below.
    EXPECT_EQ(RunGeardash("--check-content --assets " + dir.string(), &out), 1) << c.name << "\n" << out;
    bool named = false;
    std::size_t start = 0;
    // Walks the output line by line, looking only at lines that end in a newline. File and field
    // must share a line: the right file in one message and the right field in another do not
    // count.
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = out.substr(start, end - start);
      named = named || (line.find(c.file) != std::string::npos && line.find(c.field) != std::string::npos);
    }
    EXPECT_TRUE(named) << c.name << ": no line names " << c.file << " and " << c.field << "\n" << out;
    // Reached after a failed case too, since the EXPECT macros do not stop the loop.
    fs::remove_all(dir);
  }
}

// Runs the program once for the suite and lets the tests compare its dump with the authored
// record. The statics are shared, so tests must not change them.
class DumpLevel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One folder per process: ctest runs each test of this suite as its own process, in parallel.
    fs::path base = fs::path(::testing::TempDir()) / ("gd_dump_" + std::to_string(getpid()));
    // Process ids are reused, so an old folder could hold a stale level1.json that would pass for
    // this run's dump.
    fs::remove_all(base);
    fs::create_directories(base);
    file = (base / "level1.json").string();
    exitCode =
        RunGeardash("--headless --level 1 --dump-level " + file + " --data-dir " + (base / "data").string(), &output);
    // After a failed run the dump stays null, which is why the tests assert exitCode before they
    // look into it.
    if (exitCode == 0) dump = ReadJson(file);
    record = ReadJson(kAssets / "Resources/Data/LevelGenerationData/Level_01.json");
  }

  static inline std::string file, output;
  static inline int exitCode = -1;
  static inline json dump, record;
};

TEST_F(DumpLevel, WritesLevelOneAndExitsZero) {
  ASSERT_EQ(exitCode, 0) << output;
  EXPECT_EQ(dump["level"]["index"], 1);
  EXPECT_NE(dump["level"]["record"].get<std::string>().find("Level_01.json"), std::string::npos);
}

TEST_F(DumpLevel, PlatformsRunEndToEndFromTheStart) {
  ASSERT_EQ(exitCode, 0) << output;
  const json& platforms = dump["platforms"];
  int lenght = record["lenght"];
  // A lenght of 10 gives 13 platforms: 0 to 10 are CLASSIC, 11 is FINISH and 12 is RESULT.
  ASSERT_EQ(platforms.size(), static_cast<std::size_t>(lenght + 3));
  EXPECT_EQ(platforms[0]["centre"], json::array({0.0, -1.0, -5.0}));
  for (int i = 0; i <= lenght; ++i) EXPECT_EQ(platforms[i]["type"], "CLASSIC") << i;
  EXPECT_EQ(platforms[lenght + 1]["type"], "FINISH");
  EXPECT_EQ(platforms[lenght + 2]["type"], "RESULT");
  // Stops before the last platform, so the gap between FINISH and RESULT is not compared.
  for (std::size_t i = 1; i + 1 < platforms.size(); ++i) {
    // Two platforms touch when their centres are half the sum of their lengths apart along z
    // (index 2): lengths 10 and 20 give 15.
    double gap = platforms[i]["centre"][2].get<double>() - platforms[i - 1]["centre"][2].get<double>();
    double half = (platforms[i]["scale"][2].get<double>() + platforms[i - 1]["scale"][2].get<double>()) / 2;
    EXPECT_NEAR(gap, half, 1e-3) << "platform " << i << " does not touch the one before";
  }
}

TEST_F(DumpLevel, GatesKeysAndPickUpsFollowTheRecord) {
  ASSERT_EQ(exitCode, 0) << output;
  // Flattened section by section, in the order of the record; the dump must list its gates in that
  // same order, as they are compared by index.
  std::vector<json> authored;
  int power = 0;
  for (const json& section : record["levelSections"])
    for (const json& gate : section["gateDatas"]) {
      authored.push_back(gate);
      // Each value is cut to a whole number before it is added: 12.7 and 12.7 make 24, not 25.
      power += static_cast<int>(gate["pieceValue"].get<double>());
    }
  const json& gates = dump["gates"];
  ASSERT_EQ(gates.size(), authored.size());
  for (std::size_t i = 0; i < gates.size(); ++i) {
    EXPECT_EQ(gates[i]["cell"], authored[i]["positionInSection"]) << i;
    EXPECT_EQ(gates[i]["pieceType"], authored[i]["pieceType"]) << i;
    EXPECT_EQ(gates[i]["brand"], authored[i]["brand"]) << i;
    // value() supplies the default when the record leaves the key out, so an omitted quality must
    // be dumped as HIGH.
    EXPECT_EQ(gates[i]["quality"], authored[i].value("pieceQuality", "HIGH")) << i;
    EXPECT_DOUBLE_EQ(gates[i]["price"].get<double>(), authored[i]["gatePrice"].get<double>()) << i;
    EXPECT_DOUBLE_EQ(gates[i]["value"].get<double>(), authored[i]["pieceValue"].get<double>()) << i;
    EXPECT_EQ(gates[i]["showDescription"], authored[i].value("showDescription", false)) << i;
    // The labels the runner reads on the gate.
    EXPECT_EQ(gates[i]["descriptionText"], authored[i].value("showDescription", false) ? "PERFORMANCE" : "") << i;
    // rfind with position 0 can only match at the start, so this tests that the text begins with a
    // dollar sign.
    EXPECT_EQ(gates[i]["priceText"].get<std::string>().rfind('$', 0), 0u) << gates[i]["priceText"];
    EXPECT_EQ(gates[i]["valueText"].get<std::string>().back(), '%') << gates[i]["valueText"];
    EXPECT_DOUBLE_EQ(gates[i]["position"][1].get<double>(), -0.5) << i;
  }
  EXPECT_EQ(dump["keys"].size(), record["keys"].size());
  EXPECT_EQ(dump["totals"]["totalPowerThatCanBeCollected"], power);
  // Without this, an empty list would pass the loop below unchecked.
  ASSERT_FALSE(dump["pickups"].empty());
  for (const json& p : dump["pickups"]) {
    EXPECT_TRUE(p["kind"] == "NUTRITIVE" || p["kind"] == "REDUCTIVE") << p.dump();
    EXPECT_EQ(p["value"], 25) << "the configuration's pick-up value";
  }
}

TEST_F(DumpLevel, OpponentAndCarsOnShowAsTheStandsShowThem) {
  ASSERT_EQ(exitCode, 0) << output;
  EXPECT_EQ(dump["opponent"]["tier"], record["opponentCar"]["carTier"]);
  EXPECT_EQ(dump["opponent"]["id"], record["opponentCar"]["carID"]);
  EXPECT_FALSE(dump["opponent"]["model"].is_null()) << "no model parked in the opponent's car";
  // stoi throws when the text does not begin with a number, which fails the test as well.
  EXPECT_GT(std::stoi(dump["opponent"]["powerText"].get<std::string>()), 0);
  const json& cars = dump["carsOnShow"];
  ASSERT_EQ(cars.size(), record["selectableCarsInLevel"].size());
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const json& authored = record["selectableCarsInLevel"][i];
    // Stands are numbered from 0 in the order of the record's selectable cars.
    EXPECT_EQ(cars[i]["stand"], i);
    EXPECT_EQ(cars[i]["tier"], authored["carTier"]);
    EXPECT_EQ(cars[i]["id"], authored["carID"]);
    int price = authored.value("price", 0);
    // An omitted price counts as 0 and shows FREE; a price of 5 shows "5", a line break and
    // "KEYS".
    EXPECT_EQ(cars[i]["priceText"], price <= 0 ? "FREE" : std::to_string(price) + "\nKEYS");
    EXPECT_FALSE(cars[i]["model"].is_null()) << i;
    EXPECT_GT(std::stoi(cars[i]["powerText"].get<std::string>()), 0) << i;
    EXPECT_TRUE(cars[i].contains("position")) << "stand " << i << " has no spawn point";
  }
}

TEST(DumpLevelFlags, BadLevelValueShowsUsageAndExitsTwo) {
  // A negative number, a word, and a number with a trailing letter, which a parser that stops at
  // the first non-digit would take as 3.
  for (const char* value : {"-1", "two", "3x"}) {
    std::string out;
    EXPECT_EQ(RunGeardash(std::string("--headless --level ") + value + " --dump-level /dev/null", &out), 2) << value;
    EXPECT_NE(out.find("--level"), std::string::npos) << out;
    EXPECT_NE(out.find("usage: geardash"), std::string::npos) << out;
  }
}

}  // namespace
