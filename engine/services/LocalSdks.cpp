/*
 * Turns SDK calls into events on one shared stream and answers start-up callbacks from the world's
 * input queue. The three SDKs refer to the same SdkEvents, whose Emit runs the observers before it
 * returns. Publisher callbacks must be registered before the queued start runs, which happens once
 * per SDK.
 */
#include "engine/services/LocalSdks.h"

#include "engine/core/Services.h"
#include "engine/core/World.h"

namespace engine {

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "unknown";
}

int SdkEvents::AddObserver(AnalyticsObserver observer) {
  // The first observer gets 1, the next 2; an id is not handed out again after its observer is
  // removed.
  observers_.emplace_back(nextId_, std::move(observer));
  return nextId_++;
}

void SdkEvents::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void SdkEvents::Emit(const AnalyticsEvent& event) const {
  // A copy, so that an observer may add or remove observers.
  auto observers = observers_;
  // Calling an empty std::function would throw, hence the test inside the loop.
  for (const auto& [id, observer] : observers)
    if (observer) observer(event);
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete, HideCallback onHideUnity) {
  // The event goes out at once, while IsInitialized() stays false until the queued input runs.
  events_.Emit({"social", "init"});
  onHide_ = std::move(onHideUnity);
  world_.QueueInput([this, done = std::move(onInitComplete)] {
    // Set before the callback, so that code in it already finds the SDK initialised.
    initialized_ = true;
    if (done) done();
  });
}

void LocalSocialSdk::ActivateApp() { events_.Emit({"social", "activate_app"}); }

void LocalGameAnalyticsSdk::Initialize() { events_.Emit({"game_analytics", "initialize"}); }

void LocalGameAnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& progression) {
  events_.Emit({"game_analytics",
                "progression",
                {{"status", ProgressionStatusName(status)}, {"progression", progression}}});
}

LocalPublisherSdk::LocalPublisherSdk(World& world, const SdkEvents& events) : events_(events) {
  // Queued rather than called here, because the callback lists are still empty during
  // construction.
  world.QueueInput([this] { Started(); });
}

// Each list is copied when its own loop begins. An initialised callback can therefore add an
// open-result callback that still runs in this pass, while one added to the list being walked does
// not.
void LocalPublisherSdk::Started() {
  // Copies: a callback may register further callbacks.
  for (auto callback : std::vector(onInitialized_)) callback();
  for (auto callback : std::vector(onOpenResult_)) callback(false);
  for (auto callback : std::vector(onRemoteConfig_)) callback();
}

void LocalPublisherSdk::OnInitialized(std::function<void()> callback) {
  // Empty callbacks are refused on registration, which lets Started call each entry without a
  // test.
  if (callback) onInitialized_.push_back(std::move(callback));
}
void LocalPublisherSdk::OnOpenResult(std::function<void(bool)> callback) {
  if (callback) onOpenResult_.push_back(std::move(callback));
}
void LocalPublisherSdk::OnRemoteConfigLoaded(std::function<void()> callback) {
  if (callback) onRemoteConfig_.push_back(std::move(callback));
}

void LocalPublisherSdk::LevelStarted(int level, const SdkParameters& extra) {
  Level("level_started", level, extra);
}
void LocalPublisherSdk::LevelFailed(int level, const SdkParameters& extra) {
  Level("level_failed", level, extra);
}
void LocalPublisherSdk::LevelCompleted(int level, const SdkParameters& extra) {
  Level("level_completed", level, extra);
}

void LocalPublisherSdk::Level(const char* event, int level, const SdkParameters& extra) {
  // Level 3 without extras gives the values {"level": 3}. Extras go into a nested "params" object,
  // so an extra key named "level" cannot overwrite the number.
  AnalyticsEvent e{"publisher", event, {{"level", level}}};
  if (!extra.empty()) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : extra) params[key] = value;
    e.values["params"] = std::move(params);
  }
  events_.Emit(e);
}

LocalSdks LocalSdks::Install(World& world) {
  LocalSdks sdks;
  // Created first because the SDKs keep plain references to it; the stream must outlive all three.
  sdks.events = std::make_shared<SdkEvents>();
  sdks.social = std::make_shared<LocalSocialSdk>(world, *sdks.events);
  sdks.gameAnalytics = std::make_shared<LocalGameAnalyticsSdk>(*sdks.events);
  sdks.publisher = std::make_shared<LocalPublisherSdk>(world, *sdks.events);
  world.services().Set<SdkEvents>(sdks.events);
  // Registered under the interface type, so lookups ask for SocialSdk and not LocalSocialSdk.
  world.services().Set<SocialSdk>(sdks.social);
  world.services().Set<GameAnalyticsSdk>(sdks.gameAnalytics);
  world.services().Set<PublisherSdk>(sdks.publisher);
  return sdks;
}

}  // namespace engine
