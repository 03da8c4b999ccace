// The synthesised sounds: every one is heard (not silent), stays within its level, lasts as
// long as asked, starts and ends without a click, and is the same on every call.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/Synth.h"

namespace {

using engine::Sound;
namespace synth = engine::synth;

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(Synth, EverySoundIsHeardBoundedAndOfItsOwnLength) {
  for (int rate : {22050, 48000}) {
    for (Sound sound : engine::kAllSounds) {
      SCOPED_TRACE(testing::Message() << engine::SoundName(sound) << " at " << rate << " Hz");
      const std::vector<float> s = synth::Render(sound, rate);
      ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(static_cast<double>(synth::NaturalSeconds(sound)) * rate)));
      EXPECT_GT(Rms(s), 0.01) << "audible";
      float peak = 0;
      for (float v : s) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
      }
      EXPECT_LE(peak, synth::PeakLevel(sound));
      EXPECT_LE(synth::PeakLevel(sound), 1.0f);
      EXPECT_GT(peak, 0.05f);
      if (sound != Sound::Music) {
        EXPECT_LT(std::fabs(s.front()), 0.01f) << "no click at the start";
        EXPECT_LT(std::fabs(s.back()), 0.01f) << "no click at the end";
      }
    }
  }
}

TEST(Synth, APourLastsAsLongAsAskedAndRunsThroughItsWholeLength) {
  const int rate = 44100;
  for (float seconds : {0.5f, 4.5f, 7.25f}) {
    SCOPED_TRACE(seconds);
    const std::vector<float> s = synth::Render(Sound::Pour, rate, seconds);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(seconds * rate)));
    // Liquid is heard in every tenth of it but the fades at its ends.
    const std::size_t tenth = s.size() / 10;
    for (std::size_t k = 1; k + 1 < 10; ++k) {
      const std::vector<float> part(s.begin() + static_cast<long>(k * tenth),
                                    s.begin() + static_cast<long>((k + 1) * tenth));
      EXPECT_GT(Rms(part), 0.01) << "tenth " << k;
    }
  }
}

TEST(Synth, TheSameCallGivesTheSameSamplesAndSoundsDiffer) {
  EXPECT_EQ(synth::Render(Sound::Spray, 44100), synth::Render(Sound::Spray, 44100));
  EXPECT_EQ(synth::Render(Sound::Pour, 44100, 3), synth::Render(Sound::Pour, 44100, 3));
  auto a = synth::Render(Sound::Success, 44100), b = synth::Render(Sound::Fail, 44100);
  b.resize(a.size());
  EXPECT_NE(a, b);
}

TEST(Synth, NoRateOrAHugeLengthStaysSafe) {
  EXPECT_TRUE(synth::Render(Sound::Click, 0).empty());
  EXPECT_TRUE(synth::Render(Sound::Click, -44100).empty());
  // A length beyond a minute is cut to one: no runaway allocation from a bad argument.
  EXPECT_EQ(synth::Render(Sound::Pour, 8000, 1e9f).size(), 60u * 8000u);
}

TEST(Synth, NamesAreTheTracesSpelling) {
  EXPECT_STREQ(engine::SoundName(Sound::BottlePick), "bottle_pick");
  EXPECT_STREQ(engine::SoundName(Sound::RingBox), "ring_box");
  EXPECT_STREQ(engine::SoundName(static_cast<Sound>(99)), "unknown");
}

}  // namespace
