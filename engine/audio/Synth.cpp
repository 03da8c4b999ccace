#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::synth {

namespace {

constexpr double kTau = 6.283185307179586;

// A small fixed-seed generator: the noise of a sound is the same on every run.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  // White noise in -1..1.
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// One-pole low-pass: `cutoff` in Hz.
class LowPass {
 public:
  LowPass(double cutoff, int rate) : k_(1.0 - std::exp(-kTau * cutoff / rate)) {}
  float operator()(float x) {
    y_ += static_cast<float>(k_) * (x - y_);
    return y_;
  }
  void SetCutoff(double cutoff, int rate) { k_ = 1.0 - std::exp(-kTau * cutoff / rate); }

 private:
  double k_;
  float y_ = 0;
};

// A struck tone: a sine with a few partials, decaying exponentially over `decay` seconds.
struct Bell {
  double frequency, start, decay, gain;
};

double BellAt(const Bell& b, double t) {
  const double x = t - b.start;
  if (x < 0) return 0;
  const double attack = std::min(1.0, x / 0.004);
  const double env = attack * std::exp(-x / b.decay);
  const double f = b.frequency;
  return b.gain * env *
         (std::sin(kTau * f * x) + 0.35 * std::sin(kTau * 2.0 * f * x) * std::exp(-x / (0.5 * b.decay)) +
          0.12 * std::sin(kTau * 3.01 * f * x) * std::exp(-x / (0.3 * b.decay)));
}

// Short fades at both ends, so a sound never starts or stops with a step.
void Fade(std::vector<float>& s, int rate, double in, double out) {
  const auto n = s.size();
  const auto fin = std::min<std::size_t>(n, static_cast<std::size_t>(in * rate) + 1);
  const auto fout = std::min<std::size_t>(n, static_cast<std::size_t>(out * rate) + 1);
  for (std::size_t i = 0; i < fin; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(fin);
  for (std::size_t i = 0; i < fout; ++i) s[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fout);
}

void Click(std::vector<float>& s, int rate) {
  Noise noise(7);
  LowPass lp(5000, rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = std::exp(-t / 0.008);
    s[i] = static_cast<float>(0.45 * env * std::sin(kTau * 1700 * t) + 0.25 * env * lp(noise.Next()));
  }
}

void Pick(std::vector<float>& s, int rate) {
  const Bell bells[] = {{2350, 0, 0.09, 0.22}, {3710, 0, 0.06, 0.12}, {1180, 0, 0.05, 0.1}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    for (const Bell& b : bells) v += BellAt(b, t);
    s[i] = static_cast<float>(v);
  }
}

void BottlePick(std::vector<float>& s, int rate) {
  // A pop rising from 320 to 900 Hz, then a glass ring.
  double phase = 0;
  const Bell ring[] = {{1560, 0.05, 0.14, 0.16}, {2480, 0.05, 0.1, 0.08}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = 320 + 580 * std::min(1.0, t / 0.07);
    phase += kTau * f / rate;
    const double pop = t < 0.09 ? 0.4 * std::sin(phase) * std::sin(3.14159265 * t / 0.09) : 0;
    double v = pop;
    for (const Bell& b : ring) v += BellAt(b, t);
    s[i] = static_cast<float>(v);
  }
}

void Pour(std::vector<float>& s, int rate) {
  // A stream of soft noise with bubbles: short rising chirps at irregular times.
  Noise noise(11), when(23);
  LowPass body(700, rate), hiss(2600, rate), wobble(3, rate);
  struct Bubble {
    double start, frequency;
  };
  std::vector<Bubble> bubbles;
  const double length = static_cast<double>(s.size()) / rate;
  for (double t = 0.02; t < length; t += 0.035 + 0.09 * (when.Next() + 1) * 0.5)
    bubbles.push_back({t, 380 + 420 * (when.Next() + 1) * 0.5});
  std::size_t first = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const float n = noise.Next();
    const double flow = std::clamp(0.7 + 8.0 * wobble(noise.Next()), 0.3, 1.2);
    double v = 0.22 * body(n) * 3.0 * flow + 0.05 * hiss(n);
    while (first < bubbles.size() && t - bubbles[first].start > 0.05) ++first;
    for (std::size_t k = first; k < bubbles.size() && bubbles[k].start <= t; ++k) {
      const double x = t - bubbles[k].start;
      const double f = bubbles[k].frequency * (1 + 6 * x);
      v += 0.12 * std::exp(-x / 0.012) * std::sin(kTau * f * x);
    }
    s[i] = static_cast<float>(std::clamp(v, -0.6, 0.6));
  }
  Fade(s, rate, 0.15, 0.3);
}

void Spray(std::vector<float>& s, int rate) {
  // A puff: bright noise with a quick attack and a longer tail.
  Noise noise(31);
  LowPass low(900, rate), high(7000, rate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = std::min(1.0, t / 0.015) * std::exp(-t / 0.09);
    const float n = noise.Next();
    const float bright = high(n) - low(n);  // a band between the two
    s[i] = static_cast<float>(std::clamp(1.1 * env * bright, -0.5, 0.5));
  }
}

// Notes as frequencies: semitones from A4.
double Note(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

// Adds each bell over the samples it is heard in (until it has died down to under 0.1%), the
// same tone as BellAt computed by turning phasors and shrinking envelopes sample by sample. The
// samples may come in pieces, in order from the first: each bell keeps its phasors between them,
// so the pieces add up to exactly the samples of one pass over the whole.
class Bells {
 public:
  Bells(const std::vector<Bell>& bells, int rate, std::size_t length) {
    const double dt = 1.0 / rate;
    for (const Bell& b : bells) {
      const auto from = static_cast<std::size_t>(std::ceil(std::max(0.0, b.start) * rate));
      const auto to = std::min(length, static_cast<std::size_t>((b.start + 7 * b.decay) * rate) + 1);
      if (from >= to) continue;
      Voice v{from, to, static_cast<double>(from) / rate - b.start, b.gain, {}};
      // BellAt's partials: each decays with the bell and the upper two faster still.
      const double ratios[3] = {1.0, 2.0, 3.01}, gains[3] = {1.0, 0.35, 0.12};
      const double rates[3] = {1 / b.decay, 1 / b.decay + 1 / (0.5 * b.decay), 1 / b.decay + 1 / (0.3 * b.decay)};
      for (int k = 0; k < 3; ++k) {
        const double w = kTau * b.frequency * ratios[k];
        v.partials[k] = {std::cos(w * v.x), std::sin(w * v.x), std::cos(w * dt), std::sin(w * dt),
                         std::exp(-v.x * rates[k]), std::exp(-dt * rates[k]), gains[k]};
      }
      voices_.push_back(v);
    }
    dt_ = dt;
  }

  // Adds the bells to samples [from, to); each call takes up where the last one ended.
  void Add(std::vector<float>& s, std::size_t from, std::size_t to) {
    for (Voice& v : voices_) {
      const std::size_t end = std::min(to, v.to);
      for (std::size_t i = std::max(from, v.next); i < end; ++i, v.x += dt_) {
        double value = 0;
        for (Partial& p : v.partials) {
          value += p.gain * p.env * p.im;
          const double re = p.re * p.stepRe - p.im * p.stepIm;
          p.im = p.re * p.stepIm + p.im * p.stepRe;
          p.re = re;
          p.env *= p.shrink;
        }
        s[i] += static_cast<float>(v.gain * std::min(1.0, v.x / 0.004) * value);
      }
      v.next = std::max(v.next, end);
    }
  }

 private:
  struct Partial {
    double re, im, stepRe, stepIm, env, shrink, gain;
  };
  struct Voice {
    std::size_t next, to;  // the next sample to add to, and the end of the bell's samples
    double x, gain;        // seconds since the bell's start at `next`
    Partial partials[3];
  };
  std::vector<Voice> voices_;
  double dt_ = 0;
};

void Jingle(std::vector<float>& s, int rate, const std::vector<Bell>& bells) {
  Bells(bells, rate, s.size()).Add(s, 0, s.size());
}

void Success(std::vector<float>& s, int rate) {
  // C E G, then a C chord on top: bright and upward.
  Jingle(s, rate,
         {{Note(3), 0.00, 0.25, 0.16},
          {Note(7), 0.12, 0.25, 0.16},
          {Note(10), 0.24, 0.25, 0.16},
          {Note(15), 0.38, 0.6, 0.16},
          {Note(10), 0.38, 0.6, 0.08},
          {Note(7), 0.38, 0.6, 0.08}});
}

void Fail(std::vector<float>& s, int rate) {
  // Two falling notes and a low sliding one, soft and round (a sine with a gentle vibrato).
  const struct {
    double start, length, from, to;
  } notes[] = {{0.0, 0.28, Note(-2), Note(-2)}, {0.3, 0.28, Note(-3), Note(-3)}, {0.6, 0.7, Note(-4), Note(-9)}};
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    for (const auto& n : notes) {
      const double x = t - n.start;
      if (x < 0 || x > n.length) continue;
      const double k = x / n.length;
      const double f = n.from + (n.to - n.from) * k * k;
      phase += kTau * f * (1 + 0.006 * std::sin(kTau * 5 * x)) / rate;
      const double env = std::min(1.0, x / 0.02) * std::min(1.0, (n.length - x) / 0.08);
      v += 0.17 * env * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
    s[i] = static_cast<float>(v);
  }
}

void RingBox(std::vector<float>& s, int rate) {
  // The snap of the hinge, then a rising sparkle.
  Noise noise(47);
  LowPass lp(2000, rate);
  std::vector<Bell> sparkle = {{Note(27), 0.08, 0.18, 0.1}, {Note(31), 0.14, 0.18, 0.1},
                               {Note(34), 0.2, 0.2, 0.1},   {Note(39), 0.26, 0.3, 0.12}};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double snap = 0.5 * std::exp(-t / 0.01) * lp(noise.Next()) + 0.2 * std::exp(-t / 0.02) * std::sin(kTau * 180 * t);
    double v = snap;
    for (const Bell& b : sparkle) v += BellAt(b, t);
    s[i] = static_cast<float>(v);
  }
}

// Four soft chords of two bars each, a plucked arpeggio over them; loops seamlessly because
// every note has died away before the loop starts again, but for those of the last bar, which
// ring on into the start of the next pass (`tail`).
class MusicPieces {
 public:
  MusicPieces(int rate, std::size_t length) : main_(Notes(), rate, length), tail_(Tail(rate, length), rate, length) {}
  void Render(std::vector<float>& s, std::size_t from, std::size_t to) {
    main_.Add(s, from, to);
    tail_.Add(s, from, to);
  }

