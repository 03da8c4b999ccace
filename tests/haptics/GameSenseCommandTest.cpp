// `sillage gamesense` against a real GameSense stand-in on 127.0.0.1: registrations and one
// event of each strength, in order and byte for byte; and its failures.

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "HapticsTestSupport.h"
#include "app/GameSenseCommand.h"

namespace haptics_test {
namespace {

using game::TapticQuor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs RunGameSense in the test process with its arguments and two string streams, while an
// httplib server on another thread records each POST as path and body. Config() writes the file
// that tells the command where to connect, and Run() returns the exit code: 0 for success, 1 for a
// bad config or usage, 2 for a server that doesn't answer. The server's threads fill got, so it is
// read under mutex. The destructor stops the server and joins its thread before the members go,
// then resets TapticQuor's static state.
class GameSenseCommandTest : public ::testing::Test {
 protected:
  GameSenseCommandTest() {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("sillage-gamesense-cmd-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    server.Post("/.*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      got.push_back(req.path + " " + req.body);
      res.status = 200;
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!server.is_running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  }
  ~GameSenseCommandTest() override {
    server.stop();
    thread.join();
    fs::remove_all(dir);
    TapticQuor::ResetState();
  }
  // Overwrites the same file at each call. The temporary stream closes at the end of its
  // statement, so the text is written out before the path is used.
  std::string Config(const std::string& address) {
    fs::path p = dir / "coreProps.json";
    std::ofstream(p) << R"({"address": ")" << address << R"("})";
    return p.string();
  }
  int Run(std::vector<std::string> args) { return sillage::RunGameSense(args, out, err); }

  fs::path dir;
  httplib::Server server;
  int port = -1;
  std::thread thread;
  std::mutex mutex;
  std::vector<std::string> got;
  std::ostringstream out, err;
};

TEST_F(GameSenseCommandTest, RegistersTheThreeEventsAndSendsOneOfEach) {
  ASSERT_TRUE(server.is_running());
  ASSERT_EQ(Run({"--config", Config("127.0.0.1:" + std::to_string(port))}), 0) << err.str();
  std::lock_guard lock(mutex);
  // Values 1, 2 and 3 without a gap show that no event was dropped, as a dropped one would still
  // use up its number.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "/bind_game_event " + TapticQuor::RegistrationBody(TapticQuor::TapType::Light),
                     "/bind_game_event " + TapticQuor::RegistrationBody(TapticQuor::TapType::Medium),
                     "/bind_game_event " + TapticQuor::RegistrationBody(TapticQuor::TapType::Heavy),
                     R"(/game_event {"game": "QUOR","event": "LIGHT","data": {"value":1}})",
                     R"(/game_event {"game": "QUOR","event": "MEDIUM","data": {"value":2}})",
                     R"(/game_event {"game": "QUOR","event": "HEAVY","data": {"value":3}})",
                 }));
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/game_event";
  EXPECT_NE(out.str().find("POST " + url + R"( {"game": "QUOR","event": "HEAVY","data": {"value":3}})"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("sent 6 of 6 requests: 6 answered, 0 failed"), std::string::npos) << out.str();
}

TEST_F(GameSenseCommandTest, AServerThatIsDownIsReportedWithItsOwnExitCode) {
  LoopbackSocket down(/*listening=*/false);
  ASSERT_TRUE(down.ok());
  // Also covers the --config=PATH form and the host name localhost.
  EXPECT_EQ(Run({"--config=" + Config("localhost:" + std::to_string(down.port()))}), 2);
  EXPECT_NE(err.str().find("did not answer"), std::string::npos) << err.str();
}

TEST_F(GameSenseCommandTest, ABadConfigOrUsageStopsBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string missing = (dir / "absent.json").string();
  for (const Case& c :
       {Case{{"--config", missing}, missing},
        Case{{"--config", Config("192.168.0.9:51248")}, "not a loopback host:port"},
        Case{{"--config"}, "--config needs a value"}, Case{{"--config="}, "--config needs a file path"},
        Case{{"--loud"}, "unknown option '--loud'"}}) {
    SCOPED_TRACE(c.message);
    // err keeps the text of earlier runs, so without this a message from a previous case could
    // satisfy the search.
    err.str("");
    EXPECT_EQ(Run(c.args), 1);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  std::lock_guard lock(mutex);
  EXPECT_TRUE(got.empty());
}

TEST_F(GameSenseCommandTest, HelpNamesTheConfigOption) {
  EXPECT_EQ(Run({"--help"}), 0);
  // Help counts as a success, so its text is expected in out and not in err.
  EXPECT_NE(out.str().find("--config PATH"), std::string::npos);
}

}  // namespace
}  // namespace haptics_test
