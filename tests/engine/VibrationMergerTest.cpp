// Runs of per-frame haptic pulses become one continuous vibration in few requests, on the
// virtual clock: a phone that takes each request as "vibrate this long from now, replacing the
// last" hums from a run's first pulse to the end of its last and stops right after.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/VibrationMerger.h"

namespace {

// What a phone does with the requests: each replaces the vibration before it.
struct Phone {
  struct Request {
    double at;
    int ms;
  };
  std::vector<Request> requests;
  bool On(double t) const {
    const Request* last = nullptr;
    for (const Request& r : requests)
      if (r.at <= t + 1e-9) last = &r;
    return last && t < last->at + last->ms / 1000.0 - 1e-9;
  }
};

class VibrationMergerTest : public ::testing::Test {
 protected:
  // Steps frames of `delta` seconds; `pulse(frame)` says the pulse (ms, 0 none) of each frame.
  void Run(int frames, double delta, const std::function<int(int)>& pulse) {
    for (int f = 0; f < frames; ++f) {
      world.Step(delta);
      const double now = world.clock().realTime();
      if (int ms = pulse(f); ms > 0) merger.Pulse(now, ms);
      merger.EndFrame(now);
    }
  }
  double Now() const { return world.clock().realTime(); }

  engine::World world;
  Phone phone;
  engine::VibrationMerger merger{[this](int ms) { phone.requests.push_back({world.clock().realTime(), ms}); }};
};

TEST_F(VibrationMergerTest, APourOf270LightPulsesHumsThroughInAFewRequests) {
  for (double fps : {60.0, 30.0}) {
    SCOPED_TRACE(fps);
    phone.requests.clear();
    const double dt = 1 / fps;
    const int pulses = static_cast<int>(4.5 * fps);  // 270 at 60 frames a second
    Run(10, dt, [](int) { return 0; });
    const double first = Now() + dt;
    Run(pulses, dt, [](int) { return 10; });
    const double lastEnd = Now() + 0.010;
    Run(60, dt, [](int) { return 0; });

    EXPECT_LE(static_cast<int>(phone.requests.size()), 2 + static_cast<int>(4.5 / 0.7) + 2)
        << "not one request per pulse (" << pulses << " pulses)";
    // The run's first pulse is a tick of its own; from the second one on the phone hums.
    EXPECT_EQ(phone.requests.front().ms, 10);
    for (double t = first + dt; t < lastEnd - 1e-6; t += 0.004) ASSERT_TRUE(phone.On(t)) << "a gap at " << t;
    EXPECT_FALSE(phone.On(lastEnd + dt + 1e-3)) << "it stops within a frame of the run's end";
    EXPECT_FALSE(merger.InRun());
  }
}

TEST_F(VibrationMergerTest, ASinglePulseIsOneShortRequestOfItsOwnLength) {
  Run(5, 1 / 60.0, [](int f) { return f == 2 ? 25 : 0; });
  ASSERT_EQ(phone.requests.size(), 1u);
  EXPECT_EQ(phone.requests[0].ms, 25);
}

TEST_F(VibrationMergerTest, AFrameWithoutAPulseEndsARunAndTheNextPulseStartsAnother) {
  // Two runs of 30 frames with a gap of 3 frames between them: each starts with the pulse as it
  // is, and the phone is off in the gap.
  Run(63, 1 / 60.0, [](int f) { return f < 30 || f >= 33 ? 50 : 0; });
  const auto starts = std::count_if(phone.requests.begin(), phone.requests.end(),
                                    [](const Phone::Request& r) { return r.ms == 50; });
  EXPECT_EQ(starts, 2);
  // The first run's last pulse comes at 30/60 s and lasts 50 ms; the second run starts at 34/60 s.
  EXPECT_TRUE(phone.On(0.545));
  EXPECT_FALSE(phone.On(0.56));
  EXPECT_TRUE(phone.On(34 / 60.0 + 0.001));
  EXPECT_TRUE(merger.InRun());
}

}  // namespace
