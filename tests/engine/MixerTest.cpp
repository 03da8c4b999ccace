// The mix of the desktop's speakers: voices sum and end, the music loops until stopped, StopAll
// silences, the output stays within -1..1 however many sounds pile up, and a flood of one-off
// sounds never pushes the music out.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

namespace {

using engine::Mixer;
using engine::Sound;

// Plays sounds through a mixer at a low sample rate and inspects the samples and the number of
// voices. Time passes only when samples are pulled, so a voice ends or loops according to how many
// were asked for. Expected lengths come from the synthesiser or from seconds times the rate.
constexpr int kRate = 8000;

// The buffer starts at 123, far outside the output range, so a sample the mixer failed to write
// would show up.
std::vector<float> Pull(Mixer& mixer, int count) {
  std::vector<float> out(static_cast<std::size_t>(count), 123.0f);
  mixer.Mix(out.data(), count);
  return out;
}

TEST(Mixer, AVoicePlaysItsSamplesOnceAndEnds) {
  Mixer mixer(kRate);
  EXPECT_EQ(Pull(mixer, 64), std::vector<float>(64, 0.0f)) << "silence when nothing plays";
  mixer.Play(Sound::Spray, 0);
  const std::vector<float> spray = engine::synth::Render(Sound::Spray, kRate);
  // The 100 extra samples run past the end of the sound, so the last one must be silence.
  const std::vector<float> out = Pull(mixer, static_cast<int>(spray.size()) + 100);
  // The mix goes through tanh, which keeps any sum within -1..1, so even a lone voice is compared
  // with the tanh of its samples. Every 97th one is checked.
  for (std::size_t i = 0; i < spray.size(); i += 97) EXPECT_NEAR(out[i], std::tanh(spray[i]), 1e-6) << i;
  EXPECT_EQ(out.back(), 0.0f);
  EXPECT_EQ(mixer.voices(), 0u) << "an ended sound is dropped";
}

TEST(Mixer, TheMusicLoopsUntilEverythingStops) {
  Mixer mixer(kRate);
  mixer.Play(Sound::Music, 0);
  const int loop = static_cast<int>(std::lround(engine::synth::NaturalSeconds(Sound::Music) * kRate));
  // One full loop and one second more, which puts the music into its second pass.
  Pull(mixer, loop + kRate);
  EXPECT_EQ(mixer.voices(), 1u) << "still playing after one pass";
  double energy = 0;
  for (float v : Pull(mixer, kRate)) energy += v * v;
  EXPECT_GT(energy, 0.0);
  mixer.StopAll();
  EXPECT_EQ(mixer.voices(), 0u);
  EXPECT_EQ(Pull(mixer, 256), std::vector<float>(256, 0.0f));
}

TEST(Mixer, APileOfSoundsStaysWithinRangeAndKeepsTheMusic) {
  Mixer mixer(kRate);
  mixer.Play(Sound::Music, 0);
  // Far more sounds than there are voices. The music is the oldest of them, the one that simply
  // dropping the oldest would lose.
  for (int i = 0; i < 100; ++i) mixer.Play(i % 2 ? Sound::Success : Sound::RingBox, 0);
  EXPECT_EQ(mixer.voices(), Mixer::kMaxVoices);
  for (float v : Pull(mixer, kRate)) ASSERT_LE(std::fabs(v), 1.0f);
  mixer.StopAll();
  mixer.Play(Sound::Music, 0);
  for (int i = 0; i < 100; ++i) mixer.Play(Sound::Click, 0);
  Pull(mixer, kRate);
  EXPECT_EQ(mixer.voices(), 1u) << "the clicks end, the music goes on";
}

TEST(Mixer, ALengthAskedForIsPlayedInFull) {
  Mixer mixer(kRate);
  mixer.Play(Sound::Pour, 4.5f);
  Pull(mixer, static_cast<int>(4.4 * kRate));
  EXPECT_EQ(mixer.voices(), 1u);
  // 4.4 s and 0.2 s make 4.6 s, just past the 4.5 s asked for.
  Pull(mixer, static_cast<int>(0.2 * kRate));
  EXPECT_EQ(mixer.voices(), 0u);
}

}  // namespace
