// Routines on the virtual clock: waits, nesting, stopping, failures.

#include "EngineTestSupport.h"

namespace engine_test {
namespace {

using engine::NextFrame;
using engine::Ref;
using engine::Routine;
using Frames_ = std::vector<std::int64_t>;

// Runs coroutines on a host behaviour and checks in which frame each resumes, when its memory is
// freed and what stops it. Routines record frame numbers or journal lines through pointers into
// the fixture, while guard objects set a flag once a coroutine frame is gone. StartRoutine runs a
// routine at once up to its first wait, and every later step happens inside a world frame. The
// tests go from waiting and nesting to stopping from outside, stopping from within a running step,
// and errors.
std::int64_t Frame() { return engine::World::Current().clock().frame(); }

// Sets a flag when the routine's frame is freed, finished or not.
struct FrameFreed {
  bool* flag;
  ~FrameFreed() { *flag = true; }
};

Routine WaitThenNote(double seconds, bool real, Frames_* resumed) {
  if (real) {
    co_await engine::WaitRealSeconds{seconds};
  } else {
    co_await engine::WaitSeconds{seconds};
  }
  resumed->push_back(Frame());
}

// Never ends by itself, so the flag can be set only when something else destroys the routine.
Routine EveryFrame(Frames_* frames, bool* freed) {
  FrameFreed guard{freed};
  for (;;) {
    co_await NextFrame{};
    frames->push_back(Frame());
  }
}

// Without the wait it still counts as a coroutine but runs to its end in a single step.
Routine Child(Journal* j, bool wait, bool* freed) {
  FrameFreed guard{freed};
  j->Add("child", "begin");
  if (wait) co_await NextFrame{};
  j->Add("child", "end");
}

Routine Parent(Journal* j, bool childWaits, bool* childFreed) {
  j->Add("parent", "begin");
  co_await Child(j, childWaits, childFreed);
  j->Add("parent", "after child");
  co_await NextFrame{};
  j->Add("parent", "end");
}

// Owns the routines under test and keeps out of the journal.
class Idle : public engine::Behaviour {
 public:
  int updates = 0;

 protected:
  void Update() override { ++updates; }
};

// What the routines write lives in the fixture, and TearDown ends them while it still exists.
class EngineRoutines : public EngineWorld {
 protected:
  void SetUp() override { host_ = &Object("host").AddComponent<Idle>(); }
  void TearDown() override {
    // The handle is dead if a test has destroyed the host. DestroyImmediate is used because no
    // further frame will run, and the routines must be gone before the vectors and flags below,
    // which they write through pointers.
    if (host_) world.DestroyImmediate(host_->gameObject());
  }
  Idle& Host() { return *host_; }
  Ref<Idle> host_;
  Frames_ frames, other;
  bool freed = false, otherFreed = false, childFreed = false, flag = false;
  engine::RoutineHandle handle;
};

TEST_F(EngineRoutines, RunsSynchronouslyUpToTheFirstWait) {
  Host().StartRoutine(Parent(&journal, true, &childFreed));
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"parent:begin", "child:begin"}));
  // The child resumes, ends and is freed, and the parent moves on to its own wait, all within one
  // frame.
  Frames(1);
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"child:end", "parent:after child"}))
      << "the parent goes on in the step its child ends";
  EXPECT_TRUE(childFreed);
  Frames(1);
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"parent:end"}));
  EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(EngineRoutines, ChildThatNeverWaitsDoesNotCostAFrame) {
  Host().StartRoutine(Parent(&journal, false, &childFreed));
  EXPECT_EQ(journal.Take(),
            (std::vector<std::string>{"parent:begin", "child:begin", "child:end", "parent:after child"}));
  EXPECT_TRUE(childFreed);
}

struct WaitCase {
  double seconds;
  double fps;
  int startFrame;
  double timeScale;
  bool real;
  std::int64_t expectedFrame;
};

class EngineRoutineWaits : public EngineRoutines, public ::testing::WithParamInterface<WaitCase> {};

