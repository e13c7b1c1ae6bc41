/*
 * Checks the player's saved record: loading it from the preferences store, saving it, and the
 * rules for money, score, keys, levels and dates. The first PlayerData::Instance() reads the text
 * under "player_data", so a test writes that text beforehand; ResetStatics drops the record in
 * memory while the store keeps its text, which plays the part of a new launch. Text that cannot be
 * read in full is copied to a "player_data.corrupt" key before a save can replace it. The money,
 * score and level calls change memory alone, and Save writes the record.
 */
#include <chrono>
#include <filesystem>
#include <string>

#include "StateFixture.h"
#include "game/state/PlayerData.h"
#include "game/ui/ConstantMenuView.h"

namespace game::test {
namespace {

using namespace std::chrono;
using Date = PlayerData::DateTime;

// The given time is UTC. sys_days counts in days and the sum in seconds, so the result is cast to
// the unit that PlayerData's dates use.
Date At(year_month_day day, hours h, minutes m, seconds s) {
  return time_point_cast<Date::duration>(sys_days(day) + h + m + s);
}

class PlayerDataTest : public StateTest {};

// [SECTION] load

TEST_F(PlayerDataTest, FirstRunStartsAtZeroAndWritesNothing) {
  // Cut to whole seconds so that a stamp without a fraction, taken in the same second, is not
  // earlier than this bound.
  Date before = time_point_cast<seconds>(system_clock::now());
  PlayerData& p = PlayerData::Instance();
  // A fresh record has its first login stamped (in memory; it is stored with the first save point), so the time to
  // the level milestone is counted from the first run, not from 1970.
  EXPECT_GE(p.firstLogInDate, before);
  EXPECT_LE(p.firstLogInDate, system_clock::now());
  // The stamp changes from run to run, so it is zeroed to let the rest be compared as fixed text.
  // The +00:00 in that text holds where the local zone is UTC, since dates are written with the
  // local offset.
  p.firstLogInDate = {};
  EXPECT_EQ(p.ToJson(),
            "{\"isFirstLogin\":false,\"firstLogInDate\":\"1970-01-01T00:00:00+00:00\","
            "\"levelMilestoneReachDate\":\"1970-01-01T00:00:00+00:00\",\"levelIndex\":0,\"money\":0,\"score\":0,"
            "\"keyCount\":0,\"isCharacterChanged\":false,\"levelRetry\":0,\"lastOnlineDate\":\"1970-01-01T00:00:00+"
            "00:00\",\"tutorialCompleted\":false,\"completedTutorialStepCount\":0,\"generatedLevelCount\":0,"
            "\"isPerformanceMeasured\":false,\"renderPipelineIndex\":0}");
  EXPECT_FALSE(store.HasKey("player_data"));
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "Player Data Loaded: "));
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 0u);
  EXPECT_EQ(&p, &PlayerData::Instance());
}

TEST_F(PlayerDataTest, SavedTextIsTheFieldsInOrderWithoutWhiteSpace) {
  PlayerData& p = PlayerData::Instance();
  p.firstLogInDate = At(2026y / May / 1, 14h, 3min, 7s);
  p.levelIndex = 3;
  p.money = 120;
  p.score = 45;
  p.keyCount = 2;
  p.isCharacterChanged = true;
  p.levelRetry = 1;
  p.lastOnlineDate = At(2026y / May / 2, 8h, 0min, 0s) + milliseconds(500);  // written to the second
  p.tutorialCompleted = true;
  p.completedTutorialStepCount = 6;
  p.generatedLevelCount = 9;
  p.isPerformanceMeasured = true;
  p.renderPipelineIndex = 4;
  p.Save();

  const std::string expected =
      "{\"isFirstLogin\":false,\"firstLogInDate\":\"2026-05-01T14:03:07+00:00\","
      "\"levelMilestoneReachDate\":\"1970-01-01T00:00:00+00:00\",\"levelIndex\":3,\"money\":120,\"score\":45,"
      "\"keyCount\":2,\"isCharacterChanged\":true,\"levelRetry\":1,\"lastOnlineDate\":\"2026-05-02T08:00:00+00:00\","
      "\"tutorialCompleted\":true,\"completedTutorialStepCount\":6,\"generatedLevelCount\":9,"
      "\"isPerformanceMeasured\":true,\"renderPipelineIndex\":4}";
  EXPECT_EQ(store.GetString("player_data"), expected);
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "Player Data Created: " + expected));

  // The next launch reads back the same record.
  ResetStatics();
  // The reset dropped the record in memory, so this call builds it from the text in the store.
  EXPECT_EQ(PlayerData::Instance().ToJson(), expected);
  // This date has no fraction and comes back exactly; lastOnlineDate lost its 500 ms when it was
  // written.
  EXPECT_EQ(PlayerData::Instance().firstLogInDate, At(2026y / May / 1, 14h, 3min, 7s));
}

