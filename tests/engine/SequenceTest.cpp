// Sequences: a timeline of tweens, intervals and callbacks.

#include "EngineTestSupport.h"
#include "engine/tween/TweenSystem.h"

namespace engine_test {
namespace {

using engine::Ease;
using engine::Tween;
using engine::Tweens;
using engine::Vec3;
using FrameList = std::vector<std::int64_t>;

// ToFrame runs the world up to a frame number, and 60 frames make one second, so a time on the
// timeline multiplied by 60 is the frame in which it falls.
class EngineSequences : public EngineWorld {
 protected:
  engine::Transform& T(const char* name) { return Object(name).transform(); }
  // The callable keeps a reference to the list and reads the clock when it runs, so the list must
  // outlive every sequence that can still call it.
  std::function<void()> Note(FrameList& into) {
    return [this, &into] { into.push_back(world.clock().frame()); };
  }
  // Linear easing makes halfway values easy to work out. With the default OutQuad, a move of 2
  // units would be at 1.5 after half its time, not at 1.
  static Tween Lin(Tween t) { return t.SetEase(Ease::Linear); }
};

TEST_F(EngineSequences, AppendJoinInsertIntervalAndCallbackLayOutATimeline) {
  engine::Transform& a = T("a");
  engine::Transform& b = T("b");
  engine::Transform& c = T("c");
  FrameList callback, done;
  Tween seq = Tweens::Sequence()
                  .Append(Lin(Tweens::Move(a, {2, 0, 0}, 1)))     // 0 .. 1
                  .Join(Lin(Tweens::Move(b, {4, 0, 0}, 2)))       // 0 .. 2
                  .AppendInterval(0.5f)                           // 2 .. 2.5
                  .AppendCallback(Note(callback))                 // 2.5
                  .Append(Lin(Tweens::Move(a, {2, 6, 0}, 1)))     // 2.5 .. 3.5
                  .Insert(0.5f, Lin(Tweens::Scale(c, 3.0f, 1)));  // 0.5 .. 1.5
  seq.OnComplete(Note(done));
  // Join makes the first block 2 s long, the interval adds 0.5 and the last move 1. The inserted
  // scale ends at 1.5, inside that span, so it adds nothing.
  EXPECT_FLOAT_EQ(seq.Duration(), 3.5f);
  EXPECT_EQ(world.tweens().ActiveCount(), 1u) << "members belong to the sequence";

  ToFrame(30);
  EXPECT_NEAR(a.position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.position().x, 1.0f, 1e-4f);
  // Frame 30 is 0.5 s, the very moment the inserted scale begins, so its progress is still zero
  // and the scale is exactly 1.
  EXPECT_EQ(c.localScale().x, 1.0f);
  ToFrame(60);
  EXPECT_NEAR(a.position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(c.localScale().x, 2.0f, 1e-4f);
  ToFrame(120);
  EXPECT_NEAR(b.position().x, 4.0f, 1e-4f);
  EXPECT_NEAR(c.localScale().x, 3.0f, 1e-4f);
  EXPECT_TRUE(callback.empty());
  ToFrame(180);
  // The callback sits at 2.5 s, which is frame 150. The list holds that one entry, so the callback
  // ran once and was not repeated in later frames.
  EXPECT_EQ(callback, FrameList{150});
  EXPECT_NEAR(a.position().y, 3.0f, 1e-4f) << "the second move starts where the first ended";
  EXPECT_NEAR(a.position().x, 2.0f, 1e-4f);
  ToFrame(240);
  EXPECT_EQ(done, FrameList{210});
  EXPECT_EQ(a.position(), (Vec3{2, 6, 0}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(EngineSequences, EndlessRestartLoops) {
  engine::Transform& t = T("t");
  FrameList callbacks;
  Tweens::Sequence()
      .Append(Lin(Tweens::Move(t, {4, 0, 0}, 1)))
      .AppendCallback(Note(callbacks))
      .SetLoops(-1, engine::LoopType::Restart)
      .SetEase(Ease::Linear);
  // Frame 135 is 2.25 s, a quarter into the third loop, so x is a quarter of 4.
  ToFrame(135);
  EXPECT_NEAR(t.position().x, 1.0f, 1e-4f);
  ToFrame(150);
  EXPECT_EQ(callbacks, (FrameList{60, 120}));
  ToFrame(600);
  // 600 frames hold ten loops of 60 frames, and the callback due exactly in frame 600 is already
  // counted.
  EXPECT_EQ(callbacks.size(), 10u);
}

// The getter gives a constant 1, so every loop has the same start value whatever the setter wrote
// before. The member runs from 1 to 4 between 0.5 s and 1.5 s of each loop.
TEST_F(EngineSequences, EachLoopPutsAGetterSetterMemberBackToItsStart) {
  float value = 0;
  float* v = &value;
  Tweens::Sequence()
      .AppendInterval(0.5f)
      .Append(Lin(Tweens::To([] { return 1.0f; }, [v](float x) { *v = x; }, 4, 1)))  // 0.5 .. 1.5
      .SetLoops(-1, engine::LoopType::Restart);
  ToFrame(60);
  EXPECT_NEAR(value, 2.5f, 1e-4f);
  // One frame before the loop ends the member is 0.983 through its second, which gives about 3.95.
  // Hence the wide tolerance.
  ToFrame(89);
  EXPECT_NEAR(value, 4.0f, 0.06f);
  ToFrame(100);  // the second loop, before the member's turn
  EXPECT_EQ(value, 1.0f);
  ToFrame(150);
  EXPECT_NEAR(value, 2.5f, 1e-4f);
}

// One loop lasts 0.25 + 0.5 = 0.75 s, or 45 frames, so the callback is due in frames 45 and 90 and
// completion falls together with the second one.
TEST_F(EngineSequences, FiniteLoopsCompleteAfterTheLast) {
  engine::Transform& t = T("t");
  FrameList callbacks, done;
  Tweens::Sequence()
      .AppendInterval(0.25f)
      .Append(Lin(Tweens::Move(t, {4, 0, 0}, 0.5f)))
      .AppendCallback(Note(callbacks))
      .SetLoops(2)
      .OnComplete(Note(done));
  ToFrame(44);
  EXPECT_GT(t.position().x, 3.5f);
  // Frame 50 is 0.083 s into the second loop, still inside its opening interval, yet the move has
  // already been put back to its start.
  ToFrame(50);
  EXPECT_EQ(t.position().x, 0.0f) << "a restart rewinds the members, even those not reached yet";
  ToFrame(200);
  EXPECT_EQ(callbacks, (FrameList{45, 90}));
  EXPECT_EQ(done, FrameList{90});
  EXPECT_EQ(t.position().x, 4.0f);
}

// The child lasts 1 s and the outer interval 0.25 s, so a loop takes 75 frames. The inner callback
// is first due at 0.25 + 0.5 s, frame 45, and then 75 frames later each time.
TEST_F(EngineSequences, NestedSequencePlaysAndReplaysWithEachLoop) {
  engine::Transform& t = T("t");
  FrameList inner;
  Tween child = Tweens::Sequence().AppendInterval(0.5f).AppendCallback(Note(inner));
  child.Append(Lin(Tweens::Move(t, {4, 0, 0}, 0.5f)));
  Tween outer = Tweens::Sequence().AppendInterval(0.25f).Append(child).SetLoops(3);
  // Duration counts all three loops: 3 times 1.25 s.
  EXPECT_FLOAT_EQ(outer.Duration(), 3.75f);
  ToFrame(60);
  EXPECT_NEAR(t.position().x, 2.0f, 1e-4f);
  ToFrame(300);
  EXPECT_EQ(inner, (FrameList{45, 120, 195}));
  EXPECT_EQ(t.position().x, 4.0f);
}

TEST_F(EngineSequences, SequenceEaseWarpsItsTime) {
  engine::Transform& t = T("t");
  Tweens::Sequence().Append(Lin(Tweens::Move(t, {4, 0, 0}, 1))).SetEase(Ease::InQuad);
  ToFrame(30);
  // At half the time InQuad gives 0.5 * 0.5 = 0.25, so the sequence stands at 0.25 s and its
  // linear member at a quarter of 4.
  EXPECT_NEAR(t.position().x, 1.0f, 1e-4f);
}

TEST_F(EngineSequences, DelayAndRealTime) {
  engine::Transform& t = T("t");
  // With game time stopped, only SetUpdate(true) lets the sequence advance. The delay takes 30
  // real frames and the move 60, so it completes in frame 90.
  world.clock().SetTimeScale(0);
  FrameList done;
  Tweens::Sequence()
      .Append(Lin(Tweens::Move(t, {4, 0, 0}, 1)))
      .SetDelay(0.5f)
      .SetUpdate(true)
      .OnComplete(Note(done));
  ToFrame(60);
  EXPECT_NEAR(t.position().x, 2.0f, 1e-4f);
  ToFrame(120);
  EXPECT_EQ(done, FrameList{90});
}

TEST_F(EngineSequences, CompletingAnEndlessSequenceEndsIt) {
  engine::Transform& t = T("t");
  FrameList callbacks, done;
  Tween seq = Tweens::Sequence()
                  .Append(Lin(Tweens::Move(t, {4, 0, 0}, 1)))
                  .AppendCallback(Note(callbacks))
                  .SetLoops(-1)
                  .OnComplete(Note(done));
  ToFrame(90);
  // Frame 90 is halfway through the second loop. Completing jumps to the end of that loop, so its
  // callback runs in this frame, followed by OnComplete.
  seq.Complete();
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(t.position().x, 4.0f);
  EXPECT_EQ(callbacks, (FrameList{60, 90}));
  EXPECT_EQ(done, FrameList{90});
  EXPECT_EQ(world.tweens().ActiveCount(), 0u);
}

TEST_F(EngineSequences, KillingASequenceStopsItsMembers) {
  engine::Transform& t = T("t");
  FrameList memberDone;
  Tween member = Lin(Tweens::Move(t, {4, 0, 0}, 1)).OnComplete(Note(memberDone));
  Tween seq = Tweens::Sequence().Append(member);
  member.Kill();  // members are controlled through their sequence
  EXPECT_TRUE(member.IsActive());
  ToFrame(30);
  EXPECT_EQ(Tweens::Kill(&t), 0) << "Kill(target) leaves sequence members alone";
  // Ending the sequence ends its members where they stand, here at x = 2 after half the move, and
  // the member's own OnComplete does not run.
  seq.Kill();
  EXPECT_FALSE(member.IsActive());
  ToFrame(120);
  EXPECT_NEAR(t.position().x, 2.0f, 1e-4f);
  EXPECT_TRUE(memberDone.empty());
}

TEST_F(EngineSequences, MemberWithADeadTargetIsSkipped) {
  engine::Transform& gone = T("gone");
  engine::Transform& stays = T("stays");
  FrameList done;
  Tweens::Sequence()
      .Append(Lin(Tweens::Move(gone, {4, 0, 0}, 1)))
      .Join(Lin(Tweens::Move(stays, {4, 0, 0}, 1)))
      .OnComplete(Note(done));
  ToFrame(10);
  // The member losing its target neither shortens the sequence nor logs an error: the other member
  // plays on and completion still comes in frame 60.
  world.Destroy(&gone.gameObject());
  ToFrame(120);
  EXPECT_EQ(stays.position().x, 4.0f);
  EXPECT_EQ(done, FrameList{60});
  EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace engine_test
