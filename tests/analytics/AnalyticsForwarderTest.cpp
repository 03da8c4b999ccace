// Forwarding the store to a real collector on 127.0.0.1 through the real HTTP client: batches in
// order, rows removed only after a 2xx answer, back-off on the world's clock while the collector
// fails or is down, and what is left at the end of a run sent by the next one.

#include "AnalyticsTestSupport.h"
#include "backends/AnalyticsForwarder.h"
#include "backends/BackgroundHttpClient.h"
#include "engine/core/Log.h"

namespace analytics_test {
namespace {

using engine::AnalyticsForwarder;
using engine::AnalyticsForwarderOptions;
using engine::LogLevel;

// What the client was handed, on the world's real clock.
struct Attempt {
  double sent = 0;
  double answered = -1;  // -1 while waiting
  bool ok = false;
  bool responded = false;
  std::vector<std::int64_t> ids;
  std::size_t othersPending = 0;  // requests of the client still outstanding when this one went
  std::int64_t rowsInStore = 0;   // when this one went
};

class AnalyticsForwarderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    store = OpenStore(Data());
    ASSERT_TRUE(store);
    engine::BackgroundHttpOptions quick;
    quick.readTimeout = std::chrono::milliseconds(500);
    quick.writeTimeout = std::chrono::milliseconds(500);
    http = std::make_shared<engine::BackgroundHttpClient>(world, quick);
    http->SetRequestObserver([this](const engine::HttpRequest& r) {
      Attempt a;
      a.sent = world.clock().realTime();
      a.ids = BatchIds(r.body);
      a.othersPending = http->Pending();
      a.rowsInStore = Count(*store);
      attempts.push_back(a);
    });
    http->SetResultObserver([this](const engine::HttpRequest&, const engine::HttpResult& result) {
      attempts.back().answered = world.clock().realTime();
      attempts.back().ok = result.ok();
      attempts.back().responded = result.responded;
    });
  }
  void TearDown() override {
    forwarder.reset();
    http.reset();
    store.reset();
    TempDirTest::TearDown();
  }

  void Append(int n, const std::string& session = "earlier-run") {
    std::string error;
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(store->Append(
          session, {"publisher", "level_started", {{"level", i}, {"marker", "payload-marker"}}}, error))
          << error;
  }
  void Install(const std::string& url, AnalyticsForwarderOptions options) {
    forwarder = AnalyticsForwarder::Install(world, *store, *http, url, "this-run", options);
  }
  bool Answered(std::size_t n) { return attempts.size() >= n && attempts[n - 1].answered >= 0; }
  static AnalyticsForwarderOptions Options(std::size_t batch, double flushDelay = 0) {
    AnalyticsForwarderOptions o;
    o.batchSize = batch;
    o.flushDelay = flushDelay;
    o.initialBackoff = 1;
    o.maxBackoff = 2;
    return o;
  }

  engine::World world;
  engine::LogCapture log{world.log()};
  std::unique_ptr<engine::AnalyticsStore> store;
  std::shared_ptr<engine::BackgroundHttpClient> http;
  std::shared_ptr<AnalyticsForwarder> forwarder;
  std::vector<Attempt> attempts;
};

TEST_F(AnalyticsForwarderTest, ServerErrorsDelayTheBatchesWhichThenGoInOrderAndOnlyThenLeaveTheStore) {
  Collector collector([](int n) { return n < 3 ? 500 : 200; });
  ASSERT_TRUE(collector.Start());
  Append(7);
  Install(collector.url(), Options(3));
  ASSERT_TRUE(StepUntil(world, [&] { return Count(*store) == 0; }));

  ASSERT_EQ(attempts.size(), 6u);
  using Ids = std::vector<std::int64_t>;
  const Ids first{1, 2, 3};
  const std::vector<Ids> ids{first, first, first, first, {4, 5, 6}, {7}};
  const std::vector<bool> ok{false, false, false, true, true, true};
  const std::vector<std::int64_t> inStore{7, 7, 7, 7, 4, 1};
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(attempts[i].ids, ids[i]);
    EXPECT_EQ(attempts[i].ok, ok[i]);
    EXPECT_EQ(attempts[i].rowsInStore, inStore[i]) << "rows stay until a 2xx answer";
    EXPECT_EQ(attempts[i].othersPending, 0u) << "one batch in flight at most";
  }
  // After each failure the wait doubles (1 s, then 2 s, the cap); after a success the next
  // batch goes in the same frame.
  const std::vector<double> waits{1, 2, 2, 0, 0};
  for (std::size_t i = 0; i + 1 < attempts.size(); ++i) {
    SCOPED_TRACE(i);
    const double gap = attempts[i + 1].sent - attempts[i].answered;
    EXPECT_GE(gap, waits[i] - 1e-6);
    EXPECT_LE(gap, waits[i] + kFrame + 1e-6);
  }
  EXPECT_EQ(forwarder->rowsDelivered(), 7u);
  EXPECT_EQ(forwarder->batchesDelivered(), 3u);
  EXPECT_FALSE(forwarder->collectorDown());
  EXPECT_EQ(forwarder->backoff(), 0);

  const auto bodies = collector.bodies();
  ASSERT_EQ(bodies.size(), 6u);
  const auto batch = nlohmann::json::parse(bodies[4]);
  EXPECT_EQ(batch["session"], "this-run");
  ASSERT_EQ(batch["events"].size(), 3u);
  const auto& e = batch["events"][0];
  EXPECT_EQ(e["id"], 4);
  EXPECT_EQ(e["session"], "earlier-run");
  EXPECT_EQ(e["sdk"], "publisher");
  EXPECT_EQ(e["event"], "level_started");
  EXPECT_EQ(e["values"], (nlohmann::json{{"level", 3}, {"marker", "payload-marker"}}));
  EXPECT_EQ(e["time"].get<std::string>().size(), 24u);
  for (const auto& type : collector.contentTypes()) EXPECT_EQ(type, "application/json");

  // One warning for the whole spell of failures, one note when it answers again; no bodies.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "status 500"), 1);
  EXPECT_EQ(log.CountContaining(LogLevel::Info, "answers again"), 1);
  for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("payload-marker"), std::string::npos);
}

