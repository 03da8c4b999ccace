/*
 * Forwards the game's level events to whichever SDKs the world's services hold. Awake starts two
 * of the SDKs, while OnEnable sets the publisher's callbacks and adds the three level handlers,
 * which OnDisable takes off again. Each handler first gets the game manager through the cached
 * lookup, then looks up each SDK afresh, so a missing SDK is skipped without affecting the other.
 */
#include "publishing/App.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/Sdks.h"

namespace game {

namespace {

// A build without an SDK simply reports nothing to it.
template <class Sdk>
Sdk* Find(engine::World& world) {
  return world.services().Get<Sdk>();
}

}  // namespace

void App::Awake() {
  if (auto* social = Find<engine::SocialSdk>(world())) {
    if (social->IsInitialized()) {
      social->ActivateApp();
    } else {
      // Being called back does not prove that start-up succeeded, so the first callback asks
      // IsInitialized again before it activates the app.
      social->Init(
          [social] {
            if (social->IsInitialized())
              social->ActivateApp();
            else
              engine::Log::Info("The social-network SDK failed to initialise");
          },
          [](bool) {});
    }
  }
  if (auto* analytics = Find<engine::GameAnalyticsSdk>(world())) analytics->Initialize();
}

void App::OnEnable() {
  if (auto* publisher = Find<engine::PublisherSdk>(world())) {
    publisher->OnInitialized([] { engine::Log::Info("Kuvar Initialized"); });
    publisher->OnOpenResult([](bool askConsent) {
      engine::Log::Info(std::string("Kuvar Open Result, we can start the game or show gdpr -> ") +
                        (askConsent ? "True" : "False"));
    });
    publisher->OnRemoteConfigLoaded([] {
      engine::Log::Info(
          "Kuvar Remote Config Loaded, we can retrieve configuration params via "
          "RemoteConfig.GetInstance().Get() or "
          "other variant methods..");
    });
  }
  // The handlers are members, so OnDisable can pass Remove the very objects that were added here.
  QuorGameManager::OnLevelStart.Add(_onStart);
  QuorGameManager::OnLevelFail.Add(_onFail);
  QuorGameManager::OnLevelComplete.Add(_onComplete);
}

void App::OnDisable() {
  QuorGameManager::OnLevelStart.Remove(_onStart);
  QuorGameManager::OnLevelFail.Remove(_onFail);
  QuorGameManager::OnLevelComplete.Remove(_onComplete);
}

engine::Ref<QuorGameManager> App::GameManager() {
  // An empty result is not remembered as final: the next level event searches again, so a manager
  // that turns up later is still found.
  if (!_quorGameManager) _quorGameManager = world().FindObjectOfType<QuorGameManager>();
  return _quorGameManager;
}

void App::OnLevelStart() {
  auto manager = GameManager();
  // Without a manager there is no level to name, so neither SDK hears of the event. The publisher
  // gets the value of GetLevel, the analytics that of GetLevelString.
  if (!manager) return;
  if (auto* publisher = Find<engine::PublisherSdk>(world())) publisher->LevelStarted(manager->GetLevel());
  if (auto* analytics = Find<engine::GameAnalyticsSdk>(world()))
    analytics->NewProgressionEvent(engine::ProgressionStatus::Start, manager->GetLevelString());
}

void App::OnLevelFail() {
  auto manager = GameManager();
  if (!manager) return;
  if (auto* publisher = Find<engine::PublisherSdk>(world())) publisher->LevelFailed(manager->GetLevel());
  if (auto* analytics = Find<engine::GameAnalyticsSdk>(world()))
    analytics->NewProgressionEvent(engine::ProgressionStatus::Fail, manager->GetLevelString());
}

void App::OnLevelComplete() {
  auto manager = GameManager();
  if (!manager) return;
  if (auto* publisher = Find<engine::PublisherSdk>(world())) publisher->LevelCompleted(manager->GetLevel());
  if (auto* analytics = Find<engine::GameAnalyticsSdk>(world()))
    analytics->NewProgressionEvent(engine::ProgressionStatus::Complete, manager->GetLevelString());
}

}  // namespace game
