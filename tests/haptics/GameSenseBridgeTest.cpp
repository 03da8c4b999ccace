// The GameSense bridge through a recording HTTP client: the bodies byte for byte, the URL and
// header, the counter, and the 20 ms send guard (stepped in 5 ms frames so its edge is visible).

#include <functional>
#include <nlohmann/json.hpp>

#include "HapticsTestSupport.h"
#include "engine/tween/TweenSystem.h"

namespace haptics_test {
namespace {

using game::TapticQuor;

// Calls TapticQuor's static functions, steps a world on its virtual clock and reads what the
// recording client was given, so nothing touches a network. A request goes out only after its own
// 20 ms delay, and events sent while the guard is held are dropped; four k5ms frames make up that
// time. TapticQuor needs an address and an HttpClient in the current world's services before
// anything goes out. Its state is static and outlives a world, so the test that builds a world per
// case calls ResetState before each one.
constexpr double k5ms = 0.005;
constexpr const char* kAddress = "127.0.0.1:51248";

// Compared byte for byte: this body has no space after the colon of its last "type", while the
// other two have one.
const std::string kLightRegistration =
    R"({"game": "QUOR","event": "LIGHT","min_value": 0,"max_value": 100,"icon_id": 1,"handlers": [{"device-type": "mouse","zone": "one","mode": "vibrate","pattern": [{"type":"ti_predefined_softbump_30"}]}]})";
const std::string kMediumRegistration =
    R"({"game": "QUOR","event": "MEDIUM","min_value": 0,"max_value": 100,"icon_id": 1,"handlers": [{"device-type": "mouse","zone": "one","mode": "vibrate","pattern": [{"type": "ti_predefined_mediumclick1_100"}]}]})";
const std::string kHeavyRegistration =
    R"({"game": "QUOR","event": "HEAVY","min_value": 0,"max_value": 100,"icon_id": 1,"handlers": [{"device-type": "mouse","zone": "one","mode": "vibrate","pattern": [{"type": "ti_predefined_strongclick_100"}]}]})";

// Pastes the name in unescaped, so it suits plain names only. Event("LIGHT", 1) gives {"game":
// "QUOR","event": "LIGHT","data": {"value":1}}.
std::string Event(const std::string& name, int value) {
  return R"({"game": "QUOR","event": ")" + name + R"(","data": {"value":)" + std::to_string(value) + "}}";
}

class GameSenseBridgeTest : public HapticsWorld {
 protected:
  GameSenseBridgeTest() { EXPECT_TRUE(TapticQuor::SetAddress(kAddress)); }
  void Ms5(int frames) { Frames(frames, k5ms); }
};

TEST_F(GameSenseBridgeTest, RegistrationsGoOutByteForByteInOrderAfterTheGuardDelay) {
  TapticQuor::RegisterEvents();
  Ms5(3);
  EXPECT_TRUE(http->requests().empty()) << "each request waits out its 20 ms first";
  // 15 ms have passed and nothing is out; the fourth frame reaches 20 ms and brings all three at
  // once, since the delays run side by side and don't add up to 60 ms.
  Ms5(1);
  ASSERT_EQ(http->Bodies(), (std::vector{kLightRegistration, kMediumRegistration, kHeavyRegistration}));
  for (const auto& r : http->requests()) {
    EXPECT_EQ(r.request.method, "POST");
    EXPECT_EQ(r.request.url, "http://127.0.0.1:51248/bind_game_event");
    EXPECT_EQ(r.request.headers, (engine::HttpHeaders{{"Content-Type", "application/json"}}));
    EXPECT_TRUE(nlohmann::json::accept(r.request.body));
  }
}

TEST_F(GameSenseBridgeTest, EventsUpperCaseTheirNameAndCountFromOne) {
  const char* names[] = {"light", "Medium", "hEaVy", "custom_1"};
  for (const char* name : names) {
    TapticQuor::SendEvent(name);
    // Four frames let the request go out and the guard fall before the next name; with fewer, the
    // next event would be dropped.
    Ms5(4);
  }
  EXPECT_EQ(http->Bodies(),
            (std::vector{Event("LIGHT", 1), Event("MEDIUM", 2), Event("HEAVY", 3), Event("CUSTOM_1", 4)}));
  for (const auto& r : http->requests()) EXPECT_EQ(r.request.url, "http://127.0.0.1:51248/game_event");
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Initializing the mouse server..."), 4);
}

TEST_F(GameSenseBridgeTest, AnEventInsideTheGuardIsDroppedAndItsCounterValueSkipped) {
  TapticQuor::SendEvent("light");
  Ms5(1);
  TapticQuor::SendEvent("medium");  // 5 ms later: dropped
  Ms5(3);
  TapticQuor::SendEvent("heavy");  // 20 ms after the first: goes through
  Ms5(4);
  // The dropped medium used up 2, so heavy carries 3.
  EXPECT_EQ(http->Bodies(), (std::vector{Event("LIGHT", 1), Event("HEAVY", 3)}));
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "Initializing the mouse server..."), 3)
      << "dropped events log too";
  EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0)
      << "dropping is silent";
}

