// Tweens and delayed calls on the virtual clock.

#include "EngineTestSupport.h"
#include "engine/tween/TweenSystem.h"

namespace engine_test {
namespace {

using engine::Ease;
using engine::Tween;
using engine::Tweens;
using engine::Vec3;

class EngineTweens : public EngineWorld {
 protected:
  // The counter gives each target its own name, so one test can hold several separate targets.
  engine::Transform& Target(Vec3 at = {}) {
    engine::Transform& t = Object("target" + std::to_string(++made_)).transform();
    t.SetPosition(at);
    return t;
  }
  int made_ = 0;
};

// Frames at which the callback ran.
struct Calls {
  std::vector<std::int64_t> frames;
  // The callable points back at this object, which must outlive the tweens using it. The frame is
  // read from the current world when the callback runs.
  std::function<void()> Note() {
    return [this] { frames.push_back(engine::World::Current().clock().frame()); };
  }
};

struct ValueCase {
  Ease ease;
  float delay;
  float duration;
};

// The parameter comes in through WithParamInterface because the fixture is already a test class.
// TestWithParam would add a second Test base.
class EngineTweenValues : public EngineTweens, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(EngineTweenValues, ValueFollowsTheEasedProgressOnTheClock) {
  const ValueCase& c = GetParam();
  const Vec3 from{1, -2, 3}, to{5, 2, -1};
  engine::Transform& t = Target(from);
  Tweens::Move(t, to, c.duration).SetDelay(c.delay).SetEase(c.ease);
  // The five extra frames check that the end value stays put once the tween is over. A delay of
  // 0.5 and a duration of 2.25 give 165 + 5 frames.
  const int last = static_cast<int>(std::ceil((c.delay + c.duration) * 60)) + 5;
  for (int frame = 1; frame <= last; ++frame) {
    world.Step(kFrame);
    double x = world.clock().time();
    // Clamping covers the frames outside the tween: progress is 0 during the delay, so the start
    // value is expected, and 1 after the end.
    float p = static_cast<float>(std::clamp((x - c.delay) / c.duration, 0.0, 1.0));
    // The eased value may leave the range 0 to 1, as InOutBack does, so it is not clamped and the
    // target may pass its end points for a while.
    float e = engine::Evaluate(c.ease, p);
    // Within a microsecond of the end the exact end value is expected, so a clock that falls short
    // by a rounding error does not count as unfinished.
    Vec3 want = x >= c.delay + c.duration - 1e-6 ? to : from + (to - from) * e;
    Vec3 got = t.position();
    ASSERT_NEAR(got.x, want.x, 1e-4f) << "frame " << frame;
    ASSERT_NEAR(got.y, want.y, 1e-4f) << "frame " << frame;
    ASSERT_NEAR(got.z, want.z, 1e-4f) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EngineTweenValues,
                         ::testing::Values(ValueCase{Ease::OutQuad, 0, 1},
                                           ValueCase{Ease::Linear, 0.5f, 2.25f},
                                           // 0.1f lies just past frame 6: the tween starts there.
                                           ValueCase{Ease::Linear, 0.1f, 0.5f},
                                           ValueCase{Ease::InOutBack, 0.3f, 0.7f},
                                           ValueCase{Ease::OutBounce, 0, 0.35f}));

TEST_F(EngineTweens, DefaultEaseIsOutQuad) {
  engine::Transform& t = Target();
  Tweens::Move(t, {4, 0, 0}, 1);
  ToFrame(30);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, and 0.75 of 4 is 3. A linear tween would be at
  // 2.
  EXPECT_NEAR(t.position().x, 3.0f, 1e-5f);
}

// The due frame is (delay + duration * loops) * 60, with the delay counted once and not for each
// loop: (0.25 + 3 * 0.5) * 60 = 105.
struct DoneCase {
  float delay, duration;
  int loops;
  std::int64_t frame;
};

class EngineTweenCompletion : public EngineTweens, public ::testing::WithParamInterface<DoneCase> {};

TEST_P(EngineTweenCompletion, CompletesInTheDueFrameWithTheExactEndValue) {
  const DoneCase& c = GetParam();
  engine::Transform& t = Target({0.1f, 0.2f, 0.3f});
  // These decimals have no exact float form, so start plus difference could miss the end by a
  // rounding error. The exact comparisons below need the end value itself to be written.
  const Vec3 to{1.7f, -3.3f, 9.1f};
  Calls done;
  Vec3 atCallback;
  Tween tween = Tweens::Move(t, to, c.duration).SetDelay(c.delay).SetLoops(c.loops).OnComplete([&] {
    done.frames.push_back(world.clock().frame());
    atCallback = t.position();
  });
  // One frame early nothing may have finished. For the row of zero length this is frame 0: even
  // that tween waits for the first step before it writes or completes.
  ToFrame(c.frame - 1);
  EXPECT_TRUE(done.frames.empty());
  EXPECT_TRUE(tween.IsActive());
  EXPECT_NE(t.position(), to);
  // Running another 60 frames would bring a second OnComplete to light if there were one.
  ToFrame(c.frame + 60);
  EXPECT_EQ(done.frames, std::vector<std::int64_t>{c.frame});
  EXPECT_EQ(atCallback, to) << "end value set before OnComplete, exactly";
  EXPECT_EQ(t.position(), to);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

// 0.3f is slightly more than 18/60, so the clock in frame 18 is a tiny bit short of the end. The
// tween must still complete there and not in frame 19.
INSTANTIATE_TEST_SUITE_P(Table, EngineTweenCompletion,
                         ::testing::Values(DoneCase{0, 2.25f, 1, 135}, DoneCase{0.5f, 1, 1, 90},
                                           DoneCase{0, 0.3f, 1, 18}, DoneCase{0.25f, 0.5f, 3, 105},
                                           DoneCase{0, 0, 1, 1}));

TEST_F(EngineTweens, StartValueIsCapturedWhenTheDelayIsOver) {
  engine::Transform& t = Target({0, 0, 0});
  Tweens::Move(t, {10, 0, 0}, 1).SetDelay(1).SetEase(Ease::Linear);
  ToFrame(30);
  EXPECT_EQ(t.position(), (Vec3{0, 0, 0})) << "untouched during the delay";
  t.SetPosition({4, 0, 0});
  ToFrame(90);
  // Half a second into the move, x is halfway from 4 to 10. A start value taken when the tween was
  // made would give 5.
  EXPECT_NEAR(t.position().x, 7.0f, 1e-4f);
}

TEST_F(EngineTweens, RestartLoopsBeginAgainFromTheStart) {
  engine::Transform& t = Target();
  Calls done;
  Tweens::Move(t, {4, 0, 0}, 1)
      .SetEase(Ease::Linear)
      .SetLoops(3, engine::LoopType::Restart)
      .OnComplete(done.Note());
  ToFrame(75);  // 1.25 s: a quarter into the second play
  EXPECT_NEAR(t.position().x, 1.0f, 1e-4f);
  ToFrame(165);
  EXPECT_NEAR(t.position().x, 3.0f, 1e-4f);
  ToFrame(200);
  // Three plays of 60 frames end in frame 180, and OnComplete runs once for all of them, not once
  // for each play.
  EXPECT_EQ(done.frames, std::vector<std::int64_t>{180});
  EXPECT_EQ(t.position().x, 4.0f);
}

TEST_F(EngineTweens, YoyoLoopsPlayBackwardsEverySecondTime) {
  engine::Transform& even = Target();
  engine::Transform& odd = Target();
  Tweens::Move(even, {4, 0, 0}, 1).SetEase(Ease::Linear).SetLoops(2, engine::LoopType::Yoyo);
  Tweens::Move(odd, {4, 0, 0}, 1).SetEase(Ease::InQuad).SetLoops(3, engine::LoopType::Yoyo);
  ToFrame(75);
  // At 1.25 s the second play has run backwards for a quarter, so its progress is 0.75. Linear
  // gives 3 and InQuad 2.25. An InQuad curve started afresh from the far end would give 3.75.
  EXPECT_NEAR(even.position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(odd.position().x, 4.0f * 0.75f * 0.75f, 1e-4f) << "the curve runs backwards too";
  ToFrame(240);
  EXPECT_EQ(even.position().x, 0.0f) << "an even number of yoyo plays ends at the start";
  EXPECT_EQ(odd.position().x, 4.0f);
}

TEST_F(EngineTweens, EndlessLoopsNeverComplete) {
  engine::Transform& t = Target();
  Calls done;
  Tween tween = Tweens::Move(t, {1, 0, 0}, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).OnComplete(done.Note());
  Frames(600);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_TRUE(done.frames.empty());
  // An endless tween reports the length of a single play.
  EXPECT_FLOAT_EQ(tween.Duration(), 0.5f);
}

TEST_F(EngineTweens, IgnoringTheTimeScaleRunsOnRealTime) {
  world.clock().SetTimeScale(0);
  engine::Transform& real = Target();
  engine::Transform& game = Target();
  Calls done;
  Tweens::Move(real, {2, 0, 0}, 1).SetUpdate(true).SetEase(Ease::Linear).OnComplete(done.Note());
  // This tween stays on game time, which does not move at scale 0, so its target never leaves the
  // start.
  Tweens::Move(game, {2, 0, 0}, 1);
  ToFrame(30);
  EXPECT_NEAR(real.position().x, 1.0f, 1e-4f);
  ToFrame(120);
  EXPECT_EQ(done.frames, std::vector<std::int64_t>{60});
  EXPECT_EQ(game.position().x, 0.0f);
}

TEST_F(EngineTweens, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
  engine::Transform& killed = Target();
  engine::Transform& completed = Target();
  engine::Transform& other = Target();
  Calls killedCalls, completedCalls;
  Tweens::Move(killed, {4, 0, 0}, 1).SetEase(Ease::Linear).OnComplete(killedCalls.Note());
  Tweens::Scale(killed, 3.0f, 1);
  Tweens::Move(completed, {4, 0, 0}, 1).SetDelay(5).OnComplete(completedCalls.Note());
  Tweens::Move(other, {4, 0, 0}, 1).SetEase(Ease::Linear);
  ToFrame(30);

  // Kill takes every tween of the target, here the move and the scale, and returns how many it
  // ended.
  EXPECT_EQ(Tweens::Kill(&killed), 2);
  // This tween is still in its delay of 5 s. Completing it skips both the delay and the move, and
  // the callback runs before the call returns.
  EXPECT_EQ(Tweens::Complete(&completed), 1);
  EXPECT_EQ(completedCalls.frames, std::vector<std::int64_t>{30}) << "Complete calls OnComplete at once";
  EXPECT_EQ(completed.position().x, 4.0f);
  ToFrame(120);
  EXPECT_NEAR(killed.position().x, 2.0f, 1e-4f);
  EXPECT_TRUE(killedCalls.frames.empty());
  EXPECT_EQ(other.position().x, 4.0f) << "other targets keep their tweens";
  EXPECT_EQ(Tweens::Kill(&killed), 0);
}

TEST_F(EngineTweens, KillWithCompleteOnTheHandle) {
  engine::Transform& t = Target();
  Calls done;
  Tween tween = Tweens::Move(t, {4, 0, 0}, 1).OnComplete(done.Note());
  ToFrame(10);
  // With true the tween is completed before it ends, so the end value is written and OnComplete
  // runs. The handle is inert afterwards, and a second call does nothing.
  tween.Kill(true);
  EXPECT_EQ(t.position().x, 4.0f);
  EXPECT_EQ(done.frames.size(), 1u);
  EXPECT_FALSE(tween.IsActive());
  tween.Kill(true);  // an inert handle
  EXPECT_EQ(done.frames.size(), 1u);
}

TEST_F(EngineTweens, DeadTargetIsKilledSilently) {
  engine::Transform& t = Target();
  Calls done;
  Tween tween = Tweens::Move(t, {4, 0, 0}, 1).OnComplete(done.Note());
  Tween delayed = Tweens::Scale(t, 2.0f, 1).SetDelay(3).OnComplete(done.Note());
  ToFrame(10);
  world.Destroy(&t.gameObject());
  ToFrame(200);
  EXPECT_TRUE(done.frames.empty());
  EXPECT_FALSE(tween.IsActive());
  // In frame 200 the delayed scale would be 20 frames into its play, so a count of 0 shows that it
  // was ended too.
  EXPECT_EQ(world.tweens().ActiveCount(), 0u);
  EXPECT_EQ(Errors(), 0);
  delayed.Complete();  // inert, no callback
  EXPECT_TRUE(done.frames.empty());
}

TEST_F(EngineTweens, TargetDestroyedEarlierInTheSameStepIsNotWritten) {
  engine::Transform& doomed = Target();
  engine::Transform& bystander = Target();
  Calls done;
  // The delayed call comes first in the step and frees the target of the tweens after it.
  Tweens::DelayedCall(0.5f, [&] { world.DestroyImmediate(doomed.gameObject()); });
  Tweens::Move(doomed, {4, 0, 0}, 1).OnComplete(done.Note());
  Tweens::Move(bystander, {4, 0, 0}, 1).SetEase(Ease::Linear);
  ToFrame(45);
  // Only the bystander's tween is left: the delayed call has fired, and the doomed target's tween
  // ended without writing to freed memory.
  EXPECT_EQ(world.tweens().ActiveCount(), 1u);
  EXPECT_NEAR(bystander.position().x, 3.0f, 1e-4f);
  ToFrame(90);
  EXPECT_TRUE(done.frames.empty());
  EXPECT_EQ(bystander.position().x, 4.0f);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(EngineTweens, CompletingATweenOfADeadTargetIsSilentToo) {
  engine::Transform& t = Target();
  Calls done;
  Tweens::Move(t, {4, 0, 0}, 1).OnComplete(done.Note());
  // The address serves only as a key to find the tween, so it is taken while the target is still
  // there and not followed later.
  const void* identity = &t;
  world.Destroy(&t.gameObject());
  Frames(1);  // gone at the end of this frame; the tween notices in the next one
  // The tween has not yet noticed that its target is gone, so it is still found and counted, but
  // its callback must not run.
  EXPECT_EQ(world.tweens().Complete(identity), 1);
  EXPECT_TRUE(done.frames.empty());
}

struct DelayCase {
  float seconds;
  double timeScale;
  bool ignoreTimeScale;
  std::int64_t frame;  // 0: never
};

class EngineDelayedCalls : public EngineTweens, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(EngineDelayedCalls, FireInTheDueFrame) {
  const DelayCase& c = GetParam();
  world.clock().SetTimeScale(c.timeScale);
  Calls calls;
  Tweens::DelayedCall(c.seconds, calls.Note(), c.ignoreTimeScale);
  // 400 frames go well past the latest due frame, 135, so a call that fired twice would show up as
  // an extra entry.
  Frames(400);
  EXPECT_EQ(calls.frames, c.frame ? std::vector<std::int64_t>{c.frame} : std::vector<std::int64_t>{});
}

// At half speed one second of game time takes 120 frames, and at scale 0 it never passes unless
// the scale is ignored. A delay of 0 still waits for the next step.
INSTANTIATE_TEST_SUITE_P(Table, EngineDelayedCalls,
                         ::testing::Values(DelayCase{1, 1, false, 60}, DelayCase{2.25f, 1, false, 135},
                                           DelayCase{1, 0.5, false, 120}, DelayCase{1, 0, false, 0},
                                           DelayCase{1, 0, true, 60}, DelayCase{1, 0.5, true, 60},
                                           DelayCase{0, 1, false, 1}));

TEST_F(EngineTweens, SwitchingToRealTimeKeepsTheTimeAlreadyElapsed) {
  Calls calls;
  Tween t = Tweens::DelayedCall(1, calls.Note());
  world.clock().SetTimeScale(0.5);
  ToFrame(60);  // 0.5 s of game time
  // Half of the second has passed on game time, so 30 real frames remain and the call fires in
  // frame 90. Starting again from zero would make it 120.
  t.SetUpdate(true);
  world.clock().SetTimeScale(0);
  ToFrame(200);
  EXPECT_EQ(calls.frames, std::vector<std::int64_t>{90});
}

TEST_F(EngineTweens, ChainedDelayedCallsEachFireOnce) {
  // Each call schedules the next: a freed slot is reused at once.
  Calls calls;
  // The function refers to itself by reference in order to schedule the next call, so it has to
  // stay alive until the last of the five has run.
  std::function<void()> link = [&] {
    calls.frames.push_back(world.clock().frame());
    if (calls.frames.size() < 5) Tweens::DelayedCall(0.5f, link);
  };
  Tweens::DelayedCall(0.5f, link);
  for (int i = 0; i < 200; ++i) {
    world.Step(kFrame);
    // The call that has fired must not count beside the one it schedules, or the number would rise
    // to 2.
    ASSERT_LE(world.tweens().ActiveCount(), 1u) << "frame " << world.clock().frame();
  }
  EXPECT_EQ(calls.frames, (std::vector<std::int64_t>{30, 60, 90, 120, 150}));
}

TEST_F(EngineTweens, KillingAndRestartingOnTheSameTargetLeavesOneTween) {
  engine::Transform& t = Target();
  Calls done;
  for (int i = 0; i < 5; ++i) {
    Tweens::Kill(&t);
    Tweens::Move(t, {4, 0, 0}, 1).SetEase(Ease::Linear).OnComplete(done.Note());
    Frames(1);
  }
  EXPECT_EQ(world.tweens().ActiveCount(), 1u);
  ToFrame(100);
  // The last round makes its tween in frame 4, so it ends in frame 64. The four killed before it
  // add no callbacks.
  EXPECT_EQ(done.frames, std::vector<std::int64_t>{64});
}

TEST_F(EngineTweens, RotationTakesTheShortestWay) {
  engine::Transform& t = Target();
  t.SetEulerAngles({0, 350, 0});
  Tweens::Rotate(t, Vec3{0, 10, 0}, 1).SetEase(Ease::Linear);
  // The same rotation with all four signs flipped: still a 20 degree turn.
  engine::Transform& flipped = Target();
  engine::Quat q = engine::Quat::Euler(0, 20, 0);
  // Interpolating towards the flipped signs as they stand would go the long way round, 340
  // degrees. Halfway must be at 10 degrees.
  Tweens::LocalRotate(flipped, engine::Quat{-q.x, -q.y, -q.z, -q.w}, 1).SetEase(Ease::Linear);
  ToFrame(30);
  // The short way from 350 to 10 passes through 0, so halfway the rotation is the identity. The
  // long way would be at 180.
  EXPECT_LT(engine::Quat::Angle(t.rotation(), engine::Quat::Identity()), 0.05f);
  EXPECT_LT(engine::Quat::Angle(flipped.rotation(), engine::Quat::Euler(0, 10, 0)), 0.05f);
  ToFrame(60);
  EXPECT_LT(engine::Quat::Angle(t.rotation(), engine::Quat::Euler(0, 10, 0)), 0.01f);
}

TEST_F(EngineTweens, ScaleAndLocalMove) {
  engine::Transform& parent = Target({10, 0, 0});
  engine::Transform& child = world.CreateObject("child", &parent).transform();
  Tweens::LocalMove(child, {2, 0, 0}, 1).SetEase(Ease::Linear);
  Tweens::Scale(child, Vec3{3, 1, 1}, 1).SetEase(Ease::Linear);
  ToFrame(30);
  EXPECT_NEAR(child.localPosition().x, 1.0f, 1e-4f);
  // The local x is halfway to 2, and the parent's position adds 10. The scale tween runs on the
  // same target at the same time without disturbing the move.
  EXPECT_NEAR(child.position().x, 11.0f, 1e-4f);
  EXPECT_NEAR(child.localScale().x, 2.0f, 1e-4f);
}

TEST_F(EngineTweens, GetterSetterTween) {
  float value = 2;
  int reads = 0;
  // The comma expression counts the read and then returns the value, so the test sees both when
  // and how often the getter is used.
  Tweens::To([&] { return ++reads, value; }, [&](float v) { value = v; }, 6, 1)
      .SetDelay(0.5f)
      .SetEase(Ease::Linear);
  ToFrame(29);
  EXPECT_EQ(reads, 0) << "read when the delay is over";
  EXPECT_EQ(value, 2.0f);
  // This change during the delay becomes the start value: halfway from 4 to 6 is 5. The getter is
  // read once and not again in each frame.
  value = 4;
  ToFrame(60);
  EXPECT_EQ(reads, 1);
  EXPECT_NEAR(value, 5.0f, 1e-4f);
  ToFrame(90);
  EXPECT_EQ(value, 6.0f);
}

TEST_F(EngineTweens, FailingSetterEndsItsTweenOnly) {
  float good = 0;
  int calls = 0;
  Tweens::To([] { return 0.0f; },
             [&](float) {
               // Counts the calls up to the throw. It stays at 1 because the exception ends this
               // tween, while the one made last still reaches its end value.
               ++calls;
               throw engine::IndexOutOfRangeError();
             },
             1, 1);
  // A setter that finds its target gone is a dead target: ended silently.
  Tweens::To([] { return 0.0f; }, [](float) { throw engine::NullReferenceError(); }, 1, 1);
  Tweens::To([&] { return good; }, [&](float v) { good = v; }, 1, 1);
  ASSERT_NO_THROW(Frames(90));
  EXPECT_EQ(calls, 1);
  // Only the IndexOutOfRangeError is logged. The NullReferenceError counts as a dead target and
  // adds no error.
  EXPECT_EQ(Errors(), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "IndexOutOfRangeError in tween"), 1);
  EXPECT_EQ(good, 1.0f);
}

float plainSetterValue = 0;
void PlainSetter(float v) { plainSetterValue = v; }

TEST_F(EngineTweens, EverySetterFormWritesTheSameValues) {
  // A lambda holding one pointer (kept beside the tween's values), lambdas holding two pointers
  // or a shared_ptr (kept as std::functions), a std::function and a plain function: the same
  // values in every frame, up to a yoyo's end back at the start value.
  float small = 0, wrapped = 0, pairFirst = 0, pairSecond = 0;
  auto shared = std::make_shared<float>(0.0f);
  // The global keeps its value between runs of the test, so it is set back here.
  plainSetterValue = 0;
  // A constant getter gives all five tweens the same start, so their values can be compared for
  // exact equality in every frame.
  auto from = [] { return 2.0f; };
  auto tween = [](Tween t) { t.SetEase(Ease::InOutQuad).SetLoops(2, engine::LoopType::Yoyo); };
  float* p = &small;
  tween(Tweens::To(from, [p](float v) { *p = v; }, 10, 1));
  float* first = &pairFirst;
  float* second = &pairSecond;
  tween(Tweens::To(from, [first, second](float v) { *first = v, *second = -v; }, 10, 1));
  tween(Tweens::To(from, [shared](float v) { *shared = v; }, 10, 1));
  std::function<void(float)> f = [&wrapped](float v) { wrapped = v; };
  tween(Tweens::To(from, f, 10, 1));
  tween(Tweens::To(from, &PlainSetter, 10, 1));
  float highest = 0;
  // Two plays of one second take 120 frames. The ten after that check that nothing is written once
  // the tweens are over.
  for (int frame = 1; frame <= 130; ++frame) {
    world.Step(kFrame);
    ASSERT_EQ(*shared, small) << "frame " << frame;
    ASSERT_EQ(wrapped, small) << "frame " << frame;
    ASSERT_EQ(plainSetterValue, small) << "frame " << frame;
    ASSERT_EQ(pairFirst, small) << "frame " << frame;
    ASSERT_EQ(pairSecond, -small) << "frame " << frame;
    highest = std::max(highest, small);
  }
  // Without this check, five setters that never ran would agree as well. The values must come
  // close to the peak of 10 after the first play.
  EXPECT_GT(highest, 9.9f);
  EXPECT_EQ(small, 2.0f) << "two yoyo loops end at the start value";
  EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

TEST_F(EngineTweens, SetterThatMakesAndEndsTweensWhileItRuns) {
  // The first call makes enough tweens to move the tweens' storage, then uses what it holds.
  struct State {
    float value = 0;
    int made = 0;
  } state;
  State* s = &state;
  Tweens::To([] { return 0.0f; },
             [s](float v) {
               // The loop runs in full only on the first call, since the count then stays at 500.
               // The write after it goes through the captured pointer, which must still be intact
               // although the tweens' storage has moved.
               for (; s->made < 500; ++s->made) Tweens::To([] { return 0.0f; }, [](float) {}, 1, 5);
               s->value = v;
             },
             10, 1)
      .SetEase(Ease::Linear);
  // One that ends itself on its second call: no call after that.
  int calls = 0;
  // Only the address matters: it names the tween as a target, so that the setter can kill its own
  // tween without having a handle.
  const int token = 0;
  Tweens::To([] { return 0.0f; },
             [&calls, &token](float) {
               if (++calls == 2) Tweens::Kill(&token);
             },
             1, 1)
      .SetTarget(&token);
  ToFrame(30);
  EXPECT_NEAR(state.value, 5.0f, 1e-4f);
  EXPECT_EQ(state.made, 500);
  EXPECT_EQ(calls, 2);
  // The 500 tweens of 5 s and the one that made them are still running. The one that killed itself
  // is gone.
  EXPECT_EQ(world.tweens().ActiveCount(), 501u);
  ToFrame(60);
  EXPECT_EQ(state.value, 10.0f);
}

TEST_F(EngineTweens, RotationUnderAParentTurnsItsWorldOrItsLocalRotation) {
  engine::Transform& parent = Target();
  parent.SetEulerAngles({0, 90, 0});
  engine::Transform& turned = world.CreateObject("world", &parent).transform();
  engine::Transform& local = world.CreateObject("local", &parent).transform();
  Tweens::Rotate(turned, Vec3{0, 150, 0}, 1).SetEase(Ease::Linear);
  Tweens::LocalRotate(local, Vec3{0, 60, 0}, 1).SetEase(Ease::Linear);
  ToFrame(30);
  // The world rotation starts at the parent's 90 degrees and goes to 150, so halfway is 120. The
  // local tween goes from 0 to 60 and is at 30.
  EXPECT_LT(engine::Quat::Angle(turned.rotation(), engine::Quat::Euler(0, 120, 0)), 0.05f);
  EXPECT_LT(engine::Quat::Angle(local.localRotation(), engine::Quat::Euler(0, 30, 0)), 0.05f);
  ToFrame(60);
  EXPECT_LT(engine::Quat::Angle(turned.rotation(), engine::Quat::Euler(0, 150, 0)), 0.01f);
  // A local turn of 60 under the parent's 90 also ends at 150 in the world, so both children
  // finish with the same world rotation.
  EXPECT_LT(engine::Quat::Angle(local.rotation(), engine::Quat::Euler(0, 150, 0)), 0.01f);
}

TEST_F(EngineTweens, TweensMadeInACallbackStartFromThatMoment) {
  engine::Transform& t = Target();
  // The move is made in frame 60 and must not be advanced in that same step: 30 frames later it is
  // at exactly half of 6, where one step more would give 3.1.
  Tweens::DelayedCall(1, [&] { Tweens::Move(t, {6, 0, 0}, 1).SetEase(Ease::Linear); });
  ToFrame(90);
  EXPECT_NEAR(t.position().x, 3.0f, 1e-4f);
}

}  // namespace
}  // namespace engine_test