 private:
  static std::vector<Bell> Notes() {
    const int chords[4][3] = {{-9, -5, -2}, {-4, 0, 3}, {-7, -4, 0}, {-2, 2, 5}};  // C Am-ish F G
    const double beat = 0.5, bar = 4 * beat;
    std::vector<Bell> notes;
    for (int c = 0; c < 4; ++c) {
      const double at = c * 2 * bar;
      for (int k = 0; k < 3; ++k) notes.push_back({Note(chords[c][k] - 12), at, 1.6, 0.05});
      for (int step = 0; step < 16; ++step) {
        const int pick = (step * 5 + c) % 3;
        const int octave = step % 4 == 3 ? 12 : 0;
        notes.push_back({Note(chords[c][pick] + octave), at + step * beat / 2, 0.35, 0.035});
      }
    }
    return notes;
  }
  static std::vector<Bell> Tail(int rate, std::size_t samples) {
    const double length = static_cast<double>(samples) / rate;
    std::vector<Bell> tail;
    for (const Bell& b : Notes())
      if (b.start + 7 * b.decay > length) tail.push_back({b.frequency, b.start - length, b.decay, b.gain});
    return tail;
  }

  Bells main_, tail_;
};

void Music(std::vector<float>& s, int rate) { MusicPieces(rate, s.size()).Render(s, 0, s.size()); }

}  // namespace