TEST_F(GameSenseBridgeTest, TheGuardHoldsForTwentyMillisecondsAfterEitherKindOfRequest) {
  struct Case {
    bool afterRegistration;
    int frames;  // of 5 ms between the first request and the event
    bool passes;
  };
  for (Case c : {Case{true, 0, false}, Case{true, 3, false}, Case{true, 4, true}, Case{false, 0, false},
                 Case{false, 3, false}, Case{false, 4, true}, Case{false, 10, true}}) {
    SCOPED_TRACE(testing::Message() << (c.afterRegistration ? "registration" : "event") << ", then an event "
                                    << c.frames * 5 << " ms later");
    // 50 ms let the previous case's request and guard run out, and only then is the record
    // emptied, so no late request leaks into this case.
    Ms5(10);
    http->Clear();
    if (c.afterRegistration) {
      TapticQuor::RegisterEvents();
    } else {
      TapticQuor::SendEvent("light");
    }
    Ms5(c.frames);
    TapticQuor::SendEvent("marker");
    Ms5(10);
    int markers = 0;
    for (const auto& body : http->Bodies()) markers += body.find("\"MARKER\"") != std::string::npos;
    EXPECT_EQ(markers, c.passes ? 1 : 0);
  }
}

// A behaviour that runs a callback in its update step.
class UpdateHook : public engine::Behaviour {
 public:
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    // onUpdate stays empty when another step does the sending, and calling an empty std::function
    // would throw.
    if (onUpdate) onUpdate();
  }
};

// step is taken by value so that the coroutine keeps its own copy after the caller's argument is
// gone.
engine::Routine EachFrame(std::function<void()> step) {
  for (;;) {
    step();
    co_await engine::NextFrame{};
  }
}

// One event a frame from one step of the frame: the guard is measured on the clock, so an event
// 20 ms or more after the last one that went out passes whichever step sends it, also when the
// guard's own delay is served later in that frame.
TEST(GameSenseGuard, AnEventTwentyMillisecondsAfterTheLastPassesWhicheverStepSendsIt) {
  enum class Step { Update, Routine, Tween, Render };
  const std::pair<const char*, Step> steps[] = {
      {"update", Step::Update}, {"routine", Step::Routine}, {"tween", Step::Tween}, {"render", Step::Render}};
  // At 1/60 s an event comes 16.7 ms after the last one sent and is dropped, the next comes after
  // 33.3 ms and passes: 6 of 12. At 20 ms and 33.3 ms a frame, one frame is gap enough for all 12.
  struct Rate {
    double frame;
    int passes;  // of 12 events, one a frame
  } rates[] = {{1.0 / 30, 12}, {0.02, 12}, {1.0 / 60, 6}};
  for (const auto& [name, step] : steps)
    for (const Rate& rate : rates) {
      SCOPED_TRACE(testing::Message()
                   << "sent from the " << name << " step every " << rate.frame * 1000 << " ms");
      TapticQuor::ResetState();
      engine::World world;
      auto http = std::make_shared<engine::RecordingHttpClient>(world);
      world.services().Set<engine::HttpClient>(http);
      ASSERT_TRUE(TapticQuor::SetAddress(kAddress));
      int sent = 0;
      auto send = [&sent] {
        // Sending stops after 12 of the 16 frames; the other four, 66.7 ms at the shortest frame,
        // give the last request time to go out.
        if (sent == 12) return;
        ++sent;
        TapticQuor::SendEvent("light");
      };
      auto& host = world.CreateObject("Host").AddComponent<UpdateHook>();
      switch (step) {
        case Step::Update:
          host.onUpdate = send;
          break;
        case Step::Routine:
          host.StartRoutine(EachFrame(send));
          break;
        case Step::Tween:
          world.tweens().To([] { return 0.0f; }, [&send](float) { send(); }, 1, 10);
          break;
        case Step::Render:
          world.AddStageHook(engine::FrameStage::Render, send);
          break;
      }
      for (int i = 0; i < 16; ++i) world.Step(rate.frame);
      EXPECT_EQ(sent, 12);
      EXPECT_EQ(static_cast<int>(http->requests().size()), rate.passes);
    }
  TapticQuor::ResetState();
}

