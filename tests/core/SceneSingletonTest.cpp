// The scene-singleton convention (six behaviours for a second copy) and Singleton<T>.

#include "core/SceneSingleton.h"
#include "core/Singleton.h"
#include "level/GameTestSupport.h"

namespace game_test {

using engine::GameObject;
using engine::LogLevel;
using engine::Ref;
using game::SingletonVariant;

// A manager following the convention with variant V; it notes whether its creation step went on
// after the registration.
template <SingletonVariant V>
class VariantManager : public engine::Behaviour {
 public:
  // One slot for each variant, since every V makes a separate class. It is static and so carries
  // over from one test's world to the next; the tests rely on a reference to a destroyed copy
  // counting as empty.
  inline static Ref<VariantManager> Instance;
  bool registeredAsDuplicate = false;
  bool restOfAwakeRan = false;

 protected:
  void Awake() override {
    registeredAsDuplicate = game::RegisterSceneSingleton(Instance, this, V);
    // Reached by a duplicate too, because the registration returns normally and does not end
    // Awake. Code placed after it in a manager must cope with running on a copy about to be
    // discarded, or check the result.
    restOfAwakeRan = true;
  }
};

// A named class for each variant, because the warning text contains the class name. Instance
// belongs to the base template, so the class and its base share one slot.
class WarningManager : public VariantManager<SingletonVariant::Warning> {};
class ErrorManager : public VariantManager<SingletonVariant::Error> {};
class ConfettiManager : public VariantManager<SingletonVariant::Confetti> {};
class SilentManager : public VariantManager<SingletonVariant::Silent> {};
class KeepFirstManager : public VariantManager<SingletonVariant::KeepFirst> {};
class LastWinsManager : public VariantManager<SingletonVariant::LastWins> {};

// Another component on the same objects, which must survive a discarded duplicate.
class Companion : public engine::Behaviour {};

// A type for Singleton<T>, in a named namespace so that its full name is stable.
class Lonely : public game::Singleton<Lonely> {};
// A second type besides Lonely, as each Singleton<T> is a class of its own and the lookups of one
// test cannot answer those of the other.
class Crowded : public game::Singleton<Crowded> {};

namespace {

// Holds plain values and copied log entries instead of references, because the world they describe
// is destroyed when RunDuplicate returns.
struct Outcome {
  bool duplicateResult = false;        // what the registration returned for the second copy
  bool secondAliveInItsFrame = false;  // the second copy until the end of its frame
  bool secondAlive = false;            // after the frame
  bool instanceIsFirst = false;
  bool instanceIsSecond = false;
  bool secondObjectAndCompanionAlive = false;
  bool firstAlive = false;
  std::vector<engine::LogEntry> logs;
};

// Creates two copies of M on separate objects, notes the state before and after one frame, and
// returns it for the checks in SecondCopy.
template <class M>
Outcome RunDuplicate() {
  engine::World world;
  engine::LogCapture log(world.log());
  GameObject& firstObject = world.CreateObject("First");
  Ref<M> first(&firstObject.AddComponent<M>());
  GameObject& secondObject = world.CreateObject("Second");
  // Added before the manager, so that the companion is already on the object when the duplicate is
  // registered.
  Ref<Companion> companion(&secondObject.AddComponent<Companion>());
  Ref<M> second(&secondObject.AddComponent<M>());
  Ref<GameObject> secondRef(&secondObject);

  Outcome o;
  // Read before the Step, since a discarded copy is gone afterwards and its fields can no longer
  // be reached.
  o.duplicateResult = second->registeredAsDuplicate;
  o.secondAliveInItsFrame = static_cast<bool>(second) && second->restOfAwakeRan;
  // Ends the frame, which is when a pending destruction takes effect. Liveness is therefore
  // sampled on both sides of this line.
  world.Step(kFrame);
  o.secondAlive = static_cast<bool>(second);
  o.firstAlive = static_cast<bool>(first);
  // The added test for a live reference keeps a match between two dead ones from counting as a
  // published instance.
  o.instanceIsFirst = M::Instance == first && static_cast<bool>(M::Instance);
  o.instanceIsSecond = M::Instance == second && static_cast<bool>(M::Instance);
  o.secondObjectAndCompanionAlive =
      secondRef && companion && secondRef->GetComponent<Companion>() == companion;
  o.logs = log.Entries();
  return o;
}

// One row of expectations. The fields level and text are compared only when logs is true, so
// silent variants carry fillers there.
struct VariantCase {
  const char* name;
  Outcome (*run)();
  bool logs;
  LogLevel level;
  const char* text;
  bool secondDestroyed;
  bool instanceIsSecond;
  bool duplicateResult;
};

// Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const VariantCase& c) { return os << c.name; }

class SceneSingletonVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(SceneSingletonVariants, SecondCopy) {
  const VariantCase& c = GetParam();
  Outcome o = c.run();
  if (c.logs) {
    ASSERT_EQ(o.logs.size(), 1u);
    EXPECT_EQ(o.logs[0].level, c.level);
    EXPECT_EQ(o.logs[0].text, c.text);
  } else {
    // The call to front() is evaluated only when the check fails, and then the list has an entry,
    // so it never runs on an empty list.
    EXPECT_TRUE(o.logs.empty()) << o.logs.front().text;
  }
  EXPECT_TRUE(o.secondAliveInItsFrame)
      << "the copy finishes its creation step and lives to the end of the frame";
  // KeepFirst and LastWins both leave two live copies and differ only in which one is published:
  // the first for KeepFirst, the second for LastWins.
  EXPECT_EQ(o.secondAlive, !c.secondDestroyed);
  EXPECT_TRUE(o.firstAlive) << "the published copy is never the one destroyed";
  EXPECT_EQ(o.instanceIsSecond, c.instanceIsSecond);
  EXPECT_EQ(o.instanceIsFirst, !c.instanceIsSecond);
  EXPECT_TRUE(o.secondObjectAndCompanionAlive) << "only the component is discarded, not its object";
  EXPECT_EQ(o.duplicateResult, c.duplicateResult);
}

// The last argument names each test after its row, as in SecondCopy/Warning, so the names must be
// unique and fit for an identifier. The expected warning begins with "Second (WarningManager)",
// the object name set in RunDuplicate and the class name; renaming either breaks that row.
INSTANTIATE_TEST_SUITE_P(
    Variants, SceneSingletonVariants,
    ::testing::Values(
        VariantCase{"Warning", &RunDuplicate<WarningManager>, true, LogLevel::Warning,
                    "Second (WarningManager) is already in the scene and previous one has destroyed.", true,
                    false, true},
        VariantCase{"Error", &RunDuplicate<ErrorManager>, true, LogLevel::Error,
                    "This Component was destroyed", true, false, true},
        VariantCase{"Confetti", &RunDuplicate<ConfettiManager>, true, LogLevel::Error,
                    "Multiple confetti controllers found. Make sure you have no duplicates.", true, false,
                    true},
        VariantCase{"Silent", &RunDuplicate<SilentManager>, false, LogLevel::Info, "", true, false, true},
        VariantCase{"KeepFirst", &RunDuplicate<KeepFirstManager>, false, LogLevel::Info, "", false, false,
                    true},
        VariantCase{"LastWins", &RunDuplicate<LastWinsManager>, false, LogLevel::Info, "", false, true,
                    false}),
    [](const ::testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and the
// caller goes on with the next variant.
template <class M>
void ExpectDestroyedInstanceIsReplacedSilently() {
  engine::World world;
  engine::LogCapture log(world.log());
  GameObject& a = world.CreateObject("A");
  Ref<M> first(&a.AddComponent<M>());
  world.Destroy(Ref<GameObject>(&a));
  world.Step(kFrame);
  ASSERT_FALSE(first);
  ASSERT_FALSE(M::Instance) << "a destroyed instance counts as absent";

  Ref<M> second(&world.CreateObject("B").AddComponent<M>());
  EXPECT_EQ(M::Instance, second);
  EXPECT_FALSE(second->registeredAsDuplicate);
  // A further frame shows that the replacement was not queued for destruction, which would not be
  // visible right after its creation.
  world.Step(kFrame);
  EXPECT_TRUE(second);
  EXPECT_TRUE(log.Entries().empty());
}

// Covers the five variants that keep an existing instance. LastWins is not run here; its row above
// shows the newer copy being published even while the first is alive.
TEST(SceneSingleton, DestroyedInstanceIsReplacedByTheNextCopyWithoutALog) {
  {
    SCOPED_TRACE("Warning");
    ExpectDestroyedInstanceIsReplacedSilently<WarningManager>();
  }
  {
    SCOPED_TRACE("Error");
    ExpectDestroyedInstanceIsReplacedSilently<ErrorManager>();
  }
  {
    SCOPED_TRACE("Confetti");
    ExpectDestroyedInstanceIsReplacedSilently<ConfettiManager>();
  }
  {
    SCOPED_TRACE("Silent");
    ExpectDestroyedInstanceIsReplacedSilently<SilentManager>();
  }
  {
    SCOPED_TRACE("KeepFirst");
    ExpectDestroyedInstanceIsReplacedSilently<KeepFirstManager>();
  }
}

// Destroy only marks the object, so the first copy still holds the slot when the second registers,
// and the second is discarded as a duplicate. After the Step both are gone and Instance is empty:
// replacing such a manager within one frame leaves none.
TEST(SceneSingleton, InstanceDestroyedThisFrameStillCountsUntilTheEndOfTheFrame) {
  using M = ErrorManager;
  engine::World world;
  engine::LogCapture log(world.log());
  GameObject& a = world.CreateObject("A");
  Ref<M> first(&a.AddComponent<M>());
  world.Destroy(Ref<GameObject>(&a));
  Ref<M> second(&world.CreateObject("B").AddComponent<M>());
  EXPECT_TRUE(second->registeredAsDuplicate);
  EXPECT_EQ(log.Count(LogLevel::Error, "This Component was destroyed"), 1);
  world.Step(kFrame);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(M::Instance);
}

TEST(Singleton, InstanceIsFoundLazilyAndCached) {
  engine::World world;
  engine::LogCapture log(world.log());
  // Created first but inactive, so a lookup that ignored activity would return this copy instead
  // of first.
  GameObject& sleeping = world.CreateObject("Sleeping");
  sleeping.SetActive(false);
  sleeping.AddComponent<Crowded>();
  Ref<Crowded> first(&world.CreateObject("One").AddComponent<Crowded>());
  Ref<Crowded> second(&world.CreateObject("Two").AddComponent<Crowded>());

  EXPECT_EQ(Crowded::Instance(), first) << "the first active one, in scene order";
  // Only queued here. The next call still gives first, and the lookup moves on to second once the
  // Step has removed it.
  world.Destroy(Ref<GameObject>(&first->gameObject()));
  EXPECT_EQ(Crowded::Instance(), first) << "cached: live until the end of the frame";
  world.Step(kFrame);
  EXPECT_EQ(Crowded::Instance(), second) << "a destroyed instance is looked up again";
  EXPECT_TRUE(log.Entries().empty());
}

TEST(Singleton, MissingInstanceIsReportedAndEmpty) {
  engine::World world;
  engine::LogCapture log(world.log());
  GameObject& sleeping = world.CreateObject("Sleeping");
  sleeping.SetActive(false);
  sleeping.AddComponent<Lonely>();

  EXPECT_FALSE(Lonely::Instance()) << "an object that is not active is not found";
  // Asked twice on purpose: a miss is neither remembered nor reported just once, so two calls log
  // two errors.
  EXPECT_FALSE(Lonely::Instance());
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "An instance of game_test::Lonely is needed in the scene, but there is none."),
            2)
      << "reported on every call that finds none";

  // The same component is found as soon as its object is active, so the earlier misses leave
  // nothing behind that blocks a later lookup.
  sleeping.SetActive(true);
  log.Clear();
  EXPECT_TRUE(Lonely::Instance());
  EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace game_test
