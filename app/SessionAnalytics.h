#pragma once
// A run's analytics: every event the world's SDKs receive is appended to the local analytics
// store in the data directory, under a session id of its own, and, with a collector address,
// forwarded to the collector from the store. Problems (a store that cannot be opened, a bad
// collector address) are warnings on the world's log; the game runs on without what failed.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/AnalyticsForwarder.h"
#include "backends/AnalyticsStore.h"

namespace engine {
class World;
}

namespace sillage {

struct AnalyticsSetup {
  std::filesystem::path dataDir;
  // Empty: the events stay in the store. Otherwise an http:// collector address.
  std::string collectorUrl;
  engine::AnalyticsForwarderOptions forwarding;
};

class SessionAnalytics {
 public:
  // The world's SDK events (engine::SdkEvents) and HTTP client are the ones in its services;
  // `world` must outlive this object.
  SessionAnalytics(engine::World& world, const AnalyticsSetup& setup);
  ~SessionAnalytics();
  SessionAnalytics(const SessionAnalytics&) = delete;
  SessionAnalytics& operator=(const SessionAnalytics&) = delete;

  const std::string& session() const { return session_; }
  // Null when the store could not be opened.
  engine::AnalyticsStore* store() const { return store_.get(); }
  // Null without a (usable) collector address.
  engine::AnalyticsForwarder* forwarder() const { return forwarder_.get(); }
  // What was logged as a warning while setting up, for the caller to show too.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  void Record(const engine::AnalyticsEvent& event);
  void Warn(const std::string& text);

  engine::World& world_;
  std::string session_;
  std::unique_ptr<engine::AnalyticsStore> store_;
  std::shared_ptr<engine::AnalyticsForwarder> forwarder_;
  int observer_ = 0;
  bool appendFailing_ = false;
  std::vector<std::string> warnings_;
};

}  // namespace sillage
