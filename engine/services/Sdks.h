#pragma once
// The three outside SDKs the game reports to, behind interfaces: a social-network SDK (start-up
// and app activation), a game-analytics SDK (progression events) and the publisher's analytics
// SDK (level events, and three callbacks it raises once it has started). Game code reaches them
// through the world's services; what a build plugs in decides where the events go.
//
// Every call an SDK receives is also described as an AnalyticsEvent, so that observers (the
// trace, the local analytics store, tests) see the same stream whichever implementation runs.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// One call as an SDK received it. `sdk` is "social", "game_analytics" or "publisher"; `event`
// the call's name; `values` its arguments as a JSON object (never null).
struct AnalyticsEvent {
  std::string sdk;
  std::string event;
  nlohmann::json values = nlohmann::json::object();
};

using AnalyticsObserver = std::function<void(const AnalyticsEvent&)>;

class SocialSdk {
 public:
  // `isGameShown` tells whether the game was shown (true) or hidden (false) by the SDK.
  using HideCallback = std::function<void(bool isGameShown)>;

  virtual ~SocialSdk() = default;
  virtual bool IsInitialized() const = 0;
  // Starts the SDK; `onInitComplete` runs later on the main thread, whether or not it worked
  // (IsInitialized tells). Either callback may be empty.
  virtual void Init(std::function<void()> onInitComplete, HideCallback onHideUnity) = 0;
  virtual void ActivateApp() = 0;
};

enum class ProgressionStatus { Start, Complete, Fail };

// "start", "complete" or "fail".
const char* ProgressionStatusName(ProgressionStatus status);

class GameAnalyticsSdk {
 public:
  virtual ~GameAnalyticsSdk() = default;
  virtual void Initialize() = 0;
  virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
};

// Extra parameters of a publisher level event, in the order given.
using SdkParameters = std::vector<std::pair<std::string, std::string>>;

class PublisherSdk {
 public:
  virtual ~PublisherSdk() = default;

  // Callbacks the SDK raises on the main thread. Registering adds to a list: a callback
  // registered twice runs twice.
  virtual void OnInitialized(std::function<void()> callback) = 0;
  // `askConsent`: whether the player must be asked for data-protection consent first.
  virtual void OnOpenResult(std::function<void(bool askConsent)> callback) = 0;
  virtual void OnRemoteConfigLoaded(std::function<void()> callback) = 0;

  virtual void LevelStarted(int level, const SdkParameters& extra = {}) = 0;
  virtual void LevelFailed(int level, const SdkParameters& extra = {}) = 0;
  virtual void LevelCompleted(int level, const SdkParameters& extra = {}) = 0;
};

}  // namespace engine