TEST_F(PlayerDataTest, PartialRecordFillsOnlyItsMembersAndIgnoresUnknownOnes) {
  const std::string text = "{\"money\":40,\"keyCount\":2,\"extra\":{\"x\":1},\"tutorialCompleted\":true}";
  store.SetString("player_data", text);
  PlayerData& p = PlayerData::Instance();
  EXPECT_EQ(p.money, 40);
  EXPECT_EQ(p.keyCount, 2);
  EXPECT_TRUE(p.tutorialCompleted);
  // Members the text does not give keep their defaults, and unlike a bad member, a missing one
  // causes no warning.
  EXPECT_EQ(p.levelIndex, 0);
  EXPECT_EQ(p.score, 0);
  EXPECT_FALSE(p.isPerformanceMeasured);
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "Player Data Loaded: " + text));
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 0u);
  EXPECT_EQ(store.GetString("player_data"), text);  // loading alone writes nothing
}

TEST_F(PlayerDataTest, FirstLoginClearsTheFlagStampsTheDateAndSaves) {
  // The stored flag is true, which makes the load itself stamp and save; a first run without a
  // record stamps but does not save.
  store.SetString("player_data", "{\"isFirstLogin\":true,\"money\":3}");
  Date before = time_point_cast<seconds>(system_clock::now());
  // Loading happens in this call, so the stamp must fall between the times taken on either side of
  // it.
  PlayerData& p = PlayerData::Instance();
  Date after = system_clock::now();
  EXPECT_FALSE(p.isFirstLogin);
  EXPECT_GE(p.firstLogInDate, before);
  EXPECT_LE(p.firstLogInDate, after);
  EXPECT_EQ(store.GetString("player_data"), p.ToJson());
  EXPECT_NE(store.GetString("player_data").find("\"isFirstLogin\":false"), std::string::npos);
  EXPECT_NE(store.GetString("player_data").find("\"money\":3"), std::string::npos);
}

// [SECTION] unreadable stored texts

