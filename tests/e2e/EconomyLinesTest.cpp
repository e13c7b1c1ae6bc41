// A bot level's economy and timing lines add up: each gain and loss moves the saved money by its amount, from the
// run's start to its end, each gate the run offered is reported once, bought or skipped, and the race's line agrees
// with the bot's result.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "e2e/BotRun.h"

namespace game::e2e {
namespace {

std::vector<nlohmann::json> Lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(EconomyLines, ALevelsMoneyGatesAndRaceAddUp) {
  BotRun run = RunBot("--levels 2 --seed 3", kSeasonedRecord);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<nlohmann::json> lines = Lines(run.analyticsText);
  ASSERT_FALSE(lines.empty());

  int level = 0, money = 0, bought = 0, gateSpends = 0, runs = 0;
  std::map<std::string, int> seen;
  std::string raceOutcome;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json& l = lines[i];
    EXPECT_EQ(l["seq"], i + 1);
    EXPECT_EQ(l["source"], "bot");
    EXPECT_EQ(l["clock"], "simulated");
    EXPECT_EQ(l["app"], lines[0]["app"]);
    const std::string name = l["name"];
    if (name == "run_start") {
      level = l["levelNumber"];
      money = l["money"];
      bought = gateSpends = 0;
      EXPECT_GT(l["moneyAvailable"].get<int>(), 0);
    } else if (l["client"] == "game") {
      EXPECT_EQ(l["levelNumber"], level) << name;
    }
    if (name == "money_earned" || name == "money_spent") {
      money += (name == "money_earned" ? 1 : -1) * l["amount"].get<int>();
      EXPECT_EQ(l["balance"].get<int>(), money) << name << " on level " << level;
      EXPECT_GT(l["amount"].get<int>(), 0);
    }
    if (name == "money_spent" && l["sink"] == "gate") ++gateSpends;
    if (name == "gate" && l["action"] == "bought" && l["price"].get<double>() >= 1) ++bought;  // a free one costs nothing
    if (name == "run_end") {
      ++runs;
      EXPECT_EQ(l["money"].get<int>(), money) << "level " << level;
      EXPECT_GT(l["duration"].get<double>(), 0);
    }
    if (name == "race_result") raceOutcome = l["outcome"];
    if (name == "level_result") {
      EXPECT_EQ(bought, gateSpends) << "one purchase line per gate bought, level " << level;
      EXPECT_EQ(l["gates"].get<int>(), seen["gate"]) << "each offered gate once";
      EXPECT_EQ(l["outcome"], raceOutcome);
      EXPECT_EQ(l["levelNumber"].get<int>(), l["level"].get<int>() + 1);
      seen.clear();
      continue;
    }
    ++seen[name];
  }
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace game::e2e