float NaturalSeconds(Sound sound) {
  switch (sound) {
    case Sound::Click:
      return 0.05f;
    case Sound::Pick:
      return 0.35f;
    case Sound::BottlePick:
      return 0.5f;
    case Sound::Pour:
      return 2.0f;
    case Sound::Spray:
      return 0.45f;
    case Sound::Success:
      return 1.6f;
    case Sound::Fail:
      return 1.5f;
    case Sound::RingBox:
      return 1.0f;
    case Sound::Music:
      return 16.0f;
  }
  return 0.0f;
}

float PeakLevel(Sound sound) { return sound == Sound::Music ? 0.3f : 0.8f; }

namespace {

float LengthOf(Sound sound, float seconds) { return seconds > 0 ? std::min(seconds, 60.0f) : NaturalSeconds(sound); }

std::size_t SamplesOf(Sound sound, int sampleRate, float seconds) {
  if (sampleRate <= 0) return 0;
  return static_cast<std::size_t>(std::lround(static_cast<double>(LengthOf(sound, seconds)) * sampleRate));
}

}  // namespace

std::vector<float> Render(Sound sound, int sampleRate, float seconds) {
  if (sampleRate <= 0) return {};
  const float length = LengthOf(sound, seconds);
  std::vector<float> s(SamplesOf(sound, sampleRate, seconds), 0.0f);
  if (s.empty()) return s;
  switch (sound) {
    case Sound::Click:
      Click(s, sampleRate);
      break;
    case Sound::Pick:
      Pick(s, sampleRate);
      break;
    case Sound::BottlePick:
      BottlePick(s, sampleRate);
      break;
    case Sound::Pour:
      Pour(s, sampleRate);
      break;
    case Sound::Spray:
      Spray(s, sampleRate);
      break;
    case Sound::Success:
      Success(s, sampleRate);
      break;
    case Sound::Fail:
      Fail(s, sampleRate);
      break;
    case Sound::RingBox:
      RingBox(s, sampleRate);
      break;
    case Sound::Music:
      Music(s, sampleRate);
      break;
  }
  // Every sound ends in silence (no click when it stops) and stays within its peak level.
  const float peak = PeakLevel(sound);
  if (sound != Sound::Music) Fade(s, sampleRate, 0.002, std::min(0.02, 0.1 * length));
  for (float& v : s) v = std::clamp(v, -peak, peak);
  return s;
}

