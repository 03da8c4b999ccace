#pragma once
// Shared pieces of the analytics tests: a fresh temporary folder per test, events to append, and
// a real HTTP collector on 127.0.0.1 whose answers the test decides.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "backends/AnalyticsStore.h"
#include "engine/core/World.h"

namespace analytics_test {

namespace fs = std::filesystem;
inline constexpr double kFrame = 1.0 / 60.0;

// A folder of the test's own under the system's temporary directory, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / ("sillage-analytics-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Data() const { return dir_ / "data"; }

  fs::path dir_;
};

inline engine::AnalyticsEvent Level(const char* event, int level) {
  return {"publisher", event, {{"level", level}}};
}

// Opens the store of `dir` for writing; fails the test when it cannot.
inline std::unique_ptr<engine::AnalyticsStore> OpenStore(const fs::path& dir) {
  engine::AnalyticsStore::Opened opened = engine::AnalyticsStore::Open(dir);
  EXPECT_TRUE(opened.store) << opened.warning;
  EXPECT_EQ(opened.warning, "");
  return std::move(opened.store);
}

inline std::int64_t Count(engine::AnalyticsStore& store) {
  std::int64_t n = -1;
  std::string error;
  EXPECT_TRUE(store.Count(n, error)) << error;
  return n;
}

inline std::vector<engine::StoredAnalyticsEvent> All(engine::AnalyticsStore& store) {
  std::vector<engine::StoredAnalyticsEvent> rows;
  std::string error;
  EXPECT_TRUE(store.ForEach([&](const engine::StoredAnalyticsEvent& r) { rows.push_back(r); }, error))
      << error;
  return rows;
}

// Steps `world` until `done` holds, pausing a millisecond of wall time per frame so that the
// HTTP worker and the server get their turn. Returns false when `limit` of wall time passed.
inline bool StepUntil(engine::World& world, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    world.Step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A collector on 127.0.0.1: POST /collect answers with whatever `status` returns for the n-th
// request (0-based); every request's body is kept. Start() binds a free port, or the one given.
class Collector {
 public:
  explicit Collector(std::function<int(int)> status = [](int) { return 200; }) : status_(std::move(status)) {
    server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const int n = static_cast<int>(bodies_.size());
      bodies_.push_back(req.body);
      contentTypes_.push_back(req.get_header_value("Content-Type"));
      res.status = status_(n);
      res.set_content("{}", "application/json");
    });
  }
  ~Collector() { Stop(); }

  bool Start(int port = 0) {
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                      : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_.is_running();
  }
  void Stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
  std::vector<std::string> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  std::vector<std::string> contentTypes() const {
    std::lock_guard lock(mutex_);
    return contentTypes_;
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return bodies_.size();
  }

 private:
  std::function<int(int)> status_;
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_, contentTypes_;
};

// The ids of a batch body's events, in order.
inline std::vector<std::int64_t> BatchIds(const std::string& body) {
  std::vector<std::int64_t> ids;
  const nlohmann::json batch = nlohmann::json::parse(body);
  for (const auto& e : batch.at("events")) ids.push_back(e.at("id").get<std::int64_t>());
  return ids;
}

}  // namespace analytics_test