TEST_F(PlayerDataTest, UnreadableTextKeepsTheDefaultsAndIsKeptAside) {
  struct Case {
    const char* text;
    const char* why;  // part of the warning
  };
  const Case cases[] = {
      {"{\"money\":40,", "not valid JSON"},
      {"[1,2,3]", "not a JSON object"},
      {"\"money\"", "not a JSON object"},
      {"{\"keyCount\":4,\"money\":1e999}", "number overflow"},  // used to abort every launch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The singleton must be dropped before the text is planted, or Instance() would return the
    // record of the previous case. Emptying the store also removes the copy kept for that case, so
    // the plain .corrupt key is free again.
    ResetStatics();
    store.DeleteAll();
    gd::Log::Clear();
    store.SetString("player_data", c.text);

    PlayerData& p = PlayerData::Instance();
    // The last text gives keyCount 4 ahead of the overflowing number and still yields 0: a text
    // that fails to parse is dropped whole, with no member taken from it.
    EXPECT_EQ(p.keyCount, 0);
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(p.levelIndex, 0);
    EXPECT_EQ(store.GetString("player_data.corrupt"), c.text);
    std::vector<std::string> warnings = LinesAt(gd::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"player_data\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("\"player_data.corrupt\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];

    // The next save replaces the record, never the copy.
    p.money = 7;
    p.Save();
    EXPECT_EQ(store.GetString("player_data.corrupt"), c.text);
  }
}

// One bad member costs that member only: it keeps its default, a warning names it, every other member is read,
// and the text as it was is kept aside.
TEST_F(PlayerDataTest, ABadMemberCostsThatMemberOnly) {
  struct Case {
    const char* member;  // "name":value
    const char* name;
  };
  // The texts go into the record as raw JSON. A member can fail by type (1 for a flag, null), by
  // range (-5, or 3000000000 where a 32-bit int ends at 2147483647), by a fraction (1.5) or by a
  // date that does not parse.
  const Case cases[] = {
      {"\"money\":\"lots\"", "money"},
      {"\"money\":-5", "money"},
      {"\"keyCount\":-1", "keyCount"},
      {"\"levelIndex\":-3", "levelIndex"},
      {"\"levelIndex\":1.5", "levelIndex"},
      {"\"levelIndex\":3000000000", "levelIndex"},
      {"\"isFirstLogin\":1", "isFirstLogin"},
      {"\"tutorialCompleted\":null", "tutorialCompleted"},
      {"\"lastOnlineDate\":\"yesterday\"", "lastOnlineDate"},
      {"\"lastOnlineDate\":\"9999-12-31T23:59:59Z\"", "lastOnlineDate"},  // beyond the nanosecond clock
      {"\"firstLogInDate\":12", "firstLogInDate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    ResetStatics();
    store.DeleteAll();
    gd::Log::Clear();
    const std::string text = std::string("{\"score\":7,\"renderPipelineIndex\":2,") + c.member + "}";
    store.SetString("player_data", text);

    PlayerData& p = PlayerData::Instance();
    EXPECT_EQ(p.score, 7);
    EXPECT_EQ(p.renderPipelineIndex, 2);
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(p.keyCount, 0);
    EXPECT_EQ(p.levelIndex, 0);
    EXPECT_FALSE(p.tutorialCompleted);
    // Looks for one warning that quotes the member's name, so other warnings may stand beside it.
    bool named = false;
    for (const std::string& w : LinesAt(gd::LogLevel::Warning))
      named = named || w.find(std::string("member \"") + c.name + "\"") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(store.GetString("player_data.corrupt"), text);
  }
}

TEST_F(PlayerDataTest, WholeNumbersWrittenWithAFractionReadAsIntegers) {
  // 12.0 and 3e0 have whole values and are accepted, while the 1.5 of the previous test is not.
  store.SetString("player_data", "{\"money\":12.0,\"keyCount\":3e0,\"levelIndex\":2147483647}");
  PlayerData& p = PlayerData::Instance();
  EXPECT_EQ(p.money, 12);
  EXPECT_EQ(p.keyCount, 3);
  EXPECT_EQ(p.levelIndex, 2147483647);
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 0u);
  p.IncreaseLevel();  // saturates instead of overflowing
  EXPECT_EQ(p.levelIndex, 2147483647);
}

TEST_F(PlayerDataTest, AnEarlierKeptTextIsNeverOverwritten) {
  store.SetString("player_data.corrupt", "older");
  store.SetString("player_data.corrupt.1", "older still");
  store.SetString("player_data", "{oops");
  // Called for its loading. The kept text goes to the first free key: the plain name and .1 are
  // taken, so it lands in .2.
  PlayerData::Instance();
  EXPECT_EQ(store.GetString("player_data.corrupt"), "older");
  EXPECT_EQ(store.GetString("player_data.corrupt.1"), "older still");
  EXPECT_EQ(store.GetString("player_data.corrupt.2"), "{oops");
  EXPECT_NE(LinesAt(gd::LogLevel::Warning).at(0).find("\"player_data.corrupt.2\""), std::string::npos);

  // A second launch before any save point finds the same text: it is not copied again.
  ResetStatics();
  PlayerData::Instance();
  // The load left "{oops" in place under player_data, so the second launch meets it again and must
  // recognise the copy already under .2.
  EXPECT_FALSE(store.HasKey("player_data.corrupt.3"));
}

TEST_F(PlayerDataTest, KeptAsideTextSurvivesTheNextSaveOnDisk) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("gd-state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  {
    // The block ends this store's life before the next one opens the folder, so the text has to
    // travel through the file.
    gd::PreferencesStore disk(dir);
    disk.SetString("player_data", "{\"money\":");
    ASSERT_TRUE(disk.Save());
  }
  {
    gd::PreferencesStore disk(dir);
    // Has to come before the first Instance() of this test, which loads from whichever store is
    // current.
    gd::PreferencesStore::SetCurrent(&disk);
    PlayerData::Instance().money = 9;
    PlayerData::Instance().Save();
    // Put back before `disk` goes out of scope, or the current store would point at a destroyed
    // object.
    gd::PreferencesStore::SetCurrent(&store);
  }
  gd::PreferencesStore reopened(dir);
  EXPECT_EQ(reopened.GetString("player_data.corrupt"), "{\"money\":");
  EXPECT_NE(reopened.GetString("player_data").find("\"money\":9"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// [SECTION] wallet and progress

TEST_F(PlayerDataTest, MoneyAndScoreAreClampedWithTheirMessages) {
  PlayerData& p = PlayerData::Instance();
  p.money = 20;
  // Bad amounts are handled in two ways here: a negative one is ignored, while a payment above
  // what is there takes what there is, 20 - 30 giving 0. LevelData refuses such a payment instead.
  p.AddMoney(-5);
  EXPECT_EQ(p.money, 20);
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "Money amount to be added can not be less than 0"));
  p.AddMoney(15);
  EXPECT_EQ(p.money, 35);

  p.money = 20;
  p.SubtractMoney(30);
  EXPECT_EQ(p.money, 0);
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "Money amount to be subtracted can not be bigger than current money"));
  p.money = 20;
  p.SubtractMoney(20);
  EXPECT_EQ(p.money, 0);
  p.money = 20;
  p.SubtractMoney(-10);  // would otherwise add money
  EXPECT_EQ(p.money, 20);

  p.IncreaseScore(-1);
  EXPECT_EQ(p.score, 0);
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "score amount to be added can not be less than 0"));
  p.IncreaseScore(12);
  EXPECT_EQ(p.score, 12);
  EXPECT_EQ(gd::Log::Count(gd::LogLevel::Warning), 0u);  // ordinary log lines, not warnings
  EXPECT_FALSE(store.HasKey("player_data"));             // nothing saved by itself
}