// For example, 1.0 s at 24 frames a second begun in frame 3 is due 24 frames later, in frame 27. A
// wait of 0.1 s at 60 must end in frame 6, so rounding in the clock must not push it to 7.
TEST_P(EngineRoutineWaits, ResumesInTheFirstFrameAtOrPastTheDueTime) {
  const WaitCase& c = GetParam();
  world.clock().SetTimeScale(c.timeScale);
  ToFrame(c.startFrame, 1.0 / c.fps);
  Host().StartRoutine(WaitThenNote(c.seconds, c.real, &frames));
  // Thirty frames beyond the due one, so a second resumption would add an entry and fail the
  // comparison.
  ToFrame(c.expectedFrame + 30, 1.0 / c.fps);
  EXPECT_EQ(frames, Frames_{c.expectedFrame});
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineRoutineWaits,
    ::testing::Values(WaitCase{2.25, 60, 0, 1, false, 135},   // the walk-in
                      WaitCase{2.25, 60, 10, 1, false, 145},  // begun mid-run
                      WaitCase{2.25, 30, 0, 1, false, 68},    // 67.5 frames: the next one
                      WaitCase{0.1, 60, 0, 1, false, 6}, WaitCase{1.0, 24, 3, 1, false, 27},
                      WaitCase{1.0, 60, 0, 0.5, false, 120},  // game time runs at half speed
                      WaitCase{0.0, 60, 5, 1, false, 6},      // no wait still yields a frame
                      WaitCase{1.0, 60, 0, 0, true, 60},      // real time ignores a stopped clock
                      WaitCase{1.0, 60, 0, 0.5, true, 60}));

TEST_F(EngineRoutines, GameTimeWaitHoldsWhileTimeIsStopped) {
  world.clock().SetTimeScale(0);
  Host().StartRoutine(WaitThenNote(0.5, false, &frames));
  Frames(120);
  EXPECT_TRUE(frames.empty());
  world.clock().SetTimeScale(1);
  Frames(30);
  // The 120 stopped frames add nothing to the wait; 0.5 s at 60 frames a second then takes 30
  // more, which gives 150.
  EXPECT_EQ(frames, Frames_{150});
}

TEST_F(EngineRoutines, NextFrameResumesOncePerFrame) {
  ToFrame(4);
  Host().StartRoutine(EveryFrame(&frames, &freed));
  Frames(3);
  // Started during frame 4, it first resumes in frame 5, not in the frame it was started in.
  EXPECT_EQ(frames, (Frames_{5, 6, 7}));
}

Routine UntilFlag(const bool* flag, Frames_* resumed) {
  // The predicate captures the pointer and not the value, so it sees the flag change while the
  // routine waits.
  co_await engine::WaitUntil{[flag] { return *flag; }};
  resumed->push_back(Frame());
}

TEST_F(EngineRoutines, WaitUntilChecksFromTheNextFrameOn) {
  flag = true;
  Host().StartRoutine(UntilFlag(&flag, &frames));
  // The condition is true already, yet the routine does not pass the wait inside StartRoutine.
  EXPECT_TRUE(frames.empty());
  Frames(1);
  EXPECT_EQ(frames, Frames_{1});

  flag = false;
  Host().StartRoutine(UntilFlag(&flag, &frames));
  Frames(5);
  flag = true;
  Frames(2);
  // The second wait starts in frame 1 and finds the flag false through frame 6, so it ends in
  // frame 7. The leading 1 is left from the first routine.
  EXPECT_EQ(frames, (Frames_{1, 7}));
}

