// The desktop's speakers on SDL's dummy audio driver (no sound card needed): the device opens,
// takes sounds while its audio thread runs, and closes cleanly with sounds still playing.

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/SdlAudio.h"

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

}  // namespace
