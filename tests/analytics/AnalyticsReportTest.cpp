// The report: counting per level with each ending given to the start it ends, and the
// `sillage analytics` command's table, JSON and messages, run in-process.

#include <fstream>
#include <sstream>

#include "AnalyticsTestSupport.h"
#include "app/AnalyticsCommand.h"
#include "app/Cli.h"

// Found by argument-dependent lookup, so they live beside the type.
namespace sillage {
// Feeds short hand-written event lists to the report builder and to the command line, then
// compares the figures and text that come back. Rows expands each list into stored events. The
// report tests pass those straight to BuildAnalyticsReport, while the command tests append them to
// a real store through Fill and then run Sillage on the same directory. Fill closes its store
// before returning, so the command opens the file by itself. The two operators below let EXPECT_EQ
// compare LevelStats lists and print them.
inline bool operator==(const LevelStats& a, const LevelStats& b) {
  return a.level == b.level && a.starts == b.starts && a.failures == b.failures &&
         a.completions == b.completions;
}
// GoogleTest uses this operator when a comparison of LevelStats lists fails, so the message shows
// the figures by name.
inline std::ostream& operator<<(std::ostream& o, const LevelStats& s) {
  return o << "{level " << s.level << ": " << s.starts << " starts, " << s.failures << " failures, "
           << s.completions << " completions}";
}
}  // namespace sillage

