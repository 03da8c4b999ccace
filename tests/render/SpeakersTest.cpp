// The desktop's speakers on SDL's dummy audio driver (no sound card needed): the device opens,
// takes sounds while its audio thread runs, and closes cleanly with sounds still playing.

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/LateSpeakers.h"
#include "audio/SdlAudio.h"
#include "engine/core/Clock.h"

namespace {

TEST(Speakers, OpenPlayStopAndCloseWhileTheAudioThreadMixes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto speakers = audio::SdlAudio::Open(error);
  ASSERT_TRUE(speakers) << error;
  for (engine::Sound sound : engine::kAllSounds) speakers->Play(sound, 0);
  speakers->Play(engine::Sound::Pour, 4.5f);
  speakers->StopAll();
  speakers->Play(engine::Sound::Music, 0);
  speakers->Play(engine::Sound::Click, 0);
  speakers.reset();  // closes the device with sounds playing
  unsetenv("SDL_AUDIODRIVER");
}

TEST(Speakers, NoDeviceIsNoSoundAndSaysWhy) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string error;
  EXPECT_FALSE(audio::SdlAudio::Open(error));
  EXPECT_NE(error.find("no sound"), std::string::npos) << error;
  unsetenv("SDL_AUDIODRIVER");
}

// The device opens on another thread while the first frames run: what was asked for before it
// opened plays once it does, in order, unless stopped meanwhile or there is no device.
TEST(Speakers, SoundsBeforeTheDeviceOpensPlayWhenItDoes) {
  using engine::Sound;
  engine::Clock clock;
  auto device = std::make_shared<engine::RecordingAudio>(clock);
  audio::LateSpeakers late;
  late.Play(Sound::Pour, 1.5f);
  late.StopAll();  // drops the pour
  late.Play(Sound::Music, 0);
  late.Play(Sound::Click, 0);
  EXPECT_TRUE(device->events().empty());
  late.Open(device);
  late.Play(Sound::Spray, 0);
  ASSERT_EQ(device->events().size(), 3u);
  EXPECT_EQ(device->events()[0].sound, Sound::Music);
  EXPECT_EQ(device->events()[1].sound, Sound::Click);
  EXPECT_EQ(device->events()[2].sound, Sound::Spray);
  late.StopAll();
  EXPECT_TRUE(device->events().back().stop);

  audio::LateSpeakers none;  // no device: waiting sounds go, later ones are not kept
  none.Play(Sound::Music, 0);
  none.Open(nullptr);
  none.Play(Sound::Click, 0);
  none.Open(device);
  EXPECT_EQ(device->events().size(), 4u);
}

}  // namespace