TEST_F(GameSenseBridgeTest, RegistrationsPassAHeldGuardAndTakeItThemselves) {
  TapticQuor::SendEvent("light");
  ASSERT_TRUE(TapticQuor::IsGuardHeld());
  Ms5(2);
  TapticQuor::RegisterEvents();  // held by the event: registrations pass anyway
  // At 20 ms the light request goes out and frees the guard, though the registrations took it at
  // 10 ms; they go out themselves at 30 ms.
  Ms5(2);
  EXPECT_EQ(http->Bodies(), std::vector{Event("LIGHT", 1)});
  EXPECT_FALSE(TapticQuor::IsGuardHeld()) << "the first waiting request to resume releases the guard";
  Ms5(2);
  EXPECT_EQ(http->Bodies(),
            (std::vector{Event("LIGHT", 1), kLightRegistration, kMediumRegistration, kHeavyRegistration}));
}

TEST_F(GameSenseBridgeTest, TheGuardRunsOnRealTimeSoAPausedGameDoesNotHoldItForever) {
  // Scaled time stands still from here, so the delay can end within four frames only if it counts
  // unscaled time.
  world.clock().SetTimeScale(0);
  TapticQuor::SendEvent("light");
  Ms5(4);
  EXPECT_FALSE(TapticQuor::IsGuardHeld());
  EXPECT_EQ(http->Bodies(), std::vector{Event("LIGHT", 1)});
}

TEST_F(GameSenseBridgeTest, WithoutAnAddressOrAClientNothingGoesOut) {
  TapticQuor::ResetState();  // no address
  TapticQuor::RegisterEvents();
  TapticQuor::SendEvent("light");
  Ms5(10);
  EXPECT_TRUE(http->requests().empty());

  engine::World bare;  // the current world, without an HttpClient
  // ResetState cleared the address, so it is set again to leave the absent client as the only
  // obstacle.
  TapticQuor::SetAddress(kAddress);
  TapticQuor::SendEvent("light");
  for (int i = 0; i < 10; ++i) bare.Step(k5ms);
  // The guard must come free even when no request could be sent, or later events would be dropped.
  EXPECT_FALSE(TapticQuor::IsGuardHeld());
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(GameSenseBridgeTest, AnEventNameThatNeedsEscapingStillGivesValidJson) {
  TapticQuor::SendEvent("say \"hi\"\\\n");
  Ms5(4);
  ASSERT_EQ(http->requests().size(), 1u);
  // Parsed rather than compared with Event(), which doesn't escape. Upper-casing has to come
  // before escaping, or the newline's \n would become \N, which is not valid JSON.
  auto body = nlohmann::json::parse(http->Bodies()[0]);
  EXPECT_EQ(body["event"], "SAY \"HI\"\\\n");
  EXPECT_EQ(body["data"]["value"], 1);
}

TEST_F(GameSenseBridgeTest, AnEndpointThatIsNotAPlainNameIsRefused) {
  // The endpoint ends up in the URL's path, where slashes, dots and a query would point the
  // request elsewhere.
  TapticQuor::SendRequest("{}", "../admin?x=1");
  Ms5(10);
  EXPECT_TRUE(http->requests().empty());
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "GameSense endpoint"), 1);
  EXPECT_FALSE(TapticQuor::IsGuardHeld());
}

TEST_F(GameSenseBridgeTest, AnUnsafeAddressIsRefusedAndTheOldOneKept) {
  EXPECT_FALSE(TapticQuor::SetAddress("evil.example:80"));
  // Still the address from the fixture's constructor: a refused one changes nothing.
  EXPECT_EQ(TapticQuor::Address(), kAddress);
}

}  // namespace
}  // namespace haptics_test