struct Piecewise::Music {
  MusicPieces pieces;
};

Piecewise::Piecewise(Sound sound, int sampleRate, float seconds)
    : sound_(sound), rate_(sampleRate), seconds_(seconds) {
  if (sound == Sound::Music) {
    samples_.assign(SamplesOf(sound, sampleRate, seconds), 0.0f);
    if (!samples_.empty()) music_ = std::make_unique<Music>(Music{MusicPieces(sampleRate, samples_.size())});
    done_ = samples_.empty();
  }
}

Piecewise::~Piecewise() = default;
Piecewise::Piecewise(Piecewise&&) noexcept = default;
Piecewise& Piecewise::operator=(Piecewise&&) noexcept = default;

bool Piecewise::Step(std::size_t count) {
  if (done_) return true;
  if (!music_) {
    // Not the music: the whole sound at once.
    samples_ = Render(sound_, rate_, seconds_);
    rendered_ = samples_.size();
    return done_ = true;
  }
  const std::size_t to = std::min(samples_.size(), rendered_ + std::max<std::size_t>(count, 1));
  music_->pieces.Render(samples_, rendered_, to);
  const float peak = PeakLevel(sound_);
  for (std::size_t i = rendered_; i < to; ++i) samples_[i] = std::clamp(samples_[i], -peak, peak);
  rendered_ = to;
  return done_ = rendered_ == samples_.size();
}

}  // namespace engine::synth
