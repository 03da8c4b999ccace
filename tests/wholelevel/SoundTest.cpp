// The sounds of a whole level on the shipped content, and the settings menu's switches: which
// game events are heard and when, that a switch turned off silences them, and that the switches
// are stored and come back in the next session.

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "WholeLevelTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/services/Audio.h"
#include "engine/services/RecordingHaptics.h"
#include "game/audio/SettingsMenu.h"

namespace wholelevel_test {
namespace {

using engine::Sound;
using sillage::AutoplayPolicy;

// The fixture hears a level through the recording services: it plays or clicks, then reads back
// the logged sounds and pulses. Both accessors dereference their cast directly, so they need a
// world whose Audio and Haptics services are the recording kinds.
class Sounds : public Shop {
 protected:
  engine::RecordingAudio& audio() {
    return *dynamic_cast<engine::RecordingAudio*>(world().services().Get<engine::Audio>());
  }
  engine::RecordingHaptics& haptics() {
    return *dynamic_cast<engine::RecordingHaptics*>(world().services().Get<engine::Haptics>());
  }
  // Filters the log by sound and keeps its order. Stop entries are left out, so the sizes count
  // starts only. The result is a copy and outlives a later Clear() of the log.
  std::vector<engine::SoundEvent> Of(Sound sound) {
    std::vector<engine::SoundEvent> out;
    for (const auto& e : audio().events())
      if (!e.stop && e.sound == sound) out.push_back(e);
    return out;
  }
  // Presses, releases and clicks the first active object of that name, as a finger would.
  void Click(const char* name) {
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    engine::Ref<engine::GameObject> go = world().FindByName(name);
    ASSERT_TRUE(go) << name;
    ASSERT_TRUE(engine::UiEvents::Of(world()).ClickObject(*go)) << name << " takes no click";
    Frame();
  }
  game::SettingsMenu& Menu() { return *world().FindObjectOfType<game::SettingsMenu>(); }
};

TEST_F(Sounds, AWonLevelIsHeardFromTheMusicToTheJingle) {
  Play(AutoplayPolicy::Success);
  // The run goes past the ending to the screen because the ring boxes checked below open only
  // after the level is won.
  ASSERT_TRUE(RunUntil([&] { return !screenShows().empty(); }));
  ASSERT_EQ(Of(Sound::Music).size(), 1u);
  EXPECT_EQ(Of(Sound::Music)[0].frame, 1) << "from the first frame";
  EXPECT_EQ(Of(Sound::BottlePick).size(), 1u);
  EXPECT_GE(Of(Sound::Click).size(), 2u) << "the OK buttons";
  EXPECT_GE(Of(Sound::Pick).size(), 2u) << "flavours and the label";
  EXPECT_EQ(Of(Sound::Fail).size(), 0u);
  ASSERT_EQ(Of(Sound::Success).size(), 1u);
  // The tolerance leaves no room for a frame's delay: the jingle has to start at the very time
  // noted for the ending.
  EXPECT_NEAR(Of(Sound::Success)[0].time, endings()[0].real, 1e-6) << "when the level is won";
  EXPECT_GE(Of(Sound::RingBox).size(), 1u) << "the men open their ring boxes";
  EXPECT_GE(Of(Sound::Spray).size(), 1u);

  // Each pour is heard for the 4.5 s its light pulses last, from the frame of its first pulse.
  const auto pours = Of(Sound::Pour);
  ASSERT_GE(pours.size(), 2u) << "one per flavour poured";
  // Strictly more, because the label adds a pick that has no pour: two pours need at least three
  // picks.
  EXPECT_GT(Of(Sound::Pick).size(), pours.size()) << "each flavour picked, and the label";
  for (const auto& pour : pours) {
    EXPECT_FLOAT_EQ(pour.seconds, 4.5f);
    const auto& pulses = haptics().pulses();
    // Matched by frame number, not by time, so a pulse one frame later would not count for this
    // pour.
    EXPECT_TRUE(std::any_of(pulses.begin(), pulses.end(), [&](const engine::HapticPulse& p) {
      return p.frame == pour.frame && p.strength == engine::HapticStrength::Light;
    })) << "a pour at frame " << pour.frame << " without its pulses";
  }
  EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(Sounds, ALostLevelEndsWithTheSadJingle) {
  Play(AutoplayPolicy::Fail);
  ASSERT_TRUE(RunUntil([&] { return !endings().empty(); }));
  EXPECT_EQ(Of(Sound::Fail).size(), 1u);
  EXPECT_EQ(Of(Sound::Success).size(), 0u);
  EXPECT_EQ(Of(Sound::RingBox).size(), 0u);
}

TEST_F(Sounds, WithTheSoundOffNothingIsHeardAndTheLevelPlaysTheSame) {
  // Set before the first step of the test, since the music starts in frame 1 and its entry would
  // break the check for an empty log.
  world().settings().SetInt(engine::kSoundOnKey, 0);
  Play(AutoplayPolicy::Success);
  ASSERT_TRUE(RunUntil([&] { return !screenShows().empty(); }));
  EXPECT_TRUE(endings()[0].success);
  // The message reads the first entry, which is fine because gtest evaluates it only when the
  // check fails, that is, when there is an entry.
  EXPECT_TRUE(audio().events().empty()) << engine::SoundName(audio().events()[0].sound);
  EXPECT_GT(haptics().Count(), 270) << "the vibration switch is another one";
}

TEST_F(Sounds, TheMenuOpensShowsAndFlipsBothSwitches) {
  Frame();
  EXPECT_FALSE(Menu().IsOpen());
  Click("Gear");
  ASSERT_TRUE(Menu().IsOpen());
  EXPECT_EQ(Menu().SoundLabel->text, "Sound on");
  EXPECT_EQ(Menu().SoundSwitch->sprite, Menu().SwitchOn);

  // Drops the music and the sounds of opening the menu, so what is read next comes from the press
  // on the switch. The stop has to be the last entry: no sound may start after it.
  audio().Clear();
  Click("Sound");
  // The default of -1 tells a switch that was never stored from one stored as off, which is 0.
  EXPECT_EQ(world().settings().GetInt(engine::kSoundOnKey, -1), 0);
  ASSERT_FALSE(audio().events().empty());
  EXPECT_TRUE(audio().events().back().stop) << "what played is silenced";
  EXPECT_EQ(Menu().SoundLabel->text, "Sound off");
  EXPECT_EQ(Menu().SoundSwitch->sprite, Menu().SwitchOff);
  Click("Vibration");
  EXPECT_EQ(world().settings().GetInt(engine::kVibrationOnKey, -1), 0);
  EXPECT_EQ(Menu().VibrationLabel->text, "Vibration off");
  EXPECT_EQ(Menu().VibrationSwitch->sprite, Menu().SwitchOff);

  // A press outside the panel closes it.
  Click("Backdrop");
  EXPECT_FALSE(Menu().IsOpen());
  EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(Sounds, TurningTheSoundBackOnRestartsTheMusic) {
  Frame();
  Click("Gear");
  Click("Sound");
  // Cleared between the two presses, so the single music start counted below is the restart and
  // not the one from the first frame.
  audio().Clear();
  Click("Sound");
  EXPECT_EQ(world().settings().GetInt(engine::kSoundOnKey, -1), 1);
  EXPECT_EQ(Of(Sound::Music).size(), 1u);
}

// The switches survive the session: saved to the data folder's settings file at once and read
// back by the next session, whose menu shows them and whose sounds stay silent.
TEST(SoundSettings, TheSwitchesAreStoredAndComeBackInTheNextSession) {
  const auto dir = TestFolder("data");
  sillage::SessionOptions options;
  options.contentDir = SILLAGE_CONTENT_DIR;
  options.dataDir = dir;
  // This test has no fixture and runs two sessions, so the helper takes the world to click in.
  auto click = [](engine::World& world, const char* name) {
    engine::Ref<engine::GameObject> go = world.FindByName(name);
    ASSERT_TRUE(go) << name;
    ASSERT_TRUE(engine::UiEvents::Of(world).ClickObject(*go)) << name;
    world.Step(kFrame);
  };
  {
    // The block ends this session before its file is read and before the second session opens the
    // same folder.
    sillage::GameSession session(options);
    session.LoadMainScene();
    session.world().Step(kFrame);
    click(session.world(), "Gear");
    click(session.world(), "Sound");
    click(session.world(), "Vibration");
  }
  std::ifstream in(dir / "settings.json");
  // Checked before parsing, because parse throws on a stream that gives it nothing.
  ASSERT_TRUE(in) << "no settings file in " << dir;
  const nlohmann::json stored = nlohmann::json::parse(in);
  EXPECT_EQ(stored.value(engine::kSoundOnKey, -1), 0) << stored.dump();
  EXPECT_EQ(stored.value(engine::kVibrationOnKey, -1), 0) << stored.dump();
  {
    sillage::GameSession session(options);
    session.LoadMainScene();
    // Music normally starts in the first frame, so 120 frames give it ample chance to be heard if
    // the stored switch were ignored.
    for (int i = 0; i < 120; ++i) session.world().Step(kFrame);
    auto* audio = dynamic_cast<engine::RecordingAudio*>(session.world().services().Get<engine::Audio>());
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->events().empty()) << "not even the music";
    auto menu = session.world().FindObjectOfType<game::SettingsMenu>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->SoundLabel->text, "Sound off");
    EXPECT_EQ(menu->VibrationLabel->text, "Vibration off");
  }
  // Reached only when every ASSERT above holds; a failed one returns early and leaves the folder
  // on disk.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wholelevel_test