TEST_F(PlayerDataTest, KeysRedrawTheHeaderOnlyWhenTheyChange) {
  PlayerData& p = PlayerData::Instance();
  int redraws = 0;
  ConstantMenuView::OnKeyCollected.Add([&] { ++redraws; });
  const std::string refused = "The value to be subtracted cannot be less than 1 or equal with current balance";

  p.AddKey();
  p.AddKey();
  p.AddKey();
  EXPECT_EQ(p.keyCount, 3);
  EXPECT_EQ(redraws, 3);

  struct Case {
    int value;
    int keysAfter;
    bool accepted;
  };
  // The cases run on from one another with no reset: 3 keys survive three refusals, then 3 - 1 =
  // 2, 2 - 2 = 0, and a further 1 is refused. Taking the last keys is allowed.
  for (Case c : {Case{0, 3, false}, Case{-2, 3, false}, Case{4, 3, false}, Case{1, 2, true}, Case{2, 0, true},
                 Case{1, 0, false}}) {
    SCOPED_TRACE(c.value);
    int redrawsBefore = redraws;
    // Empties the log so a refusal from an earlier case cannot pass for this one.
    gd::Log::Clear();
    p.SubtractKey(c.value);
    EXPECT_EQ(p.keyCount, c.keysAfter);
    EXPECT_EQ(redraws - redrawsBefore, c.accepted ? 1 : 0);
    EXPECT_EQ(Logged(gd::LogLevel::Warning, refused), !c.accepted);
  }
}

