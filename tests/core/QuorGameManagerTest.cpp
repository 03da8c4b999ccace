// The game-manager base: navigation that must be overridden, the base's level saving, and the
// three static level events.

#include <functional>
#include <stdexcept>

#include "core/QuorGameManager.h"
#include "level/GameTestSupport.h"

namespace game_test {
namespace {

using engine::LogLevel;
using game::QuorGameManager;

// The base as it is, with its protected raises opened for the test.
class BareManager : public QuorGameManager {
 public:
  using QuorGameManager::LevelComplete;
  using QuorGameManager::LevelFail;
  using QuorGameManager::LevelStart;
};

// Each test gets its own world, log capture, storage and manager, but the three level events are
// static members of QuorGameManager and outlive the fixture. A test that subscribes must therefore
// also unsubscribe, or its handler is still called in later tests with captures that no longer
// exist.
class GameManagerBase : public ::testing::Test {
 protected:
  void SetUp() override { world.settings().UseStorage(storage); }
  engine::World world;
  engine::LogCapture log{world.log()};
  std::shared_ptr<engine::MemorySettingsStorage> storage = std::make_shared<engine::MemorySettingsStorage>();
  // Declared after world because members initialise in declaration order, and this initialiser
  // already creates an object in that world.
  BareManager& manager = world.CreateObject("Game").AddComponent<BareManager>();
};

TEST_F(GameManagerBase, NavigationThatIsNotOverriddenLogsAndFails) {
  // The lambdas take the base type, so these calls go through its public interface and need none
  // of the raises that BareManager opens.
  const std::vector<std::pair<const char*, std::function<void(QuorGameManager&)>>> calls = {
      {"GetLevel", [](QuorGameManager& m) { m.GetLevel(); }},
      {"GetLevelString", [](QuorGameManager& m) { m.GetLevelString(); }},
      {"PreviousLevel", [](QuorGameManager& m) { m.PreviousLevel(); }},
      {"RestartLevel", [](QuorGameManager& m) { m.RestartLevel(); }},
      {"SkipLevel", [](QuorGameManager& m) { m.SkipLevel(); }},
      {"JumpToLevel", [](QuorGameManager& m) { m.JumpToLevel(3); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // Without this the entries would add up over the loop, and the check for exactly one entry
    // would fail from the second call on.
    log.Clear();
    EXPECT_THROW(call(manager), engine::NotImplementedError);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Entries()[0].text, "Please override this method first!");
  }
  EXPECT_TRUE(world.settings().values().empty()) << "nothing is stored";
}

struct SaveCase {
  bool isEditor;
  bool shouldSaveProgress;
  bool saves;
};

// Of the four combinations only editor with ShouldSaveProgress false skips the save. On a device
// the flag has no effect: {false, false} still stores the level.
TEST_F(GameManagerBase, SaveLevelIsOffOnlyInTheEditorWithShouldSaveProgressFalse) {
  const SaveCase cases[] = {
      {true, false, false}, {true, true, true}, {false, false, true}, {false, true, true}};
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(std::string(c.isEditor ? "editor" : "device") +
                 (c.shouldSaveProgress ? ", saving" : ", not saving"));
    // Puts 2 back before each case, so that a 5 stored by the previous case cannot pass for a save
    // in this one.
    world.settings().SetInt(QuorGameManager::LevelSaveString, 2);
    // Read after the SetInt above, so that the difference counts only what SaveLevel itself
    // flushes.
    int savesBefore = storage->saves;
    log.Clear();
    world.platform().isEditor = c.isEditor;
    manager.ShouldSaveProgress = c.shouldSaveProgress;

    manager.SaveLevel(5);
    if (c.saves) {
      // The key is written out here while the setup uses LevelSaveString. A changed constant then
      // fails the test, where it would otherwise silently lose sight of levels already stored
      // under "level".
      EXPECT_EQ(world.settings().GetInt("level"), 5);
      EXPECT_EQ(storage->saves, savesBefore + 1) << "flushed";
      // Looks at what reached the storage, not just at the value the settings hold in memory.
      EXPECT_EQ(storage->saved["level"], 5);
      EXPECT_TRUE(log.Entries().empty());
    } else {
      EXPECT_EQ(world.settings().GetInt("level"), 2) << "\"level\" unchanged";
      EXPECT_EQ(storage->saves, savesBefore);
      ASSERT_EQ(log.Entries().size(), 1u);
      EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
      EXPECT_EQ(log.Entries()[0].text, "ShouldSaveProgress is false. Saving is disabled.");
    }
    // Holds in both branches: GetSavedLevel gives 5 after a save and the earlier 2 after a skipped
    // one.
    EXPECT_EQ(manager.GetSavedLevel(), world.settings().GetInt("level"));
  }
}

TEST_F(GameManagerBase, SavedLevelIsZeroOnAFreshInstallAndReadsTheBaseKey) {
  EXPECT_EQ(manager.GetSavedLevel(), 0);
  world.settings().SetInt("LevelIndex", 9);
  EXPECT_EQ(manager.GetSavedLevel(), 0) << "the base keeps its own key";
  world.settings().SetInt("level", 4);
  EXPECT_EQ(manager.GetSavedLevel(), 4);
}

// Pairs an event with the call that should raise it, so that one loop can check all three and a
// raise wired to the wrong event is noticed.
struct EventCase {
  const char* name;
  QuorGameManager::LevelEvent* event;
  void (*raise)(BareManager&);
};

const EventCase kEvents[] = {
    {"OnLevelStart", &QuorGameManager::OnLevelStart, [](BareManager& m) { m.LevelStart(); }},
    {"OnLevelFail", &QuorGameManager::OnLevelFail, [](BareManager& m) { m.LevelFail(); }},
    {"OnLevelComplete", &QuorGameManager::OnLevelComplete, [](BareManager& m) { m.LevelComplete(); }},
};

TEST_F(GameManagerBase, RaisingWithNoSubscriberDoesNothing) {
  for (const EventCase& e : kEvents) {
    SCOPED_TRACE(e.name);
    // An ASSERT, so that the test ends before raising into a leftover handler whose captured
    // locals are gone.
    ASSERT_EQ(e.event->SubscriberCount(), 0u) << "a test left a subscriber behind";
    EXPECT_NO_THROW(e.raise(manager));
  }
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GameManagerBase, SubscribersRunInOrderOfSubscriptionAndOnlyOnTheirOwnEvent) {
  for (const EventCase& e : kEvents) {
    SCOPED_TRACE(e.name);
    // Declared before the subscriptions and so destroyed after them, since their lambdas write
    // into it.
    std::vector<std::string> calls;
    Subscription a(*e.event, [&] { calls.push_back("a"); });
    Subscription b(*e.event, [&] { calls.push_back("b"); });
    Subscription c(*e.event, [&] { calls.push_back("c"); });
    // Raises the other two events first. The list must still be empty then, which shows that the
    // events share no subscribers.
    for (const EventCase& other : kEvents)
      if (&other != &e) other.raise(manager);
    EXPECT_TRUE(calls.empty());
    e.raise(manager);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
  }
}

// The same handler object goes to Add and to Remove. The first raise brings the count to 1, and
// the second, after the removal, leaves it there.
TEST_F(GameManagerBase, UnsubscribedHandlerIsNotCalled) {
  int calls = 0;
  QuorGameManager::GameEvents handler([&] { ++calls; });
  QuorGameManager::OnLevelFail.Add(handler);
  manager.LevelFail();
  QuorGameManager::OnLevelFail.Remove(handler);
  manager.LevelFail();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(QuorGameManager::OnLevelFail.SubscriberCount(), 0u);
}

// A raise works on the subscribers present when it began. The first raise still calls second,
// although first has just removed it, and does not call late; the second raise gives first, late.
TEST_F(GameManagerBase, SubscriberAddedOrRemovedDuringARaiseCountsFromTheNextRaise) {
  std::vector<std::string> calls;
  QuorGameManager::GameEvents late([&] { calls.push_back("late"); });
  QuorGameManager::GameEvents second([&] { calls.push_back("second"); });
  // Limits the change to the first raise. Without it the second raise would add late again, and
  // the single Remove at the end would leave one copy in the static event.
  bool added = false;
  Subscription first(QuorGameManager::OnLevelStart, [&] {
    calls.push_back("first");
    if (!added) {
      added = true;
      QuorGameManager::OnLevelStart.Add(late);
      QuorGameManager::OnLevelStart.Remove(second);
    }
  });
  // Subscribed after first, so that its removal happens before its turn comes. In the other order
  // it would have run already and the test would prove nothing.
  QuorGameManager::OnLevelStart.Add(second);

  manager.LevelStart();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  calls.clear();
  manager.LevelStart();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
  QuorGameManager::OnLevelStart.Remove(late);
  QuorGameManager::OnLevelStart.Remove(second);
}

// The exception is not swallowed: it leaves LevelComplete and reaches the caller. Subscribers
// before the failing one have run, those after it are skipped, hence a and failing but no c.
TEST_F(GameManagerBase, FailingSubscriberStopsTheRaise) {
  std::vector<std::string> calls;
  Subscription a(QuorGameManager::OnLevelComplete, [&] { calls.push_back("a"); });
  Subscription failing(QuorGameManager::OnLevelComplete, [&] {
    calls.push_back("failing");
    throw engine::NullReferenceError();
  });
  Subscription c(QuorGameManager::OnLevelComplete, [&] { calls.push_back("c"); });
  EXPECT_THROW(manager.LevelComplete(), engine::NullReferenceError);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "failing"}));
}

}  // namespace
}  // namespace game_test
