// The SDK start-up and the level reports, against SDKs that record what they are told, on the
// small main scene with its three levels.

#include <optional>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/services/Sdks.h"
#include "level/GameTestSupport.h"
#include "level/LevelManager.h"
#include "publishing/App.h"
#include "publishing/GameConstants.h"

namespace game_test {
namespace {

using game::LevelManager;

// What the three SDKs were told, one line per call: "publisher level_started 0",
// "analytics start 0", "social init", "social activate".
struct Calls {
  // One list is shared by all the fakes of a test, so comparing it checks the order of calls
  // across SDKs as well as within each one.
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

// Init only records the call and keeps the callback; nothing completes until the test calls
// Answer. That lets a test place the SDK's reply after the App has finished its own start-up.
class FakeSocial final : public engine::SocialSdk {
 public:
  explicit FakeSocial(Calls& calls) : calls_(calls) {}
  bool IsInitialized() const override { return initialized; }
  void Init(std::function<void()> onInitComplete, HideCallback) override {
    calls_.Add("social init");
    pending = std::move(onInitComplete);
  }
  void ActivateApp() override { calls_.Add("social activate"); }
  // The SDK answers: it started, or it did not.
  void Answer(bool started) {
    // The callback takes no argument, so IsInitialized is how it can learn the outcome. The flag
    // must therefore be set before the callback runs.
    initialized = started;
    // Empty when Init was never called, as with an SDK that was ready from the start. It is not
    // cleared, so a second Answer would run the same callback again.
    if (pending) pending();
  }

  bool initialized = false;
  std::function<void()> pending;

 private:
  Calls& calls_;
};

class FakeAnalytics final : public engine::GameAnalyticsSdk {
 public:
  explicit FakeAnalytics(Calls& calls) : calls_(calls) {}
  void Initialize() override { calls_.Add("analytics initialize"); }
  void NewProgressionEvent(engine::ProgressionStatus status, const std::string& progression) override {
    // The status name becomes the middle word, giving lines such as "analytics start 0" or
    // "analytics fail 3".
    calls_.Add(std::string("analytics ") + engine::ProgressionStatusName(status) + " " + progression);
  }

 private:
  Calls& calls_;
};

// Callbacks are collected rather than replaced, so a test can count repeated registrations. The
// level calls record the number and ignore the parameters, which these tests therefore do not
// check.
class FakePublisher final : public engine::PublisherSdk {
 public:
  explicit FakePublisher(Calls& calls) : calls_(calls) {}
  void OnInitialized(std::function<void()> callback) override { initialized.push_back(std::move(callback)); }
  void OnOpenResult(std::function<void(bool)> callback) override {
    openResult.push_back(std::move(callback));
  }
  void OnRemoteConfigLoaded(std::function<void()> callback) override {
    remoteConfig.push_back(std::move(callback));
  }
  void LevelStarted(int level, const engine::SdkParameters&) override {
    calls_.Add("publisher level_started " + std::to_string(level));
  }
  void LevelFailed(int level, const engine::SdkParameters&) override {
    calls_.Add("publisher level_failed " + std::to_string(level));
  }
  void LevelCompleted(int level, const engine::SdkParameters&) override {
    calls_.Add("publisher level_completed " + std::to_string(level));
  }
  // The SDK has started: it raises its callbacks.
  void Start(bool askConsent) {
    // Callbacks run synchronously and grouped by kind: every initialized one, then the open
    // results, then the remote config. The log test relies on this order.
    for (auto& c : initialized) c();
    for (auto& c : openResult) c(askConsent);
    for (auto& c : remoteConfig) c();
  }

  std::vector<std::function<void()>> initialized, remoteConfig;
  std::vector<std::function<void(bool)>> openResult;

