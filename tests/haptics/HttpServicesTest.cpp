// The engine's HTTP front: completions run on the main thread in the input step of a later frame,
// never inside PostAsync; the observers see requests and results; a failing completion is logged
// and the others still run.

#include "HapticsTestSupport.h"

namespace haptics_test {
namespace {

// Pins down the order in which the HTTP client and the haptics recorder report things, mostly by
// letting callbacks append to a journal and comparing the whole list. A request posted through the
// recording client stays pending until the world is stepped; that step then tells the result
// observer, runs the completion and only afterwards calls Update, which this behaviour notes. The
// last two tests build a world of their own and cover the recorder's time stamps and its limited
// history.
class Journaling : public engine::Behaviour {
 public:
  std::vector<std::string>* journal = nullptr;

 protected:
  void Update() override { journal->push_back("update"); }
};

class HttpServicesTest : public HapticsWorld {};

TEST_F(HttpServicesTest, CompletionsRunInTheNextInputStepBeforeUpdate) {
  std::vector<std::string> journal;
  world.CreateObject("J").AddComponent<Journaling>().journal = &journal;
  Frames(1);
  // The frame before only lets the new behaviour start, and its "update" entry is dropped so that
  // the journal holds just the frame under test.
  journal.clear();
  http->PostAsync("http://127.0.0.1:1/a", {}, "x", [&](const engine::HttpResult& r) {
    journal.push_back("completion " + std::to_string(r.status));
  });
  EXPECT_TRUE(journal.empty()) << "not inside PostAsync";
  EXPECT_EQ(http->Pending(), 1u);
  Frames(1);
  // No responder is set here, so the 200 is the recording client's own default answer.
  EXPECT_EQ(journal, (std::vector<std::string>{"completion 200", "update"}));
  EXPECT_EQ(http->Pending(), 0u);
}

TEST_F(HttpServicesTest, ObserversSeeEachRequestAndItsResultBeforeTheCompletion) {
  std::vector<std::string> seen;
  http->SetRequestObserver([&](const engine::HttpRequest& r) {
    seen.push_back("request " + r.method + " " + r.url + " " + r.body);
  });
  http->SetResultObserver([&](const engine::HttpRequest& r, const engine::HttpResult& res) {
    seen.push_back("result " + r.url + " " + std::to_string(res.status));
  });
  // The server did answer, but with an error status, so ok() has to be false even though responded
  // is true.
  http->SetResponder([](const engine::HttpRequest&) {
    engine::HttpResult r;
    r.responded = true;
    r.status = 503;
    return r;
  });
  http->PostAsync("http://127.0.0.1:1/a", {}, "one", [&](const engine::HttpResult& r) {
    seen.push_back(std::string("completion ") + (r.ok() ? "ok" : "not ok"));
  });
  http->PostAsync("http://127.0.0.1:1/b", {}, "two");  // no completion: the observer still hears of it
  Frames(1);
  // Both requests are seen before either result. Results then come in posting order, each directly
  // before its own completion and not all of them ahead of the completions.
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "request POST http://127.0.0.1:1/a one", "request POST http://127.0.0.1:1/b two",
                "result http://127.0.0.1:1/a 503", "completion not ok", "result http://127.0.0.1:1/b 503"}));
}

TEST_F(HttpServicesTest, AFailingCompletionIsLoggedAndTheNextStillRuns) {
  bool second = false;
  // The exception must be caught around this one completion. If it left the loop that runs them,
  // the second would be lost along with the rest of the step.
  http->PostAsync("http://127.0.0.1:1/a", {}, "",
                  [](const engine::HttpResult&) { throw engine::NullReferenceError("gone"); });
  http->PostAsync("http://127.0.0.1:1/b", {}, "", [&](const engine::HttpResult&) { second = true; });
  Frames(1);
  EXPECT_TRUE(second);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "NullReferenceError in completion: gone"), 1);
}

TEST_F(HttpServicesTest, NoCompletionRunsOnceTheClientIsGone) {
  bool ran = false;
  http->PostAsync("http://127.0.0.1:1/a", {}, "", [&](const engine::HttpResult&) { ran = true; });
  // The client has two owners, the world's services and the fixture. Both must let go, or it would
  // stay alive and still deliver its result.
  world.services().Set<engine::HttpClient>(std::shared_ptr<engine::HttpClient>());
  http.reset();
  Frames(2);
  EXPECT_FALSE(ran);
}

TEST(HapticsRecorder, StampsEachPulseWithFrameAndTimesAndTellsItsListener) {
  engine::World world;
  world.clock().SetTimeScale(0.5);
  engine::RecordingHaptics haptics(world.clock());
  std::vector<std::string> heard;
  haptics.SetListener(
      [&](const engine::HapticPulse& p) { heard.push_back(engine::HapticStrengthName(p.strength)); });
  // Two steps of 0.1 s at half speed give frame 2, 0.1 s of game time and 0.2 s of real time, so a
  // mix-up of the two clocks would show.
  world.Step(0.1);
  world.Step(0.1);
  haptics.Impact(HapticStrength::Medium);
  ASSERT_EQ(haptics.Count(), 1);
  const auto& p = haptics.pulses()[0];
  EXPECT_EQ(p.frame, 2);
  EXPECT_NEAR(p.time, 0.1, 1e-9);
  EXPECT_NEAR(p.realTime, 0.2, 1e-9);
  EXPECT_EQ(heard, std::vector<std::string>{"medium"});
}

// The running game keeps only the latest pulses (the renderer's glow reads the last one), so
// that a long run does not hold every pulse it ever had; the count goes on.
TEST(HapticsRecorder, AGameKeepsOnlyTheLatestPulsesAndCountsThemAll) {
  engine::World world;
  engine::RecordingHaptics haptics(world.clock(), engine::RecordingHaptics::kKeepForGame);
  int heard = 0;
  haptics.SetListener([&](const engine::HapticPulse&) { ++heard; });
  for (int i = 0; i < 1000; ++i) {
    world.Step(0.01);
    // Only the last pulse is heavy, so finding it at the back shows that the history is trimmed
    // from its old end.
    haptics.Impact(i == 999 ? HapticStrength::Heavy : HapticStrength::Light);
  }
  EXPECT_EQ(haptics.pulses().size(), engine::RecordingHaptics::kKeepForGame);
  EXPECT_EQ(haptics.total(), 1000);
  EXPECT_EQ(heard, 1000);
  EXPECT_EQ(haptics.pulses().back().strength, HapticStrength::Heavy);
  EXPECT_EQ(haptics.pulses().back().frame, 1000);
  // There is one pulse per frame, numbered from 1, so the kept ones are consecutive. If three were
  // kept, they would be 998, 999 and 1000, and the first is 1000 - 3 + 1.
  EXPECT_EQ(haptics.pulses().front().frame, 1000 - static_cast<int>(engine::RecordingHaptics::kKeepForGame) + 1);
}

}  // namespace
}  // namespace haptics_test
