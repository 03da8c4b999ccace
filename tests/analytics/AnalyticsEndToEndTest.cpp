// The whole game through the command line, in-process: a headless run records its SDK events,
// `sillage analytics` reports them as the trace's level lines say, and --analytics-url (or its
// environment variable) forwards them to a real collector on 127.0.0.1.

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "AnalyticsTestSupport.h"
#include "app/Cli.h"

namespace analytics_test {
namespace {

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Sillage(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = sillage::RunCommandLine(args, out, err);
  return {code, out.str(), err.str()};
}

std::vector<nlohmann::json> ReadTrace(const fs::path& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// Unsets the variable around a test, whatever the environment running the tests has.
class AnalyticsEndToEndTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::unsetenv("SILLAGE_ANALYTICS_URL");
  }
  void TearDown() override {
    ::unsetenv("SILLAGE_ANALYTICS_URL");
    TempDirTest::TearDown();
  }
  std::string D() const { return Data().string(); }
  std::string Trace() const { return (dir_ / "trace.jsonl").string(); }
};

TEST_F(AnalyticsEndToEndTest, TheReportOfAHeadlessRunMatchesItsTrace) {
  // With the shipped content, seed 8 completes level 0 and then fails level 1 twice, so the run
  // has a completion whose number is one more than its start's.
  Outcome run = Sillage({"--headless", "--levels", "3", "--autoplay", "random", "--seed", "8", "--trace",
                         Trace(), "--data-dir", D()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // What the report must say, from the game's own level lines (not the SDK's events): each
  // ending belongs to the level started last.
  struct Figures {
    int starts = 0, failures = 0, completions = 0;
  };
  std::map<int, Figures> expected;
  std::vector<std::pair<std::string, int>> levelLines, publisherLines;
  int analyticsLines = 0, current = -1;
  for (const auto& line : ReadTrace(Trace())) {
    if (line["kind"] == "level") {
      const std::string op = line["op"];
      const int level = line["level"];
      levelLines.emplace_back(op == "start"  ? "level_started"
                              : op == "fail" ? "level_failed"
                                             : "level_completed",
                              level);
      if (op == "start") {
        current = level;
        ++expected[level].starts;
      } else {
        ASSERT_GE(current, 0) << "an ending before any start";
        ++(op == "fail" ? expected[current].failures : expected[current].completions);
        EXPECT_EQ(level, op == "fail" ? current : current + 1) << line.dump();
      }
    }
    if (line["kind"] == "analytics") {
      ++analyticsLines;
      if (line["sdk"] == "publisher") publisherLines.emplace_back(line["event"], line["level"]);
    }
  }
  ASSERT_EQ(levelLines.size(), 7u) << "three levels that end, and the level after them loaded";
  EXPECT_EQ(publisherLines, levelLines) << "the publisher heard of every level event, with its number";

  Outcome report = Sillage({"analytics", "--data-dir", D(), "--json"});
  ASSERT_EQ(report.code, 0) << report.err;
  const auto doc = nlohmann::json::parse(report.out);
  EXPECT_EQ(doc["events"], analyticsLines);
  EXPECT_EQ(doc["sessions"], 1);
  ASSERT_EQ(doc["levels"].size(), expected.size()) << doc.dump();
  for (const auto& level : doc["levels"]) {
    SCOPED_TRACE(level.dump());
    const Figures& f = expected[level["level"].get<int>()];
    EXPECT_EQ(level["starts"], f.starts);
    EXPECT_EQ(level["failures"], f.failures);
    EXPECT_EQ(level["completions"], f.completions);
    EXPECT_DOUBLE_EQ(level["completionRate"].get<double>(), static_cast<double>(f.completions) / f.starts);
  }

  Outcome table = Sillage({"analytics", "--data-dir", D()});
  ASSERT_EQ(table.code, 0) << table.err;
  EXPECT_EQ(table.out.rfind("level  starts  failures  completions  completion rate\n", 0), 0u) << table.out;
  EXPECT_NE(table.out.find(std::to_string(analyticsLines) + " events from 1 session"), std::string::npos);
}

TEST_F(AnalyticsEndToEndTest, WithACollectorTheRunsEventsAreForwardedAndNoneIsLost) {
  Collector collector;
  ASSERT_TRUE(collector.Start());
  Outcome run = Sillage({"--headless", "--max-seconds", "4", "--trace", Trace(), "--data-dir", D(),
                         "--analytics-url", collector.url()});
  ASSERT_EQ(run.code, 3) << run.err;  // nobody plays: the level cannot end
  EXPECT_EQ(run.err, "");

  std::vector<std::string> traced;  // sdk/event of every analytics line
  std::vector<nlohmann::json> posts;
  for (const auto& line : ReadTrace(Trace())) {
    if (line["kind"] == "analytics")
      traced.push_back(line["sdk"].get<std::string>() + "/" + line["event"].get<std::string>());
    if (line["kind"] == "http" && line["url"] == collector.url()) posts.push_back(line);
  }
  ASSERT_EQ(traced.size(), 5u);
  ASSERT_FALSE(posts.empty());
  std::vector<std::string> sent;  // what the batches handed to the client held, in order
  for (const auto& post : posts) {
    const auto batch = nlohmann::json::parse(post["body"].get<std::string>());
    for (const auto& e : batch["events"])
      sent.push_back(e["sdk"].get<std::string>() + "/" + e["event"].get<std::string>());
  }
  // In trace order; how many batches go out before the run ends depends on the collector's real
  // answer time (a loaded machine may send only the first), so what was sent is a start of it.
  ASSERT_LE(sent.size(), traced.size());
  EXPECT_EQ(sent, std::vector<std::string>(traced.begin(), traced.begin() + static_cast<long>(sent.size())));

  // Nothing lost: every event reached the collector or is still in the store for the next run.
  std::set<std::int64_t> accounted;
  for (const auto& body : collector.bodies())
    for (auto id : BatchIds(body)) accounted.insert(id);
  auto store = OpenStore(Data());
  for (const auto& row : All(*store)) accounted.insert(row.id);
  EXPECT_EQ(accounted, (std::set<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(AnalyticsEndToEndTest, TheCollectorAddressIsCheckedAndTheFlagWinsOverTheVariable) {
  Outcome bad = Sillage({"--headless", "--data-dir", D(), "--analytics-url", "https://user:pw@example.com/"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("--analytics-url"), std::string::npos) << bad.err;

  ::setenv("SILLAGE_ANALYTICS_URL", "ftp://example.com/", 1);
  Outcome variable = Sillage({"--headless", "--data-dir", D(), "--max-seconds", "0.5"});
  EXPECT_EQ(variable.code, 3) << "a bad setting does not stop the game";
  EXPECT_NE(variable.err.find("SILLAGE_ANALYTICS_URL"), std::string::npos) << variable.err;

  Outcome flag = Sillage({"--headless", "--data-dir", D(), "--max-seconds", "0.5", "--analytics-url",
                          "http://127.0.0.1:9/collect"});
  EXPECT_EQ(flag.code, 3);
  EXPECT_EQ(flag.err.find("SILLAGE_ANALYTICS_URL"), std::string::npos) << flag.err;
}

}  // namespace
}  // namespace analytics_test
