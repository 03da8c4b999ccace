// A run's analytics wiring: SDK calls reach the store under the run's session and the trace as
// `analytics` lines; problems are warnings and never stop the game; forwarding through the
// session's own pieces reaches a real collector.

#include <fstream>

#include "AnalyticsTestSupport.h"
#include "app/SessionAnalytics.h"
#include "app/Trace.h"
#include "backends/BackgroundHttpClient.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/services/LocalSdks.h"
#include "engine/services/RecordingHttpClient.h"

namespace analytics_test {
namespace {

using engine::LogLevel;
using sillage::SessionAnalytics;

class AnalyticsWiringTest : public TempDirTest {
 protected:
  // Level events as the game sends them, and one of each other SDK's.
  void Play() {
    sdks.social->Init({}, {});
    sdks.gameAnalytics->Initialize();
    Publisher().LevelStarted(7);
    sdks.gameAnalytics->NewProgressionEvent(engine::ProgressionStatus::Start, "7");
    Publisher().LevelCompleted(8, {{"stars", "3"}});
  }

  // Through the interface, as the game calls it (its default arguments live there).
  engine::PublisherSdk& Publisher() { return *sdks.publisher; }

  engine::World world;
  engine::LogCapture log{world.log()};
  engine::LocalSdks sdks = engine::LocalSdks::Install(world);
};

TEST_F(AnalyticsWiringTest, EverySdkCallIsAppendedUnderTheRunsSession) {
  std::string session;
  {
    SessionAnalytics analytics(world, {Data(), "", {}});
    ASSERT_TRUE(analytics.recorder());
    EXPECT_FALSE(analytics.store()) << "with no collector, a new store is the writer's to make";
    EXPECT_TRUE(analytics.warnings().empty());
    session = analytics.session();
    Play();
  }
  Publisher().LevelStarted(8);  // after the recorder is gone: not recorded, no crash

  auto store = OpenStore(Data());
  auto rows = All(*store);
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> expected = {{"social", "init"},
                                                                     {"game_analytics", "initialize"},
                                                                     {"publisher", "level_started"},
                                                                     {"game_analytics", "progression"},
                                                                     {"publisher", "level_completed"}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].session, session);
    EXPECT_EQ(std::make_pair(rows[i].sdk, rows[i].event), expected[i]);
  }
  EXPECT_EQ(rows[2].values, (nlohmann::json{{"level", 7}}));
  EXPECT_EQ(rows[3].values, (nlohmann::json{{"status", "start"}, {"progression", "7"}}));
  EXPECT_EQ(rows[4].values, (nlohmann::json{{"level", 8}, {"params", {{"stars", "3"}}}}));

  SessionAnalytics next(world, {Data(), "", {}});
  EXPECT_NE(next.session(), session) << "each run has a session of its own";
}

TEST_F(AnalyticsWiringTest, ProblemsAreOneWarningEachAndTheGameRunsOn) {
  std::ofstream(dir_ / "plain") << "a file where the data directory should be";
  // With a collector or without one (when the writer would make a new store), before the game starts.
  for (const char* collector : {"http://127.0.0.1:9/collect", ""}) {
    SCOPED_TRACE(collector);
    log.Clear();
    {
      SessionAnalytics analytics(world, {dir_ / "plain", collector, {}});
      EXPECT_FALSE(analytics.store());
      EXPECT_FALSE(analytics.forwarder());
      ASSERT_EQ(analytics.warnings().size(), 1u);
      Play();
      world.Step(kFrame);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, (dir_ / "plain").string()), 1);
  }

  log.Clear();
  {
    SessionAnalytics analytics(world, {Data(), "https://collector.example.com/", {}});
    EXPECT_TRUE(analytics.store());
    EXPECT_FALSE(analytics.forwarder());
    Play();
    ASSERT_TRUE(analytics.Flush());
    EXPECT_EQ(Count(*analytics.store()), 5) << "events are still recorded";
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "http://"), 1);
}

TEST_F(AnalyticsWiringTest, WithACollectorTheRunsEventsReachItAndLeaveTheStore) {
  Collector collector;
  ASSERT_TRUE(collector.Start());
  world.services().Set<engine::HttpClient>(std::make_shared<engine::BackgroundHttpClient>(world));
  engine::AnalyticsForwarderOptions quick;
  quick.flushDelay = 0.5;
  SessionAnalytics analytics(world, {Data(), collector.url(), quick});
  ASSERT_TRUE(analytics.forwarder());
  Play();
  ASSERT_TRUE(analytics.Flush());
  ASSERT_TRUE(StepUntil(world, [&] { return collector.count() > 0 && Count(*analytics.store()) == 0; }));
  ASSERT_EQ(collector.count(), 1u) << "the five events went together after the flush delay";
  const auto batch = nlohmann::json::parse(collector.bodies()[0]);
  EXPECT_EQ(batch["session"], analytics.session());
  ASSERT_EQ(batch["events"].size(), 5u);
  EXPECT_EQ(batch["events"][4]["values"]["params"]["stars"], "3");
}

TEST_F(AnalyticsWiringTest, TheTraceWritesAnAnalyticsLinePerEventWithItsValuesBeside) {
  const fs::path file = dir_ / "trace.jsonl";
  {
    sillage::Trace trace(world, file.string());
    trace.Attach();
    world.Step(kFrame);
    Play();
    // Values named like the line's own fields go under "values", so none overwrites another.
    world.services().Get<engine::SdkEvents>()->Emit({"publisher", "odd", {{"kind", "x"}, {"n", 1}}});
  }
  Publisher().LevelFailed(8);  // the trace is gone: no line, no crash

  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line);
    if (j["kind"] == "analytics") lines.push_back(j);
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], (nlohmann::json{{"frame", 1},
                                      {"time", kFrame},
                                      {"real", kFrame},
                                      {"kind", "analytics"},
                                      {"sdk", "publisher"},
                                      {"event", "level_started"},
                                      {"level", 7}}));
  EXPECT_EQ(lines[3]["status"], "start");
  EXPECT_EQ(lines[3]["progression"], "7");
  EXPECT_EQ(lines[4]["params"], (nlohmann::json{{"stars", "3"}}));
  EXPECT_EQ(lines[5]["event"], "odd");
  EXPECT_EQ(lines[5]["values"], (nlohmann::json{{"kind", "x"}, {"n", 1}}));
}

// A request's query may carry a key: the trace leaves it out, as the messages do.
TEST_F(AnalyticsWiringTest, TheTraceLeavesARequestsQueryOut) {
  const fs::path file = dir_ / "trace.jsonl";
  world.services().Set<engine::HttpClient>(std::make_shared<engine::RecordingHttpClient>(world));
  {
    sillage::Trace trace(world, file.string());
    trace.Attach();
    world.services().Get<engine::HttpClient>()->PostAsync("http://127.0.0.1:9/collect?key=secret", {}, "{}");
    world.Step(kFrame);
  }
  std::ifstream in(file);
  std::vector<nlohmann::json> http;
  for (std::string line; std::getline(in, line);) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    if (auto j = nlohmann::json::parse(line); j["kind"] == "http") http.push_back(j);
  }
  ASSERT_EQ(http.size(), 1u);
  EXPECT_EQ(http[0]["url"], "http://127.0.0.1:9/collect?...");
}

}  // namespace
}  // namespace analytics_test