TEST_F(EngineRoutines, StopRoutineStopsOnlyThatOne) {
  engine::RoutineHandle ha = Host().StartRoutine(EveryFrame(&frames, &freed));
  engine::RoutineHandle hb = Host().StartRoutine(EveryFrame(&other, &otherFreed));
  Frames(2);
  Host().StopRoutine(ha);
  // Checked before another frame runs: stopping a routine from outside frees it at once.
  EXPECT_TRUE(freed);
  EXPECT_FALSE(world.routines().IsRunning(ha));
  EXPECT_TRUE(world.routines().IsRunning(hb));
  Frames(2);
  EXPECT_EQ(frames, (Frames_{1, 2}));
  EXPECT_EQ(other, (Frames_{1, 2, 3, 4}));
  Host().StopAllRoutines();
  EXPECT_TRUE(otherFreed);
  EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(EngineRoutines, DeactivatingTheObjectStopsItsRoutines) {
  Host().StartRoutine(EveryFrame(&frames, &freed));
  Frames(2);
  Host().gameObject().SetActive(false);
  EXPECT_TRUE(freed);
  Host().gameObject().SetActive(true);
  Frames(2);
  EXPECT_EQ(frames, (Frames_{1, 2})) << "reactivation does not bring it back";
}

// The counterpart of the test above: routines depend on the object being active, not on the
// behaviour being enabled.
TEST_F(EngineRoutines, DisablingTheBehaviourLetsItsRoutinesRun) {
  Host().StartRoutine(EveryFrame(&frames, &freed));
  Host().SetEnabled(false);
  Frames(2);
  EXPECT_EQ(frames, (Frames_{1, 2}));
}

// Both coroutines hold a guard, so the test can tell the freeing of the parent from that of the
// child it waits on.
Routine WaitsOnEndlessChild(Frames_* frames, bool* childFreed, bool* freed) {
  FrameFreed guard{freed};
  co_await EveryFrame(frames, childFreed);
}

TEST_F(EngineRoutines, DestroyingTheObjectStopsItsRoutinesAndTheirChildren) {
  Host().StartRoutine(WaitsOnEndlessChild(&frames, &childFreed, &freed));
  Frames(2);
  world.Destroy(&Host().gameObject());
  // Destroy only marks the object, so the routine is still there and gets one more step in the
  // coming frame.
  EXPECT_FALSE(freed);
  Frames(1);
  EXPECT_TRUE(freed);
  EXPECT_TRUE(childFreed) << "a parent's waiting child goes with it";
  EXPECT_EQ(world.routines().Count(), 0u);
  Frames(2);
  EXPECT_EQ(frames, (Frames_{1, 2, 3})) << "it still ran in the frame of Destroy";
}

TEST_F(EngineRoutines, StartingOnAnInactiveObjectFails) {
  Idle& p = Host();
  p.gameObject().SetActive(false);
  // The error reaches the caller of StartRoutine here instead of being logged, and no part of the
  // routine runs, not even later when the object is active again.
  EXPECT_THROW(p.StartRoutine(EveryFrame(&frames, &freed)), engine::InvalidOperationError);
  EXPECT_EQ(world.routines().Count(), 0u);
  p.gameObject().SetActive(true);
  Frames(2);
  EXPECT_TRUE(frames.empty());
}

Routine StopsItself(engine::Behaviour* owner, engine::RoutineHandle* self, Journal* j, bool* freed) {
  FrameFreed guard{freed};
  // Needed before the handle is read: the caller stores it only after StartRoutine returns, and
  // that is after the first step.
  co_await NextFrame{};
  j->Add("self", "before stop");
  // The running coroutine must not be freed inside this call, because its body goes on to the next
  // wait.
  owner->StopRoutine(*self);
  j->Add("self", "after stop");  // the rest of this step still runs
  co_await NextFrame{};
  j->Add("self", "never");
}

TEST_F(EngineRoutines, RoutineStoppingItselfIsSafe) {
  handle = Host().StartRoutine(StopsItself(&Host(), &handle, &journal, &freed));
  Frames(3);
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"self:before stop", "self:after stop"}));
  EXPECT_TRUE(freed);
  EXPECT_EQ(world.routines().Count(), 0u);
}

Routine DeactivatesItsObject(engine::Behaviour* owner, Journal* j) {
  co_await NextFrame{};
  // Stops the routine from within its own step by way of its object, so freeing has to wait here
  // too.
  owner->gameObject().SetActive(false);
  j->Add("deact", "after");
  co_await NextFrame{};
  j->Add("deact", "never");
}