 private:
  Calls& calls_;
};

// The small main scene with an App of its own, the SDKs set up before it loads.
struct AppScene {
  // An empty storedIndex saves nothing, which is how a fresh install is set up. With withApp false
  // the scene plays without an App, so its events can be watched by an App elsewhere.
  explicit AppScene(std::optional<int> storedIndex, bool socialReady = false, bool withApp = true) {
    social->initialized = socialReady;
    world.services().Set<engine::SocialSdk>(social);
    world.services().Set<engine::GameAnalyticsSdk>(analytics);
    world.services().Set<engine::PublisherSdk>(publisher);
    // The index is saved before the storage is handed over and the scene loads, so that it is
    // already there whenever the level code first reads it.
    if (storedIndex) storage->saved[LevelManager::LevelPrefName] = *storedIndex;
    world.settings().UseStorage(storage);
    library.LoadScene(world, "scenes/LevelFlow");
    if (withApp) app = engine::Ref<game::App>(&world.CreateObject("App").AddComponent<game::App>());
    calls.lines.clear();  // the start-up calls are looked at on their own
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  LevelManager& manager() { return *LevelManager::Instance; }

  // Members are destroyed in reverse order, so the list outlives the world and the fakes that hold
  // a reference to it. The log capture likewise needs the world built before it.
  Calls calls;
  engine::World world;
  engine::LogCapture log{world.log()};
  std::shared_ptr<FakeSocial> social = std::make_shared<FakeSocial>(calls);
  std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>(calls);
  std::shared_ptr<FakePublisher> publisher = std::make_shared<FakePublisher>(calls);
  std::shared_ptr<engine::MemorySettingsStorage> storage = std::make_shared<engine::MemorySettingsStorage>();
  engine::ContentLibrary library{TestContentDir(), GameTestTypes()};
  engine::Ref<game::App> app;
};

using Lines = std::vector<std::string>;

TEST(App, StartsTheSdksWhenCreated) {
  struct Case {
    const char* name;
    bool ready;                  // the social SDK was already initialised
    std::optional<bool> answer;  // what its initialisation answers, if it is started
    Lines calls;
    bool failureLogged;
  } cases[] = {
      {"AlreadyInitialised", true, std::nullopt, {"social activate", "analytics initialize"}, false},
      {"StartsAndActivates", false, true, {"social init", "analytics initialize", "social activate"}, false},
      {"FailsToStart", false, false, {"social init", "analytics initialize"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    engine::World world;
    engine::LogCapture log{world.log()};
    auto social = std::make_shared<FakeSocial>(calls);
    social->initialized = c.ready;
    world.services().Set<engine::SocialSdk>(social);
    // No publisher SDK is registered in this world, so the check for zero errors also covers an
    // App that has to start without one.
    world.services().Set<engine::GameAnalyticsSdk>(std::make_shared<FakeAnalytics>(calls));
    world.CreateObject("App").AddComponent<game::App>();
    // The reply arrives after the App is created, which is why "analytics initialize" comes before
    // "social activate" in the second case: analytics does not wait for the social SDK.
    if (c.answer) social->Answer(*c.answer);
    EXPECT_EQ(calls.lines, c.calls);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "The social-network SDK failed to initialise"),
              c.failureLogged ? 1 : 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  }
}

TEST(App, LogsThePublishersCallbacksWithTheConsentFlag) {
  for (bool askConsent : {false, true}) {
    AppScene scene(std::nullopt);
    scene.publisher->Start(askConsent);
    const auto& entries = scene.log.Entries();
    std::vector<std::string> infos;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Other Info entries are dropped and the order of the rest is kept.
    for (const auto& e : entries)
      if (e.level == engine::LogLevel::Info && e.text.rfind("Kuvar", 0) == 0) infos.push_back(e.text);
    EXPECT_EQ(infos, (Lines{"Kuvar Initialized",
                            std::string("Kuvar Open Result, we can start the game or show gdpr -> ") +
                                (askConsent ? "True" : "False"),
                            "Kuvar Remote Config Loaded, we can retrieve configuration params via "
                            "RemoteConfig.GetInstance().Get() or other variant methods.."}));
  }
}

TEST(App, ReportsEachLevelWithTheStoredIndex) {
  // The constructor clears the start-up calls, yet the first level's start is still seen, because
  // it is reported during the first frame and not while the scene loads.
  AppScene scene(std::nullopt);
  scene.Frames(1);
  EXPECT_EQ(scene.calls.lines, (Lines{"publisher level_started 0", "analytics start 0"}))
      << "a fresh install";

  scene.calls.lines.clear();
  // Success moves the stored index from 0 to 1 before the report goes out, so the level that
  // started as 0 completes as 1, and the next start repeats 1.
  scene.manager().LevelCompleted(true);
  EXPECT_EQ(scene.calls.lines, (Lines{"publisher level_completed 1", "analytics complete 1"}))
      << "the completion follows the advanced index";
  scene.calls.lines.clear();
  scene.manager().RestartLevel();
  scene.Frames(1);
  EXPECT_EQ(scene.calls.lines, (Lines{"publisher level_started 1", "analytics start 1"}));
}

TEST(App, AFailureAndItsReplayCarryTheSameNumber) {
  AppScene scene(3);
  scene.Frames(1);
  scene.calls.lines.clear();
  // A failure leaves the stored index alone, so 3 appears in the failure and again in the replay's
  // start.
  scene.manager().LevelCompleted(false);
  EXPECT_EQ(scene.calls.lines, (Lines{"publisher level_failed 3", "analytics fail 3"}));
  scene.calls.lines.clear();
  scene.manager().RestartLevel();
  scene.Frames(1);
  EXPECT_EQ(scene.calls.lines, (Lines{"publisher level_started 3", "analytics start 3"}));
}

TEST(App, TheNumberIsTheStoredIndexNotTheRecordIndex) {
  AppScene scene(7);  // three records: record 1 is played
  scene.Frames(1);
  // With three records, 7 wraps to 7 mod 3 = 1; a report built from the record index would say 1
  // here.
  EXPECT_EQ(scene.calls.lines, (Lines{"publisher level_started 7", "analytics start 7"}));
}

TEST(App, ReportsOnlyWhileEnabled) {
  AppScene scene(std::nullopt);
  // Disabled before the first frame, the App misses the level's start. Enabling it later does not
  // replay that report, so the failure is the only event expected below.
  scene.app->SetEnabled(false);
  scene.Frames(1);
  EXPECT_TRUE(scene.calls.lines.empty()) << "disabled: unsubscribed";

  scene.app->SetEnabled(true);
  // No frame runs after enabling, so the App must be subscribed again by the time SetEnabled
  // returns.
  scene.manager().LevelCompleted(false);
  EXPECT_EQ(scene.calls.lines, (Lines{"publisher level_failed 0", "analytics fail 0"}));
  // One registration comes from creation and one from enabling; disabling does not withdraw the
  // first from the publisher.
  EXPECT_EQ(scene.publisher->initialized.size(), 2u) << "enabling again registers the callbacks again";
}

TEST(App, WithoutAGameManagerReportsNothing) {
  Calls calls;
  engine::World world;
  engine::LogCapture log{world.log()};
  world.services().Set<engine::PublisherSdk>(std::make_shared<FakePublisher>(calls));
  world.services().Set<engine::GameAnalyticsSdk>(std::make_shared<FakeAnalytics>(calls));
  world.CreateObject("App").AddComponent<game::App>();
  calls.lines.clear();
  // Another game manager's events reach the App; with none in its scene it sends nothing.
  AppScene other(std::nullopt, false, false);
  other.Frames(1);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(calls.lines.empty()) << calls.lines.front();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(GameConstants, KeysComeFromSettingsAndDefaultToEmpty) {
  engine::World world;
  ::unsetenv("SILLAGE_KUVAR_GAME_ID");
  ::unsetenv("SILLAGE_KUVAR_GAME_SECRET");
  auto keys = game::GameConstants::GetKuvarKeys();
  EXPECT_EQ(keys, (std::map<std::string, std::string>{{"gameId", ""}, {"gameSecret", ""}}));

  ::setenv("SILLAGE_KUVAR_GAME_SECRET", "s3cret", 1);
  // The variable was set after the first call, so this passes only if the settings are read afresh
  // each time.
  EXPECT_EQ(game::GameConstants::GetKuvarKeys()["gameSecret"], "s3cret");
  ::unsetenv("SILLAGE_KUVAR_GAME_SECRET");

  ::setenv("SILLAGE_MEDIATION_KEY_IOS", "ios-key", 1);
  // Only the iOS key is set, so the Android query shows that one platform's key is not handed to
  // another.
  world.platform().platform = engine::RuntimePlatform::Android;
  EXPECT_EQ(game::GameConstants::GetMediationKey(), "");
  world.platform().platform = engine::RuntimePlatform::IPhonePlayer;
  EXPECT_EQ(game::GameConstants::GetMediationKey(), "ios-key");
  ::unsetenv("SILLAGE_MEDIATION_KEY_IOS");
}

TEST(GameConstants, CredentialsAndNames) {
  using game::GameConstants;
  // Addresses are compared because equal contents could not tell one list from another;
  // GetCredential has to return a reference to the list itself.
  EXPECT_EQ(&GameConstants::GetCredential(GameConstants::AdType::Banner), &GameConstants::BannerAdUnits);
  EXPECT_EQ(&GameConstants::GetCredential(GameConstants::AdType::Interstitial),
            &GameConstants::InterstitialAdUnits);
  EXPECT_EQ(&GameConstants::GetCredential(GameConstants::AdType::Rewarded),
            &GameConstants::RewardedVideoAdUnits);
  EXPECT_EQ(GameConstants::BannerAdUnits, std::vector<std::string>{""});
  EXPECT_TRUE(GameConstants::RewardedRichMediaAdUnits.empty());
  EXPECT_THROW(GameConstants::GetCredential(static_cast<GameConstants::AdType>(3)),
               engine::ArgumentOutOfRangeError);

  EXPECT_EQ(GameConstants::GetProductName(), "!");
  // The flag is static and outlives this test, so it is put back below. The check between is an
  // EXPECT, which carries on after a failure and still reaches the reset.
  GameConstants::IsChineseBuild = true;
  EXPECT_EQ(GameConstants::GetProductName(), "");
  GameConstants::IsChineseBuild = false;
  const std::string bundle = GameConstants::GetBundleIdentifier();
  EXPECT_EQ(bundle.back(), '.');
  EXPECT_FLOAT_EQ(GameConstants::ButtonAnimDuration, 0.5f);
}

}  // namespace
}  // namespace game_test