TEST_F(PlayerDataTest, OnlyTheStepFromFourToFiveReachesTheMilestone) {
  PlayerData& p = PlayerData::Instance();
  int milestones = 0;
  // The callback checks the date while the event is being raised, so a listener may read it;
  // stamping after the event would show it the zero date.
  PlayerData::OnLevelCountReachedMilestone.Add([&] {
    ++milestones;
    EXPECT_NE(PlayerData::Instance().levelMilestoneReachDate, Date{});  // stamped before the event
  });
  p.levelIndex = 3;
  p.IncreaseLevel();
  EXPECT_EQ(milestones, 0);
  EXPECT_EQ(p.levelMilestoneReachDate, Date{});

  Date before = time_point_cast<seconds>(system_clock::now());
  p.IncreaseLevel();
  EXPECT_EQ(p.levelIndex, 5);
  EXPECT_EQ(milestones, 1);
  EXPECT_GE(p.levelMilestoneReachDate, before);
  EXPECT_TRUE(Logged(gd::LogLevel::Message, "Level Index Increased In Player Data: 5"));

  Date stamped = p.levelMilestoneReachDate;
  // 5 to 6 is past the milestone: no second event, and the first date stands.
  p.IncreaseLevel();
  EXPECT_EQ(p.levelIndex, 6);
  EXPECT_EQ(milestones, 1);
  EXPECT_EQ(p.levelMilestoneReachDate, stamped);
  EXPECT_FALSE(store.HasKey("player_data"));
}

TEST_F(PlayerDataTest, LastOnlineDateIsStampedAndLoggedButNotSaved) {
  PlayerData& p = PlayerData::Instance();
  p.UpdateLastOnlineDate();
  EXPECT_NE(p.lastOnlineDate, Date{});
  EXPECT_TRUE(Logged(gd::LogLevel::Message,
                     "Player Last Online Date Updated To " + PlayerData::FormatDateTime(p.lastOnlineDate)));
  EXPECT_FALSE(store.HasKey("player_data"));
}

// [SECTION] date texts

TEST_F(PlayerDataTest, DateTextsCarryTheLocalOffset) {
  // POSIX writes the offset as what to add to local time to get UTC, so a minus sign means east.
  // 23:45 UTC plus 2 h 30 is 02:15 on the next day. tzset makes the C library take up the changed
  // variable.
  setenv("TZ", "XYZ-02:30", 1);  // 2 h 30 east of UTC
  tzset();
  EXPECT_EQ(PlayerData::FormatDateTime(At(2026y / May / 1, 23h, 45min, 0s)), "2026-05-02T02:15:00+02:30");
  // Five hours west: 03:00 UTC is 22:00 on the day before, so the date part has to roll back as
  // well.
  setenv("TZ", "XYZ+05", 1);
  tzset();
  EXPECT_EQ(PlayerData::FormatDateTime(At(2026y / May / 1, 3h, 0min, 0s)), "2026-04-30T22:00:00-05:00");
  Date back;
  ASSERT_TRUE(PlayerData::ParseDateTime("2026-04-30T22:00:00", back));  // no offset: local time
  EXPECT_EQ(back, At(2026y / May / 1, 3h, 0min, 0s));
}

TEST_F(PlayerDataTest, DateTextsParseOnlyIsoForms) {
  struct Case {
    const char* text;
    bool ok;
    Date expected;
  };
  const Date base = At(2026y / May / 1, 12h, 3min, 7s);
  // Offsets are taken with a colon or without: 14:03:07+02:00 and 07:03:07-0500 both mean 12:03:07
  // UTC. A signed 64-bit count of nanoseconds spans about 292 years either side of 1970, so the
  // years 1600 and 9999 both fall outside it.
  const Case cases[] = {
      {"2026-05-01T14:03:07+02:00", true, base},
      {"2026-05-01T12:03:07Z", true, base},
      {"2026-05-01T07:03:07-0500", true, base},
      {"2026-05-01T12:03:07.250Z", true, base + milliseconds(250)},
      {"2026-02-30T00:00:00Z", false, {}},
      {"2026-05-01 12:03:07Z", false, {}},
      {"2026-05-01T24:00:00Z", false, {}},
      {"2026-05-01T12:03:07+2", false, {}},
      {"2026-05-01T12:03:07Zjunk", false, {}},
      {"2026-05-01", false, {}},
      {"", false, {}},
      {"9999-12-31T23:59:59Z", false, {}},  // would overflow the clock's nanosecond count
      {"1600-01-01T00:00:00Z", false, {}},
      {"1969-12-31T19:00:00-05:00", true, Date{}},  // the zero date as a zone west of UTC writes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // For a refused text only the return value is checked, so no caller should count on what `out`
    // holds then.
    Date out{};
    EXPECT_EQ(PlayerData::ParseDateTime(c.text, out), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

}  // namespace
}  // namespace game::test
