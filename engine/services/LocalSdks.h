#pragma once
// The SDKs as this build has them: no vendor code, every call handed to the observers as an
// AnalyticsEvent (the trace, the local analytics store, tests). The social-network SDK reports
// itself initialised and the publisher raises its three callbacks (initialised, open result
// without a consent request, remote configuration loaded) in the input step of the first frame
// after they were made, as the real SDKs answer on the main thread once they have started.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/services/Sdks.h"

namespace engine {

class World;

// One event stream for the three SDKs.
class SdkEvents {
 public:
  // Returns an id for RemoveObserver (an observer that dies before the world must remove itself).
  int AddObserver(AnalyticsObserver observer);
  void RemoveObserver(int id);
  // Observers see the event in the order they were added; one added or removed by an observer
  // takes effect from the next event.
  void Emit(const AnalyticsEvent& event) const;

 private:
  std::vector<std::pair<int, AnalyticsObserver>> observers_;
  int nextId_ = 1;
};

class LocalSocialSdk final : public SocialSdk {
 public:
  // `world` runs the completion callback; it must outlive this SDK.
  LocalSocialSdk(World& world, const SdkEvents& events) : world_(world), events_(events) {}

  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete, HideCallback onHideUnity) override;
  void ActivateApp() override;

 private:
  World& world_;
  const SdkEvents& events_;
  bool initialized_ = false;
  HideCallback onHide_;
};

class LocalGameAnalyticsSdk final : public GameAnalyticsSdk {
 public:
  explicit LocalGameAnalyticsSdk(const SdkEvents& events) : events_(events) {}
  void Initialize() override;
  void NewProgressionEvent(ProgressionStatus status, const std::string& progression) override;

 private:
  const SdkEvents& events_;
};

class LocalPublisherSdk final : public PublisherSdk {
 public:
  LocalPublisherSdk(World& world, const SdkEvents& events);

  void OnInitialized(std::function<void()> callback) override;
  void OnOpenResult(std::function<void(bool)> callback) override;
  void OnRemoteConfigLoaded(std::function<void()> callback) override;
  void LevelStarted(int level, const SdkParameters& extra) override;
  void LevelFailed(int level, const SdkParameters& extra) override;
  void LevelCompleted(int level, const SdkParameters& extra) override;

 private:
  void Level(const char* event, int level, const SdkParameters& extra);
  void Started();

  const SdkEvents& events_;
  std::vector<std::function<void()>> onInitialized_, onRemoteConfig_;
  std::vector<std::function<void(bool)>> onOpenResult_;
};

// The three local SDKs and their event stream, registered as the world's SDK services.
struct LocalSdks {
  std::shared_ptr<SdkEvents> events;
  std::shared_ptr<LocalSocialSdk> social;
  std::shared_ptr<LocalGameAnalyticsSdk> gameAnalytics;
  std::shared_ptr<LocalPublisherSdk> publisher;

  static LocalSdks Install(World& world);
};

}  // namespace engine