TEST_F(EngineRoutines, RoutineDeactivatingItsOwnObjectIsSafe) {
  Host().StartRoutine(DeactivatesItsObject(&Host(), &journal));
  Frames(1);
  // Reactivated so that an inactive object cannot be the reason for the missing line; the routine
  // itself must be gone.
  Host().gameObject().SetActive(true);
  Frames(2);
  EXPECT_EQ(journal.Count("deact:after"), 1);
  EXPECT_EQ(journal.Count("deact:never"), 0);
}

Routine StopAllFromInside(engine::Behaviour* owner, Journal* j) {
  j->Add("inner", "stopping all");
  owner->StopAllRoutines();
  co_await NextFrame{};
  j->Add("inner", "never");
}

Routine StartsAStopper(engine::Behaviour* owner, Journal* j, bool* freed) {
  FrameFreed guard{freed};
  // The inner routine runs inside this call and stops everything the owner has, including the
  // outer one, whose own StartRoutine has not returned yet.
  owner->StartRoutine(StopAllFromInside(owner, j));
  j->Add("outer", "back");
  co_await NextFrame{};
  j->Add("outer", "never");
}

TEST_F(EngineRoutines, NestedStartThatStopsEverythingIsSafe) {
  Host().StartRoutine(EveryFrame(&frames, &freed));
  Frames(1);
  Host().StartRoutine(StartsAStopper(&Host(), &journal, &otherFreed));
  EXPECT_TRUE(freed) << "the owner's other routine stopped at once";
  Frames(3);
  // Both finish the step they were in, which is why "outer:back" follows the stop, and neither
  // passes its next wait.
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"inner:stopping all", "outer:back"}));
  EXPECT_TRUE(otherFreed);
  EXPECT_EQ(world.routines().Count(), 0u);
}

Routine FailsAfterAFrame(Journal* j) {
  j->Add("failing", "begin");
  co_await NextFrame{};
  throw engine::IndexOutOfRangeError();
  j->Add("failing", "never");
}

Routine CatchesNothing(Journal* j) {
  // The child's error comes out of this co_await and, with no handler here, ends the parent too;
  // the journal line below it is never written.
  co_await FailsAfterAFrame(j);
  j->Add("outer", "never");
}

TEST_F(EngineRoutines, FailureIsLoggedOnceAndEndsTheRoutine) {
  Host().StartRoutine(CatchesNothing(&journal));
  Frames(5);
  EXPECT_EQ(journal.Take(), (std::vector<std::string>{"failing:begin"}));
  ASSERT_EQ(Errors(), 1);
  // The entry names the behaviour that started the outer routine, and one error covers both the
  // child and its parent.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "IndexOutOfRangeError in host (Idle).routine"), 1);
  EXPECT_EQ(world.routines().Count(), 0u);
  EXPECT_EQ(Host().updates, 5);
}

Routine FailsAtOnce() {
  throw engine::NotImplementedError();
  // Never reached, but it makes the function a coroutine. Without it the call itself would throw,
  // before StartRoutine had anything to run.
  co_return;
}

TEST_F(EngineRoutines, FailureBeforeTheFirstWaitIsLoggedToo) {
  Host().StartRoutine(FailsAtOnce());
  // No frame has run: the error was caught and logged inside StartRoutine.
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "NotImplementedError in host (Idle).routine"), 1);
  EXPECT_EQ(world.routines().Count(), 0u);
}

Routine UntilFailingPredicate(Frames_* resumed) {
  // The return type is written out because a lambda that only throws would otherwise be deduced to
  // return void.
  co_await engine::WaitUntil{[]() -> bool { throw engine::NullReferenceError(); }};
  resumed->push_back(Frame());
}

TEST_F(EngineRoutines, FailingPredicateEndsTheRoutine) {
  Host().StartRoutine(UntilFailingPredicate(&frames));
  Frames(5);
  // One error after five frames shows that the predicate is not asked again once it has thrown.
  EXPECT_EQ(Errors(), 1);
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(world.routines().Count(), 0u);
}

}  // namespace
}  // namespace engine_test
