// The run's analytics written by a thread of its own: a store that another program holds locked,
// at the start or in the middle of a run, loses no event and holds up no frame; the events kept in
// memory and the rows kept in the store are bounded.

#include <sqlite3.h>

#include <algorithm>

#include "analytics/AnalyticsTestSupport.h"
#include "app/SessionAnalytics.h"
#include "backends/AnalyticsRecorder.h"
#include "engine/core/Log.h"
#include "engine/services/LocalSdks.h"

namespace analytics_test {
namespace {

using engine::LogLevel;
using sillage::SessionAnalytics;

// Another program's connection holding the store's write lock until Release; `exclusive` keeps
// every other connection out (readers too), which only works while no other connection is open.
class Locker {
 public:
  explicit Locker(const fs::path& file, bool exclusive = true) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 5000);
    if (exclusive) Exec("PRAGMA locking_mode=EXCLUSIVE");
    Exec(exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
    Exec("CREATE TABLE IF NOT EXISTS lock_holder (x)");
  }
  ~Locker() { Release(); }
  void Release() {
    if (!db_) return;
    Exec("COMMIT");
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  void Exec(const char* sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &message), SQLITE_OK)
        << sql << ": " << (message ? message : "");
    sqlite3_free(message);
  }
  sqlite3* db_ = nullptr;
};

std::vector<int> Levels(engine::AnalyticsStore& store) {
  std::vector<int> levels;
  for (const auto& row : All(store)) levels.push_back(row.values.value("level", -1));
  return levels;
}

class AnalyticsRecorderTest : public TempDirTest {
 protected:
  fs::path File() const { return Data() / engine::AnalyticsStore::kFileName; }
  // Makes the store with its table, as an earlier run would have left it.
  void Existing() { OpenStore(Data()); }
  void Levels(int from, int to) {
    engine::PublisherSdk& publisher = *sdks.publisher;  // its default arguments live on the interface
    for (int level = from; level < to; ++level) publisher.LevelStarted(level);
  }

  engine::World world;
  engine::LogCapture log{world.log()};
  engine::LocalSdks sdks = engine::LocalSdks::Install(world);
};

TEST_F(AnalyticsRecorderTest, AStoreLockedAtTheStartGetsEveryEventOnceTheLockGoes) {
  Existing();
  Locker locker(File());
  {
    SessionAnalytics analytics(world, {Data(), "", {}});
    ASSERT_EQ(analytics.warnings().size(), 1u);
    EXPECT_NE(analytics.warnings()[0].find("locked"), std::string::npos) << analytics.warnings()[0];
    ASSERT_TRUE(analytics.recorder()) << "a lock is waited out, not taken as no store";
    Levels(0, 15);
    // A frame on the virtual clock does not wait for a store that fails: Settle gives up at once.
    EXPECT_FALSE(analytics.Settle());
    EXPECT_EQ(analytics.recorder()->queued(), 15u);
    EXPECT_EQ(analytics.recorder()->acknowledged(), 0u);
    locker.Release();
    EXPECT_TRUE(analytics.Flush());
    EXPECT_EQ(analytics.recorder()->acknowledged(), 15u);
    world.Step(kFrame);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "the lock is one warning";
  EXPECT_EQ(log.CountContaining(LogLevel::Info, "takes events again"), 1);
  auto store = OpenStore(Data());
  std::vector<int> expected;
  for (int level = 0; level < 15; ++level) expected.push_back(level);
  EXPECT_EQ(analytics_test::Levels(*store), expected) << "all of them, in order";
}

TEST_F(AnalyticsRecorderTest, AStoreLockedMidRunDropsNothingAndTellsOnceEachWay) {
  SessionAnalytics analytics(world, {Data(), "", {}});
  ASSERT_TRUE(analytics.recorder());
  Levels(0, 3);
  ASSERT_TRUE(analytics.Flush());
  {
    Locker locker(File(), /*exclusive=*/false);
    Levels(3, 13);
    EXPECT_FALSE(analytics.Settle());
    EXPECT_EQ(analytics.recorder()->acknowledged(), 3u) << "nothing more gets in while it is locked";
    world.Step(kFrame);  // the writer's report reaches the log on the main thread
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "kept in memory"), 1);
  }
  ASSERT_TRUE(analytics.Flush());
  world.Step(kFrame);
  EXPECT_EQ(log.CountContaining(LogLevel::Info, "takes events again"), 1);
  std::vector<int> expected;
  for (int level = 0; level < 13; ++level) expected.push_back(level);
  EXPECT_EQ(analytics_test::Levels(*OpenStore(Data())), expected);
}

// What waits in memory and what stays in the store have limits, the oldest giving way.
TEST_F(AnalyticsRecorderTest, TheQueueAndTheStoreKeepTheNewestWithinTheirLimits) {
  Existing();
  engine::AnalyticsRecorderOptions small;
  small.maxQueued = 4;
  small.maxRows = 6;
  {
    Locker locker(File());
    SessionAnalytics analytics(world, {Data(), "", {}, small});
    ASSERT_TRUE(analytics.recorder());
    Levels(0, 10);
    EXPECT_FALSE(analytics.Settle());
    EXPECT_EQ(analytics.recorder()->dropped(), 6u);
    locker.Release();
    ASSERT_TRUE(analytics.Flush());
    auto store = OpenStore(Data());
    // Four kept, in order: the k that the writer had taken when the queue filled, one after the
    // other (a taken event is never dropped), then the newest 4 - k. k and where they start
    // depend on the thread's timing: a batch whose write failed on the lock is no longer taken,
    // so the oldest of it may go before the writer takes the next batch.
    std::vector<int> kept = analytics_test::Levels(*store);
    ASSERT_EQ(kept.size(), 4u);
    std::size_t taken = 1;
    while (taken < kept.size() && kept[taken] == kept[0] + static_cast<int>(taken)) ++taken;
    for (std::size_t i = taken; i < kept.size(); ++i)
      EXPECT_EQ(kept[i], static_cast<int>(6 + i)) << "the newest follow what the writer had taken";
    const std::vector<int> before = kept;
    Levels(10, 14);
    ASSERT_TRUE(analytics.Flush());
    kept = analytics_test::Levels(*store);
    ASSERT_EQ(kept.size(), 6u) << "pruned to the limit";
    EXPECT_EQ(std::vector<int>(kept.begin() + 2, kept.end()), (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(std::vector<int>(kept.begin(), kept.begin() + 2),
              std::vector<int>(before.begin() + 2, before.end()))
        << "the oldest rows went";
    world.Step(kFrame);
  }
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "the oldest are dropped"), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "limit of 6 events"), 1);
}

}  // namespace
}  // namespace analytics_test
