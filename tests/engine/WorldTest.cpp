// The world as a whole: which world is current, the clock, the frame loop.

#include "EngineTestSupport.h"

namespace engine_test {
namespace {

// Each closing scope must hand the current place back to the newest world still alive. Destroying
// c while the newer d lives changes nothing, and only the end of d returns it to a. The last check
// compares with `before` instead of null, so the test holds even if a world was alive when it
// began.
TEST(EngineCurrentWorld, IsTheNewestLiveWorld) {
  engine::World* before = engine::World::TryCurrent();
  {
    engine::World a;
    EXPECT_EQ(engine::World::TryCurrent(), &a);
    {
      engine::World b;
      EXPECT_EQ(&engine::World::Current(), &b);
    }
    EXPECT_EQ(engine::World::TryCurrent(), &a);
    auto c = std::make_unique<engine::World>();
    auto d = std::make_unique<engine::World>();
    c.reset();  // not the newest: d stays current
    EXPECT_EQ(engine::World::TryCurrent(), d.get());
    d.reset();
    EXPECT_EQ(engine::World::TryCurrent(), &a);
  }
  EXPECT_EQ(engine::World::TryCurrent(), before);
}

TEST(EngineCurrentWorld, SteppingAWorldMakesItCurrentForTheFrame) {
  engine::World a;
  engine::World b;
  engine::World* seen = nullptr;
  // The hook records the current world in the middle of the step. b was made later, so it is
  // current again once a's frame is over.
  a.AddStageHook(engine::FrameStage::Physics, [&] { seen = &engine::World::Current(); });
  a.Step(kFrame);
  EXPECT_EQ(seen, &a);
  EXPECT_EQ(engine::World::TryCurrent(), &b);
}

class EngineFrame : public EngineWorld {};

TEST_F(EngineFrame, ClockKeepsGameAndRealTime) {
  Frames(30);
  world.clock().SetTimeScale(0.5);
  Frames(30);
  EXPECT_EQ(world.clock().frame(), 60);
  EXPECT_NEAR(world.clock().realTime(), 1.0, 1e-9);
  // Thirty frames at full scale give 0.5 s of game time and thirty at half scale add 0.25 s, while
  // real time runs on to 1.0 s.
  EXPECT_NEAR(world.clock().time(), 0.75, 1e-9);
  EXPECT_NEAR(world.clock().deltaTime(), kFrame * 0.5, 1e-12);
  EXPECT_NEAR(world.clock().unscaledDeltaTime(), kFrame, 1e-12);
  // A negative scale is held at zero. No frame is stepped afterwards, so the facade still reports
  // the delta of the last half-speed frame.
  world.clock().SetTimeScale(-1);
  EXPECT_EQ(world.clock().timeScale(), 0.0);
  EXPECT_FLOAT_EQ(engine::Time::deltaTime(), static_cast<float>(kFrame * 0.5));
}

TEST_F(EngineFrame, StagesRunInTheDocumentedOrder) {
  std::vector<std::string> order;
  Probe& p = AddProbe(Object("o"), "p");
  p.onStart = [&](Probe&) { order.push_back("start"); };
  p.onUpdate = [&](Probe&) { order.push_back("update"); };
  // The hooks are added in a different order from the one expected, so the result can only come
  // from the stages themselves. Queued input runs ahead of the Input hook although it is queued
  // after it.
  world.AddStageHook(engine::FrameStage::Render, [&] { order.push_back("render"); });
  world.AddStageHook(engine::FrameStage::Animation, [&] { order.push_back("animation"); });
  world.AddStageHook(engine::FrameStage::Input, [&] { order.push_back("input hook"); });
  world.AddStageHook(engine::FrameStage::Physics, [&] { order.push_back("physics"); });
  world.QueueInput([&] { order.push_back("input"); });
  world.Step(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "physics", "input", "input hook", "update", "animation",
                                             "render"}));
}

TEST_F(EngineFrame, RunStepsFixedFramesForTheRealTimeGiven) {
  // Without a step given, 2.25 s makes 2.25 * 60 = 135 frames; one more second at 1/30 s adds 30,
  // giving 165.
  world.Run(2.25);
  EXPECT_EQ(world.clock().frame(), 135);
  world.Run(1.0, 1.0 / 30);
  EXPECT_EQ(world.clock().frame(), 165);
}

TEST_F(EngineFrame, LogFacadeWritesToTheCurrentWorld) {
  engine::Log::Warning("careful");
  engine::Log::Error("broken");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "careful"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "broken"), 1);
}

}  // namespace
}  // namespace engine_test