namespace analytics_test {
namespace {

using sillage::AnalyticsReport;
using sillage::LevelStats;

struct Row {
  const char* session;
  const char* event;  // "start", "fail", "complete", or any other publisher/sdk event
  // The number the event carries, which for a completion is the next index: finishing level 0 is
  // written {"a", "complete", 1}.
  int level;
};

// Ids run from 1 in list order and the time is left unset, so a list's order is the order of its
// events.
std::vector<engine::StoredAnalyticsEvent> Rows(const std::vector<Row>& rows) {
  std::vector<engine::StoredAnalyticsEvent> out;
  std::int64_t id = 0;
  for (const Row& r : rows) {
    engine::StoredAnalyticsEvent e;
    e.id = ++id;
    e.session = r.session;
    const std::string kind = r.event;
    if (kind == "start" || kind == "fail" || kind == "complete") {
      e.sdk = "publisher";
      e.event = kind == "start" ? "level_started" : kind == "fail" ? "level_failed" : "level_completed";
      e.values = {{"level", r.level}};
    } else {
      // Everything else becomes an event of another SDK whose values also say "start" and name a
      // level, but as text under "progression". Counting it as a level start would show up in the
      // expected figures.
      e.sdk = "game_analytics";
      e.event = kind;
      e.values = {{"status", "start"}, {"progression", std::to_string(r.level)}};
    }
    out.push_back(e);
  }
  return out;
}

// An ending goes to the level its session last started, if that start is still open. Without one,
// a failure counts for its own number and a completion for the number before. In "a start ends
// once", complete 1 ends start 0; complete 2 then finds no open start and counts for level 2 - 1 =
// 1, giving {1, 0, 0, 1}.
TEST(AnalyticsReport, EachEndingCountsForTheStartItEnds) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    // Each entry is level, starts, failures, completions, in ascending level order whatever the
    // order of the events: complete 4 followed by fail 2 gives level 2 first, then level 3.
    std::vector<LevelStats> expected;
  } cases[] = {
      {"a completion carries the next index", {{"a", "start", 0}, {"a", "complete", 1}}, {{0, 1, 0, 1}}},
      {"a failure carries its own", {{"a", "start", 0}, {"a", "fail", 0}}, {{0, 1, 1, 0}}},
      {"replays of one level",
       {{"a", "start", 3},
        {"a", "fail", 3},
        {"a", "start", 3},
        {"a", "fail", 3},
        {"a", "start", 3},
        {"a", "complete", 4},
        {"a", "start", 4}},
       {{3, 3, 2, 1}, {4, 1, 0, 0}}},
      {"sessions interleaved",
       {{"a", "start", 0},
        {"b", "start", 5},
        {"a", "complete", 1},
        {"b", "fail", 5},
        {"b", "start", 5},
        {"a", "start", 1},
        {"b", "complete", 6}},
       {{0, 1, 0, 1}, {1, 1, 0, 0}, {5, 2, 1, 1}}},
      {"a stored index beyond the level list",
       {{"a", "start", 7}, {"a", "complete", 8}, {"a", "start", 8}},
       {{7, 1, 0, 1}, {8, 1, 0, 0}}},
      {"endings whose start is gone", {{"a", "complete", 4}, {"b", "fail", 2}}, {{2, 0, 1, 0}, {3, 0, 0, 1}}},
      {"a start ends once",
       {{"a", "start", 0}, {"a", "complete", 1}, {"a", "complete", 2}},
       {{0, 1, 0, 1}, {1, 0, 0, 1}}},
      {"an ending in another session does not end this start",
       {{"a", "start", 2}, {"b", "complete", 3}, {"a", "fail", 2}},
       {{2, 1, 1, 1}}},
      {"other events are not counted",
       {{"a", "progression", 0}, {"a", "start", 0}, {"a", "progression", 0}},
       {{0, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyticsReport report = sillage::BuildAnalyticsReport(Rows(c.rows));
    EXPECT_EQ(report.levels, c.expected);
    // The total takes in every row, counted for a level or not: the last case has three events but
    // a single start.
    EXPECT_EQ(report.events, static_cast<std::int64_t>(c.rows.size()));
  }
}

TEST(AnalyticsReport, CountsSessionsAndLeavesOutLevelEventsWithoutANumber) {
  auto rows = Rows({{"a", "start", 0}, {"b", "progression", 0}, {"a", "fail", 0}});
  // A copy of session a's level_started row, so the bad rows differ from a good one in their
  // values alone and add no session.
  engine::StoredAnalyticsEvent bad = rows[0];
  // Four ways to have no level number: text, no key, a plain JSON string (what the store returns
  // for a row it cannot parse) and a fraction.
  for (nlohmann::json values : {nlohmann::json{{"level", "seven"}}, nlohmann::json::object(),
                                nlohmann::json("{level: 3"), nlohmann::json{{"level", 1.5}}}) {
    bad.values = values;
    rows.push_back(bad);
  }
  AnalyticsReport report = sillage::BuildAnalyticsReport(rows);
  // Level 0 keeps one start; had the four bad copies been counted as well, it would show five.
  EXPECT_EQ(report.levels, (std::vector<LevelStats>{{0, 1, 1, 0}}));
  // Three good rows and four bad ones: rows without a usable level still count as events.
  EXPECT_EQ(report.events, 7);
  EXPECT_EQ(report.sessions, 2);
  EXPECT_EQ(report.unreadable, 4);
  // The key is there because rows were left out; the whole-object comparison in the command's JSON
  // test, where all rows can be read, has no such key.
  EXPECT_EQ(sillage::AnalyticsReportJson(report)["unreadable"], 4);
}

struct Outcome {
  int code;
  std::string out, err;
};

// The arguments start at the subcommand, without a program name. Both streams are captured, so a
// test can check that a message went to the right one.
Outcome Sillage(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = sillage::RunCommandLine(args, out, err);
  return {code, out.str(), err.str()};
}

class AnalyticsCommandTest : public TempDirTest {
 protected:
  // The ids made by Rows are not passed on; the store numbers the rows itself. A failed ASSERT
  // here leaves only Fill, not the test that called it.
  void Fill(const std::vector<Row>& rows) {
    auto store = OpenStore(Data());
    ASSERT_TRUE(store);
    std::string error;
    for (const auto& r : Rows(rows))
      ASSERT_TRUE(store->Append(r.session, {r.sdk, r.event, r.values}, error)) << error;
  }
};

TEST_F(AnalyticsCommandTest, PrintsAnAlignedTableAndTheSameFiguresAsJson) {
  Fill({{"a", "start", 0},
        {"a", "fail", 0},
        {"a", "start", 0},
        {"a", "complete", 1},
        {"a", "start", 1},
        {"a", "fail", 1},
        {"b", "start", 12},
        {"b", "progression", 12}});
  // The directory is a separate argument here and joined with "=" in the JSON run below, so both
  // spellings are covered.
  Outcome table = Sillage({"analytics", "--data-dir", Data().string()});
  ASSERT_EQ(table.code, 0) << table.err;
  EXPECT_EQ(table.err, "");
  const std::string file = (Data() / "analytics.sqlite3").string();
  // Figures are right-aligned under their headings. Level 0 has 1 completion for 2 starts, hence
  // 50.0%. The progression event of level 12 adds to the 8 events but not to that level's starts.
  EXPECT_EQ(table.out,
            "level  starts  failures  completions  completion rate\n"
            "    0       2         1            1            50.0%\n"
            "    1       1         1            0             0.0%\n"
            "   12       1         0            0             0.0%\n"
            "\n"
            "8 events from 2 sessions in " +
                file + "\n");

  Outcome json = Sillage({"analytics", "--json", "--data-dir=" + Data().string()});
  ASSERT_EQ(json.code, 0) << json.err;
  // Comparing parsed values ignores key order and spacing. The rate is a fraction here, 0.5 where
  // the table prints 50.0%.
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"({
    "levels": [
      {"level": 0, "starts": 2, "failures": 1, "completions": 1, "completionRate": 0.5},
      {"level": 1, "starts": 1, "failures": 1, "completions": 0, "completionRate": 0.0},
      {"level": 12, "starts": 1, "failures": 0, "completions": 0, "completionRate": 0.0}
    ],
    "events": 8, "sessions": 2})"));
}

TEST_F(AnalyticsCommandTest, ALevelWithoutStartsHasNoRate) {
  // With no start to end, completion 4 counts for level 3, which leaves a level with 0 starts and
  // nothing to divide by.
  Fill({{"a", "complete", 4}});
  Outcome table = Sillage({"analytics", "--data-dir", Data().string()});
  EXPECT_NE(table.out.find("    3       0         0            1                -\n"), std::string::npos)
      << table.out;
  Outcome json = Sillage({"analytics", "--data-dir", Data().string(), "--json"});
  EXPECT_TRUE(nlohmann::json::parse(json.out)["levels"][0]["completionRate"].is_null()) << json.out;
}

TEST_F(AnalyticsCommandTest, AnEmptyOrMissingStoreSaysSoAndExitsZero) {
  Outcome missing = Sillage({"analytics", "--data-dir", Data().string()});
  EXPECT_EQ(missing.code, 0);
  EXPECT_NE(missing.out.find("No analytics recorded yet"), std::string::npos) << missing.out;
  EXPECT_NE(missing.out.find((Data() / "analytics.sqlite3").string()), std::string::npos) << missing.out;
  // SetUp makes only the parent folder, so this shows the command did not create the data
  // directory. It has to run before Fill, which does create it.
  EXPECT_FALSE(fs::exists(Data())) << "a report creates nothing";

  Outcome missingJson = Sillage({"analytics", "--data-dir", Data().string(), "--json"});
  EXPECT_EQ(missingJson.code, 0);
  EXPECT_EQ(nlohmann::json::parse(missingJson.out),
            nlohmann::json::parse(R"({"levels":[],"events":0,"sessions":0})"));

  // Now the store exists and holds one event, but none about levels, which has a message of its
  // own.
  Fill({{"a", "progression", 0}});
  Outcome noLevels = Sillage({"analytics", "--data-dir", Data().string()});
  EXPECT_EQ(noLevels.code, 0);
  EXPECT_NE(noLevels.out.find("No level events recorded yet"), std::string::npos) << noLevels.out;
  EXPECT_NE(noLevels.out.find("1 event in all"), std::string::npos) << noLevels.out;
}

TEST_F(AnalyticsCommandTest, AnUnreadableStoreExitsOneNamingTheFileAndIsLeftAlone) {
  fs::create_directories(Data());
  const fs::path file = Data() / "analytics.sqlite3";
  // The temporary stream closes at the end of the statement, so the text is on file before the
  // command reads it.
  std::ofstream(file) << "not a database";
  Outcome r = Sillage({"analytics", "--data-dir", Data().string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
  std::ifstream in(file);
  // Opening for writing would rename such a file aside; the report must leave it in place, byte
  // for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database");
}

TEST_F(AnalyticsCommandTest, UsageErrorsExitOneNamingTheFlag) {
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  } cases[] = {
      {{"analytics", "--bogus"}, "--bogus"},
      {{"analytics", "--data-dir"}, "--data-dir needs a value"},
      {{"analytics", "--data-dir="}, "--data-dir needs a directory"},
      {{"analytics", "--json=yes"}, "--json takes no value"},
      {{"analytics", "--headless"}, "--headless"},
  };
  for (const Case& c : cases) {
    Outcome r = Sillage(c.args);
    EXPECT_EQ(r.code, 1) << c.args.back();
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
  }
  Outcome help = Sillage({"analytics", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--json"), std::string::npos);
  // The general help has to mention the subcommand as well as the game's own analytics flag.
  Outcome main = Sillage({"--help"});
  EXPECT_NE(main.out.find("sillage analytics"), std::string::npos) << main.out;
  EXPECT_NE(main.out.find("--analytics-url"), std::string::npos) << main.out;
}

}  // namespace
}  // namespace analytics_test
