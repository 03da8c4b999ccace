// The error boundary: a failing handler is logged once at error level, naming the handler, and
// everything else runs on.

#include <stdexcept>
#include <tuple>

#include "EngineTestSupport.h"
#include "engine/tween/TweenSystem.h"

namespace engine_test {
namespace {

// Drives a failing handler through every pairing of six places and four engine errors, then checks
// the log, the failure count and that updates go on. Each pairing goes to a Thrower, which raises
// the error from the chosen place, while KindName and Where turn the same pairing into the log
// prefix the test expects. CaseName indexes its own array by the numeric value of the site, so the
// enum, Where, that array and the instantiation list have to change together. Two smaller tests
// check the error type by itself and World::Guard with exceptions that are not the engine's own.
enum class Site { Awake, Start, Update, TweenCallback, DelayedCall, Routine };
enum class Kind { NullReference, ArgumentOutOfRange, NotImplemented, IndexOutOfRange };

// Only a value outside the enum gets past the switch; the last throw keeps the promise of
// [[noreturn]] even then.
[[noreturn]] void Raise(Kind kind) {
  switch (kind) {
    case Kind::NullReference:
      throw engine::NullReferenceError();
    case Kind::ArgumentOutOfRange:
      throw engine::ArgumentOutOfRangeError("speed");
    case Kind::NotImplemented:
      throw engine::NotImplementedError();
    case Kind::IndexOutOfRange:
      throw engine::IndexOutOfRangeError();
  }
  throw std::logic_error("unknown kind");
}

// Used both as the expected start of the log text and as part of the test name, so each string
// must equal the name the engine reports and hold only letters, digits or underscores.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::NullReference:
      return "NullReferenceError";
    case Kind::ArgumentOutOfRange:
      return "ArgumentOutOfRangeError";
    case Kind::NotImplemented:
      return "NotImplementedError";
    case Kind::IndexOutOfRange:
      return "IndexOutOfRangeError";
  }
  return "";
}

// What the log names as the place of the failure.
const char* Where(Site site) {
  // "thrower" is the name the test gives the object and "(Thrower)" the class name, so renaming
  // either breaks the match. The tween and delayed-call entries name no object.
  switch (site) {
    case Site::Awake:
      return "thrower (Thrower).Awake";
    case Site::Start:
      return "thrower (Thrower).Start";
    case Site::Update:
      return "thrower (Thrower).Update";
    case Site::TweenCallback:
      return "tween callback";
    case Site::DelayedCall:
      return "delayed call";
    case Site::Routine:
      return "thrower (Thrower).routine";
  }
  return "";
}

// The wait comes first so that the error leaves a resumed routine during a frame, not the
// StartRoutine call.
engine::Routine FailNextFrame(Kind kind) {
  co_await engine::NextFrame{};
  Raise(kind);
}

// Fails once, at the chosen site.
class Thrower : public engine::Behaviour {
 public:
  Thrower(Site site, Kind kind) : site_(site), kind_(kind) {}
  int updates = 0;

 protected:
  // Awake runs inside AddComponent on an active object, so this failure comes before the first
  // frame, and AddComponent must still hand back the component.
  void Awake() override {
    if (site_ == Site::Awake) Raise(kind_);
  }
  void Start() override {
    // The lambdas below capture this copy by value, so they do not reach through the component
    // when they fire later.
    Kind k = kind_;
    switch (site_) {
      case Site::Start:
        // No break is needed, because Raise never returns and control cannot run on into the tween
        // case.
        Raise(k);
      case Site::TweenCallback:
        engine::Tweens::Move(transform(), {1, 0, 0}, 0.1f).OnComplete([k] { Raise(k); });
        break;
      case Site::DelayedCall:
        engine::Tweens::DelayedCall(0.1f, [k] { Raise(k); });
        break;
      case Site::Routine:
        StartRoutine(FailNextFrame(k));
        break;
      default:
        break;
    }
  }
  void Update() override {
    // The count goes up before the throw, so the failing first call is counted too and 30 frames
    // still give 30. Later calls see 2 or more and pass.
    if (++updates == 1 && site_ == Site::Update) Raise(kind_);
  }