TEST_F(AnalyticsForwarderTest, ACollectorThatIsDownLosesNothingAndTheNextRunSendsWhatIsLeft) {
  int port = 0;
  {
    Collector probe;
    ASSERT_TRUE(probe.Start());
    port = probe.port();
  }  // stopped: the port refuses connections now
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/collect?key=hunter2";
  Append(2);
  Install(url, Options(50));
  ASSERT_TRUE(StepUntil(world, [&] { return Answered(3); }));
  for (const Attempt& a : attempts) {
    EXPECT_FALSE(a.responded);
    EXPECT_EQ(a.ids, (std::vector<std::int64_t>{1, 2}));
  }
  EXPECT_TRUE(forwarder->collectorDown());
  EXPECT_EQ(Count(*store), 2);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "warned once, not at every retry";
  ASSERT_EQ(
      log.CountContaining(LogLevel::Warning, "http://127.0.0.1:" + std::to_string(port) + "/collect?..."), 1);
  for (const auto& entry : log.Entries()) EXPECT_EQ(entry.text.find("hunter2"), std::string::npos);

  // The run ends; the next one records another event and finds the collector up.
  forwarder.reset();
  Append(1, "next-run");
  Collector collector;
  ASSERT_TRUE(collector.Start(port));
  attempts.clear();
  const double start = world.clock().realTime();
  Install(url, Options(50));
  ASSERT_TRUE(StepUntil(world, [&] { return Count(*store) == 0; }));
  ASSERT_EQ(collector.count(), 1u);
  EXPECT_EQ(BatchIds(collector.bodies()[0]), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_LE(attempts.front().sent, start + kFrame + 1e-6) << "what is left goes in the first frame";
}

TEST_F(AnalyticsForwarderTest, NewEventsWaitTheFlushDelayUnlessTheyFillABatch) {
  Collector collector;
  ASSERT_TRUE(collector.Start());
  Install(collector.url(), Options(3, /*flushDelay=*/2));
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_TRUE(attempts.empty()) << "an empty store sends nothing";

  const double t0 = world.clock().realTime();
  Append(1);
  forwarder->Wake();
  ASSERT_TRUE(StepUntil(world, [&] { return Answered(1); }));
  EXPECT_GE(attempts[0].sent, t0 + 2 - 1e-6);
  EXPECT_LE(attempts[0].sent, t0 + 2 + kFrame + 1e-6);

  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  const double t1 = world.clock().realTime();
  for (int i = 0; i < 3; ++i) {
    Append(1);
    forwarder->Wake();
  }
  ASSERT_TRUE(StepUntil(world, [&] { return Answered(2); }));
  EXPECT_LE(attempts[1].sent, t1 + kFrame + 1e-6) << "a full batch goes at once";
  EXPECT_EQ(attempts[1].ids, (std::vector<std::int64_t>{2, 3, 4}));
  ASSERT_TRUE(StepUntil(world, [&] { return Count(*store) == 0; }));
}

TEST(CollectorUrl, OnlyPlainHttpAddressesWithoutCredentialsAreAccepted) {
  for (const char* good : {"http://127.0.0.1:8080/collect", "http://localhost/a/b?key=1",
                           "http://[::1]:9000/", "http://collector.example.com"}) {
    EXPECT_EQ(engine::CheckCollectorUrl(good), "") << good;
  }
  struct Case {
    const char* url;
    const char* why;
  } bad[] = {
      {"", "empty"},
      {"https://collector.example.com/", "http://"},
      {"file:///etc/passwd", "http://"},
      {"http://", "no host"},
      {"http://user:secret@host/", "user name or password"},
      {"http://host:0/", "bad port"},
      {"http://host:99999/", "bad port"},
      {"http://host:/", "empty port"},
      {"http://ho st/", "space"},
      {"http://host/\r\nX-Evil: 1", "control character"},
      {"http://host/#frag", "fragment"},
      {"http://host?x=1", "'/'"},
      {"http://ho$t/", "bad host"},
      {"http://[::1/", "unclosed"},
  };
  for (const Case& c : bad) {
    const std::string why = engine::CheckCollectorUrl(c.url);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.url << ": " << why;
  }
  EXPECT_EQ(engine::CollectorUrlForMessages("http://h/c?key=secret"), "http://h/c?...");
  EXPECT_EQ(engine::CollectorUrlForMessages("http://h/c"), "http://h/c");
}

}  // namespace
}  // namespace analytics_test
