// The synthesised sounds: every one is heard (not silent), stays within its level, lasts as
// long as asked, starts and ends without a click, and is the same on every call, whole or made
// in pieces.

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

// A long sound made a piece at a time (so that no frame waits for all of it) must come out
// exactly as made in one go, whatever the pieces: a bell whose state is lost or restarted at a
// piece's edge would click there.
TEST(Synth, PiecesAddUpToTheWholeSound) {
  const struct {
    Sound sound;
    int rate;
    float seconds;
    std::vector<std::size_t> pieces;  // sizes, repeated until done
  } cases[] = {
      {Sound::Music, 48000, 0, {4800}},
      {Sound::Music, 44100, 0, {1, 0, 7919, 100000, 333}},  // 0: at least one sample
      {Sound::Music, 22050, 3.5f, {1 << 20}},               // one piece, a shorter loop
      {Sound::Pour, 44100, 2.5f, {1000}},
      {Sound::Success, 48000, 0, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << engine::SoundName(c.sound) << " at " << c.rate << " Hz");
    const std::vector<float> whole = synth::Render(c.sound, c.rate, c.seconds);
    synth::Piecewise p(c.sound, c.rate, c.seconds);
    EXPECT_FALSE(p.done());
    std::size_t steps = 0, last = 0;
    while (!p.Step(c.pieces[steps % c.pieces.size()])) {
      ASSERT_GT(p.rendered(), last) << "each step makes progress";
      last = p.rendered();
      ASSERT_LT(++steps, 10000000u);
    }
    EXPECT_TRUE(p.done());
    EXPECT_EQ(p.rendered(), whole.size());
    ASSERT_EQ(p.samples().size(), whole.size());
    EXPECT_TRUE(p.samples() == whole) << "the same samples, bit for bit";
    if (c.sound == Sound::Music && c.pieces[0] < whole.size()) {
      EXPECT_GT(steps, 0u) << "the music comes in pieces";
    }
  }
  synth::Piecewise none(Sound::Music, 0);
  EXPECT_TRUE(none.done());
  EXPECT_TRUE(none.Step(100));
  EXPECT_TRUE(none.samples().empty());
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