 private:
  Site site_;
  Kind kind_;
};

// For example, Site::Update with Kind::NotImplemented gives "Update_NotImplementedError".
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Site, Kind>>& info) {
  static const char* const kSites[] = {"Awake", "Start", "Update", "TweenCallback", "DelayedCall", "Routine"};
  return std::string(kSites[static_cast<int>(std::get<0>(info.param))]) + "_" +
         KindName(std::get<1>(info.param));
}

class EngineErrorBoundary : public EngineWorld,
                            public ::testing::WithParamInterface<std::tuple<Site, Kind>> {};

TEST_P(EngineErrorBoundary, FailureIsLoggedOnceAndTheGameRunsOn) {
  auto [site, kind] = GetParam();
  Probe& bystander = AddProbe(Object("bystander"), "b");
  Thrower& thrower = Object("thrower").AddComponent<Thrower>(site, kind);
  ASSERT_NO_THROW(Frames(30));

  // An ASSERT, because back() on an empty log in the next line would be undefined.
  ASSERT_EQ(Errors(), 1);
  const std::string& text = log.Entries().back().text;
  // rfind with position 0 can match only at the start, so this is a prefix test; the message after
  // the colon is left open.
  EXPECT_EQ(text.rfind(std::string(KindName(kind)) + " in " + Where(site) + ": ", 0), 0u) << text;
  if (kind == Kind::ArgumentOutOfRange) {
    EXPECT_NE(text.find("(Parameter 'speed')"), std::string::npos) << text;
  }
  EXPECT_EQ(world.failureCount(), 1);
  EXPECT_EQ(bystander.updates, 30);
  // This holds for a failing Awake or Start as well: neither keeps Update from running from the
  // first frame on.
  EXPECT_EQ(thrower.updates, 30) << "the failing behaviour itself goes on too";
}

INSTANTIATE_TEST_SUITE_P(AllSitesAndKinds, EngineErrorBoundary,
                         ::testing::Combine(::testing::Values(Site::Awake, Site::Start, Site::Update,
                                                              Site::TweenCallback, Site::DelayedCall,
                                                              Site::Routine),
                                            ::testing::Values(Kind::NullReference, Kind::ArgumentOutOfRange,
                                                              Kind::NotImplemented, Kind::IndexOutOfRange)),
                         CaseName);

TEST(EngineErrors, ArgumentOutOfRangeNamesItsParameter) {
  engine::ArgumentOutOfRangeError e("index", "Must be positive.");
  EXPECT_EQ(e.ParamName(), "index");
  EXPECT_STREQ(e.Kind(), "ArgumentOutOfRangeError");
  EXPECT_NE(std::string(e.what()).find("(Parameter 'index') Must be positive."), std::string::npos)
      << e.what();
}

class EngineGuard : public EngineWorld {};

// Guard reports by its return value whether the callable finished. Three calls leave two errors,
// since the empty callable succeeds and logs nothing. The thrown int carries no message, so only
// the start of its entry is compared.
TEST_F(EngineGuard, OtherExceptionsAreCaughtToo) {
  EXPECT_FALSE(world.Guard(nullptr, "input", [] { throw std::out_of_range("vector::at"); }));
  EXPECT_FALSE(world.Guard(nullptr, "input", [] { throw 42; }));
  EXPECT_TRUE(world.Guard(nullptr, "input", [] {}));
  ASSERT_EQ(Errors(), 2);
  EXPECT_EQ(log.Entries()[0].text, "out_of_range in input: vector::at");
  EXPECT_EQ(log.Entries()[1].text.rfind("UnknownException in input: ", 0), 0u) << log.Entries()[1].text;
}

}  // namespace
}  // namespace engine_test
