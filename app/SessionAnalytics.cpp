#include "app/SessionAnalytics.h"

#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/HttpClient.h"
#include "engine/services/LocalSdks.h"

namespace sillage {

SessionAnalytics::SessionAnalytics(engine::World& world, const AnalyticsSetup& setup)
    : world_(world), session_(engine::NewAnalyticsSessionId()) {
  engine::AnalyticsStore::Opened opened = engine::AnalyticsStore::Open(setup.dataDir);
  store_ = std::move(opened.store);
  if (!opened.warning.empty()) Warn(opened.warning);

  auto* events = world_.services().Get<engine::SdkEvents>();
  if (store_ && events)
    observer_ = events->AddObserver([this](const engine::AnalyticsEvent& e) { Record(e); });

  if (setup.collectorUrl.empty() || !store_) return;
  if (std::string why = engine::CheckCollectorUrl(setup.collectorUrl); !why.empty()) {
    Warn("Analytics events are not forwarded: the collector address " +
         engine::CollectorUrlForMessages(setup.collectorUrl) + " " + why);
    return;
  }
  auto* http = world_.services().Get<engine::HttpClient>();
  if (!http) {
    Warn("Analytics events are not forwarded: this build has no HTTP client");
    return;
  }
  forwarder_ = engine::AnalyticsForwarder::Install(world_, *store_, *http, setup.collectorUrl, session_,
                                                   setup.forwarding);
}

SessionAnalytics::~SessionAnalytics() {
  if (observer_)
    if (auto* events = world_.services().Get<engine::SdkEvents>()) events->RemoveObserver(observer_);
}

void SessionAnalytics::Record(const engine::AnalyticsEvent& event) {
  std::string error;
  if (!store_->Append(session_, event, error)) {
    // Once per spell of failures: a full disk must not flood the log with one line per event.
    if (!appendFailing_) world_.log().Write(engine::LogLevel::Warning, error + "; the event is not recorded");
    appendFailing_ = true;
    return;
  }
  appendFailing_ = false;
  if (forwarder_) forwarder_->Wake();
}

void SessionAnalytics::Warn(const std::string& text) {
  warnings_.push_back(text);
  world_.log().Write(engine::LogLevel::Warning, text);
}

}  // namespace sillage
