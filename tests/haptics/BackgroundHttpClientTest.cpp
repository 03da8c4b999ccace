// The real HTTP client against real sockets on 127.0.0.1 only: a cpp-httplib server started by
// the test, a port that refuses connections, and one that accepts and never answers. Every wait
// on the network is bounded.

#include <httplib.h>

#include <atomic>
#include <mutex>

#include "HapticsTestSupport.h"
#include "backends/BackgroundHttpClient.h"

namespace haptics_test {
namespace {

using engine::BackgroundHttpClient;
using engine::BackgroundHttpOptions;
using engine::HttpResult;
using game::TapticQuor;
using namespace std::chrono_literals;

// Exchanges run on the client's worker while the test steps the world, and a completion reaches
// the test only through a frame, where it fills an Outcome. LoopbackServer records POSTs on
// httplib's threads under a mutex and hands the test copies; LoopbackSocket supplies the ports
// that refuse or stay mute. Quick() lets a failing exchange end soon by itself, while tests that
// need a long hang set a 60 s read timeout and rely on the client's destructor to cut it off.
struct Received {
  std::string method, path, body, contentType;
  std::size_t contentTypes;  // how many Content-Type headers came
};

// An HTTP server on 127.0.0.1 and a free port, answering every POST with `status` and `answer`.
class LoopbackServer {
 public:
  // Returns once the server is running or after 5 s at the latest; a failed bind or start shows as
  // running() being false, which the tests assert before they use the port.
  explicit LoopbackServer(int status = 200, std::string answer = "")
      : status_(status), answer_(std::move(answer)) {
    server_.Post("/.*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The handler runs on an httplib thread while the test polls count(), so the list needs
        // the lock. The answer is filled in outside it, since status_ and answer_ don't change
        // after construction.
        std::lock_guard lock(mutex_);
        // get_header_value yields a single value, so a Content-Type sent twice would go unnoticed
        // without the count beside it.
        received_.push_back({req.method, req.path, req.body, req.get_header_value("Content-Type"),
                             req.get_header_value_count("Content-Type")});
      }
      res.status = status_;
      res.set_content(answer_, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    // stop() makes listen_after_bind return, so the join can finish. Both come before the members
    // go, because the handler uses mutex_ and received_, which are destroyed ahead of server_.
    // After a failed bind there is no thread to join.
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool running() const { return server_.is_running(); }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return received_.size();
  }

 private:
  httplib::Server server_;
  int status_;
  std::string answer_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
};

class BackgroundHttpClientTest : public HapticsWorld {
 protected:
  // A result slot that a completion fills on the main thread.
  struct Outcome {
    bool done = false;
    HttpResult result;
    std::thread::id thread;
    bool inFrame = false;
  };
  // The completion writes through a reference, so o must stay in place while a frame can still
  // deliver. It also notes its thread and whether a frame is running, which lets a test check
  // where it was called.
  engine::HttpCompletion Into(Outcome& o) {
    return [&o, this](const HttpResult& r) {
      o.done = true;
      o.result = r;
      o.thread = std::this_thread::get_id();
      o.inFrame = world.inFrame();
    };
  }
  static BackgroundHttpOptions Quick() {
    BackgroundHttpOptions o;
    o.connectTimeout = 1000ms;
    o.readTimeout = 300ms;
    o.writeTimeout = 300ms;
    return o;
  }
  static std::string Url(int port, const std::string& path = "/game_event") {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  const engine::HttpHeaders json{{"Content-Type", "application/json"}};
};

TEST_F(BackgroundHttpClientTest, TheBridgesRequestsReachARealServerByteForByte) {
  LoopbackServer server;
  ASSERT_TRUE(server.running());
  world.services().Set<engine::HttpClient>(std::make_shared<BackgroundHttpClient>(world, Quick()));
  ASSERT_TRUE(TapticQuor::SetAddress(server.address()));

  TapticQuor::RegisterEvents();
  // All three registrations must have arrived before the event is sent: they take the send guard
  // too, and an event sent while it is held is dropped, so the count would stay at three.
  ASSERT_TRUE(StepUntil(world, [&] { return server.count() == 3; }));
  TapticQuor::SendEvent("light");
  ASSERT_TRUE(StepUntil(world, [&] { return server.count() == 4; }));

  auto got = server.received();
  const std::vector<std::string> bodies = {TapticQuor::RegistrationBody(TapticQuor::TapType::Light),
                                           TapticQuor::RegistrationBody(TapticQuor::TapType::Medium),
                                           TapticQuor::RegistrationBody(TapticQuor::TapType::Heavy),
                                           R"({"game": "QUOR","event": "LIGHT","data": {"value":1}})"};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].method, "POST");
    EXPECT_EQ(got[i].path, i < 3 ? "/bind_game_event" : "/game_event");
    EXPECT_EQ(got[i].body, bodies[i]);
    EXPECT_EQ(got[i].contentType, "application/json");
    EXPECT_EQ(got[i].contentTypes, 1u);
  }
}

TEST_F(BackgroundHttpClientTest, ACompletionGetsTheAnswerOnTheMainThreadInsideAFrame) {
  LoopbackServer server(201, "pong");
  ASSERT_TRUE(server.running());
  BackgroundHttpClient client(world, Quick());
  Outcome o;
  client.PostAsync(Url(server.port()), json, "{}", Into(o));
  EXPECT_FALSE(o.done) << "never inside PostAsync";
  ASSERT_TRUE(StepUntil(world, [&] { return o.done; }));
  EXPECT_TRUE(o.result.ok());
  EXPECT_EQ(o.result.status, 201);
  EXPECT_EQ(o.result.body, "pong");
  EXPECT_EQ(o.thread, std::this_thread::get_id());
  EXPECT_TRUE(o.inFrame);
  EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(BackgroundHttpClientTest, AServerThatIsDownFailsQuietly) {
  LoopbackSocket down(/*listening=*/false);
  ASSERT_TRUE(down.ok());
  BackgroundHttpClient client(world, Quick());
  Outcome o;
  client.PostAsync(Url(down.port()), json, "{}", Into(o));
  EXPECT_EQ(client.Pending(), 1u);
  ASSERT_TRUE(StepUntil(world, [&] { return o.done; }));
  EXPECT_FALSE(o.result.responded);
  EXPECT_FALSE(o.result.error.empty());
  EXPECT_EQ(client.Pending(), 0u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(BackgroundHttpClientTest, AServerThatNeverAnswersCostsTheFramesNothingAndTimesOut) {
  LoopbackSocket silent(/*listening=*/true);
  ASSERT_TRUE(silent.ok());
  BackgroundHttpClient client(world, Quick());
  Outcome o;
  client.PostAsync(Url(silent.port()), json, "{}", Into(o));
  Frames(10);  // frames go on while the exchange hangs
  // Holds only if the ten steps take less real time than the 300 ms read timeout; a step that
  // waited for the exchange would use it up.
  EXPECT_FALSE(o.done);
  EXPECT_EQ(client.Pending(), 1u);
  ASSERT_TRUE(StepUntil(world, [&] { return o.done; })) << "the read timeout ends it";
  EXPECT_FALSE(o.result.responded);
  EXPECT_FALSE(o.result.error.empty());
}

TEST_F(BackgroundHttpClientTest, TheDestructorCutsAHangingExchangeShort) {
  LoopbackSocket silent(/*listening=*/true);
  ASSERT_TRUE(silent.ok());
  BackgroundHttpOptions slow;
  slow.readTimeout = 60s;
  slow.writeTimeout = 60s;
  Outcome o;
  auto client = std::make_unique<BackgroundHttpClient>(world, slow);
  client->PostAsync(Url(silent.port()), json, "{}", Into(o));
  ASSERT_TRUE(StepUntil(world, [&] { return client->Queued() == 0; })) << "the worker took the request";
  std::this_thread::sleep_for(50ms);  // let it get as far as waiting for the answer
  const auto start = std::chrono::steady_clock::now();
  client.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s)
      << "a 60 s read timeout must not hold the destructor";
  // A completion left behind in the world would run in these frames and write to o.
  Frames(5);
  EXPECT_FALSE(o.done) << "no completion after the client is gone";
}

TEST_F(BackgroundHttpClientTest, AFullQueueRefusesTheNewRequestAtOnceAndCountsIt) {
  LoopbackSocket silent(/*listening=*/true);
  ASSERT_TRUE(silent.ok());
  BackgroundHttpOptions o = Quick();
  o.readTimeout = 60s;
  o.queueCapacity = 1;
  BackgroundHttpClient client(world, o);
  Outcome first, second, third;
  client.PostAsync(Url(silent.port()), json, "1", Into(first));
  // The first request has to leave the queue for the worker; otherwise it would take the only slot
  // itself and the second would be refused.
  ASSERT_TRUE(StepUntil(world, [&] { return client.Queued() == 0; }));
  client.PostAsync(Url(silent.port()), json, "2", Into(second));
  client.PostAsync(Url(silent.port()), json, "3", Into(third));
  // Request 1 hangs in the worker, 2 fills the single slot and 3 is refused. The count rises at
  // once, but the third completion still waits for the next frame.
  EXPECT_EQ(client.DroppedCount(), 1u);
  EXPECT_EQ(client.Queued(), 1u);
  Frames(1);
  ASSERT_TRUE(third.done);
  EXPECT_FALSE(third.result.responded);
  EXPECT_EQ(third.result.error, "request queue full");
  EXPECT_FALSE(first.done);
  EXPECT_FALSE(second.done);
}

TEST_F(BackgroundHttpClientTest, OnlyWellFormedHttpUrlsAreTried) {
  BackgroundHttpClient client(world, Quick());
  // Among the faults: ports 0 and 65536 sit just outside the range 1 to 65535, the IPv6 hosts lack
  // a closing bracket or both brackets, one URL carries user info and the last has a raw space.
  const char* urls[] = {"https://127.0.0.1:9/x",
                        "127.0.0.1:9/x",
                        "http://127.0.0.1:0/x",
                        "http://127.0.0.1:65536/x",
                        "http:///x",
                        "http://[::1/x",
                        "http://::1:80/x",
                        "http://a@127.0.0.1:9/x",
                        "http://127.0.0.1:9/a b"};
  // Sized up front because the completions hold references to the elements; growing the vector
  // later would leave them dangling.
  std::vector<Outcome> outcomes(std::size(urls));
  for (std::size_t i = 0; i < std::size(urls); ++i) client.PostAsync(urls[i], json, "{}", Into(outcomes[i]));
  ASSERT_TRUE(StepUntil(world, [&] { return client.Pending() == 0; }));
  for (std::size_t i = 0; i < std::size(urls); ++i) {
    SCOPED_TRACE(urls[i]);
    EXPECT_TRUE(outcomes[i].done);
    EXPECT_FALSE(outcomes[i].result.responded);
    EXPECT_NE(outcomes[i].result.error.find(urls[i]), std::string::npos) << outcomes[i].result.error;
  }
}

TEST_F(BackgroundHttpClientTest, AHeaderThatWouldBreakItsLineIsRefusedBeforeSending) {
  LoopbackServer server;
  ASSERT_TRUE(server.running());
  BackgroundHttpClient client(world, Quick());
  Outcome o;
  // The CR LF would end the X-Note line and turn the rest of the value into a second header.
  client.PostAsync(Url(server.port()), {{"X-Note", "a\r\nX-Injected: 1"}}, "{}", Into(o));
  ASSERT_TRUE(StepUntil(world, [&] { return o.done; }));
  EXPECT_FALSE(o.result.responded);
  EXPECT_NE(o.result.error.find("X-Note"), std::string::npos);
  // The server is up and records what it gets, so zero shows the refusal came before sending.
  EXPECT_EQ(server.count(), 0u);
}

TEST_F(BackgroundHttpClientTest, AnAnswerLongerThanTheLimitIsCutOffAsAFailure) {
  LoopbackServer server(200, std::string(64 * 1024, 'x'));
  ASSERT_TRUE(server.running());
  BackgroundHttpOptions o = Quick();
  o.maxResponseBytes = 1024;
  BackgroundHttpClient client(world, o);
  Outcome big;
  client.PostAsync(Url(server.port()), json, "{}", Into(big));
  ASSERT_TRUE(StepUntil(world, [&] { return big.done; }));
  // The body is 65536 bytes against a limit of 1024. Although the server answers with status 200,
  // going past the limit counts as no response, so a caller can't mistake a cut-off body for a
  // whole one.
  EXPECT_FALSE(big.result.responded);
  EXPECT_NE(big.result.error.find("longer than 1024"), std::string::npos) << big.result.error;
}

}  // namespace
}  // namespace haptics_test
