#pragma once
// A run's analytics: every event the world's SDKs receive is appended to the local analytics
// store in the data directory, under a session id of its own, by a writer thread
// (engine::AnalyticsRecorder: no frame waits for the disk or for a lock on the file), and, with a
// collector address, forwarded to the collector from the store. Problems (a store that cannot be
// opened, a bad collector address) are warnings on the world's log; the game runs on without
// what failed. A store that is locked by another program when the run starts is opened by the
// writer once the lock goes; the events wait in memory until then.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/AnalyticsForwarder.h"
#include "backends/AnalyticsRecorder.h"
#include "backends/AnalyticsStore.h"

namespace engine {
class World;
class MainThreadMailbox;
}  // namespace engine

namespace sillage {

struct AnalyticsSetup {
  std::filesystem::path dataDir;
  // Empty: the events stay in the store. Otherwise an http:// collector address.
  std::string collectorUrl;
  engine::AnalyticsForwarderOptions forwarding;
  engine::AnalyticsRecorderOptions recording = {};
};

class SessionAnalytics {
 public:
  // The world's SDK events (engine::SdkEvents) and HTTP client are the ones in its services;
  // `world` must outlive this object.
  SessionAnalytics(engine::World& world, const AnalyticsSetup& setup);
  // Writes the events still waiting (see AnalyticsRecorder::Close); those that cannot be written
  // are one warning.
  ~SessionAnalytics();
  SessionAnalytics(const SessionAnalytics&) = delete;
  SessionAnalytics& operator=(const SessionAnalytics&) = delete;

  const std::string& session() const { return session_; }
  // The main thread's connection to the store (the forwarder's); null when the store could not be
  // opened at the start, and when there is no collector and the writer makes a new store.
  engine::AnalyticsStore* store() const { return store_.get(); }
  // Null when nothing is recorded this run.
  engine::AnalyticsRecorder* recorder() const { return recorder_.get(); }
  // Null without a (usable) collector address.
  engine::AnalyticsForwarder* forwarder() const { return forwarder_.get(); }
  // What was logged as a warning while setting up, for the caller to show too.
  const std::vector<std::string>& warnings() const { return warnings_; }
  // Waits until the events recorded so far are acknowledged by the store (see AnalyticsRecorder).
  bool Flush(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // See AnalyticsRecorder::Settle.
  bool Settle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  void Warn(const std::string& text);

  engine::World& world_;
  std::string session_;
  std::unique_ptr<engine::AnalyticsStore> store_;
  std::shared_ptr<engine::MainThreadMailbox> mailbox_;
  std::shared_ptr<engine::AnalyticsForwarder> forwarder_;
  std::unique_ptr<engine::AnalyticsRecorder> recorder_;
  int observer_ = 0;
  std::vector<std::string> warnings_;
};

}  // namespace sillage
