#include "app/SessionAnalytics.h"

#include <unistd.h>

#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/HttpClient.h"
#include "engine/services/LocalSdks.h"
#include "engine/services/MainThreadMailbox.h"

namespace sillage {

SessionAnalytics::SessionAnalytics(engine::World& world, const AnalyticsSetup& setup)
    : world_(world), session_(engine::NewAnalyticsSessionId()) {
  // A store there already is opened here once, so that a damaged file is set aside and reported,
  // or a lock found, before the game starts; so is any store a collector is fed from, and one
  // that could not be made in its folder (which is reported). A new one, with no collector, is
  // made by the writer with its first rows: the first start does not wait for the file to be made
  // and synced.
  const std::filesystem::path dir = setup.dataDir.empty() ? std::filesystem::path(".") : setup.dataDir;
  std::error_code ec;
  const bool exists = std::filesystem::exists(dir / engine::AnalyticsStore::kFileName, ec) || ec;
  const bool writable = !exists && (std::filesystem::create_directories(dir, ec), !ec) &&
                        ::access(dir.c_str(), W_OK | X_OK) == 0;
  engine::AnalyticsStore::Opened opened;
  if (!setup.collectorUrl.empty() || exists || !writable) {
    opened = engine::AnalyticsStore::Open(setup.dataDir);
    if (!opened.warning.empty())
      Warn(opened.locked ? opened.warning + "; the events are kept in memory and written when the lock goes"
                         : opened.warning);
    // A locked store is worth waiting for; any other failure to open means no store this run.
    if (!opened.store && !opened.locked) return;
    store_ = std::move(opened.store);
  }

  mailbox_ = engine::MainThreadMailbox::AttachTo(world_);
  std::weak_ptr<engine::MainThreadMailbox> mailbox = mailbox_;
  auto report = [this, mailbox](engine::LogLevel level, const std::string& text) {
    if (auto m = mailbox.lock()) m->Post([this, level, text] { world_.log().Write(level, text); });
  };
  auto written = [this, mailbox](std::size_t rows) {
    if (auto m = mailbox.lock())
      m->Post([this, rows] {
        if (forwarder_) forwarder_->Wake(rows);
      });
  };
  // The writer has a connection of its own: the main thread's (the forwarder's) never waits on its
  // syncs, as reads do not wait on a writer in write-ahead-log mode.
  engine::AnalyticsRecorderOptions recording = setup.recording;
  recording.knownLocked = opened.locked;
  recorder_ = std::make_unique<engine::AnalyticsRecorder>(setup.dataDir, nullptr, session_, recording, report,
                                                          written);

  if (auto* events = world_.services().Get<engine::SdkEvents>())
    observer_ = events->AddObserver([this](const engine::AnalyticsEvent& e) { recorder_->Record(e); });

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
  if (recorder_) {
    if (const std::size_t lost = recorder_->Close())
      world_.log().Write(engine::LogLevel::Warning,
                         std::to_string(lost) + " analytics event" + (lost == 1 ? " was" : "s were") +
                             " not written: the store did not take them before the game closed");
  }
  if (mailbox_) mailbox_->Close();
  forwarder_.reset();
  recorder_.reset();
}

bool SessionAnalytics::Flush(std::chrono::milliseconds timeout) {
  return !recorder_ || recorder_->Flush(timeout);
}

bool SessionAnalytics::Settle(std::chrono::milliseconds timeout) {
  return !recorder_ || recorder_->Settle(timeout);
}

void SessionAnalytics::Warn(const std::string& text) {
  warnings_.push_back(text);
  world_.log().Write(engine::LogLevel::Warning, text);
}

}  // namespace sillage
