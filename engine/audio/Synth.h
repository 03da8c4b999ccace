#pragma once
// The game's sounds, synthesised: each is a pure function of the sound, the sample rate and the
// asked length, so the same call gives the same samples on every machine (the noise comes from
// a fixed-seed generator). Mono, in -1..1, quiet enough to mix several at once.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/services/Audio.h"

namespace engine::synth {

// The sound's own length in seconds (the music: one pass of its loop).
float NaturalSeconds(Sound sound);
// The samples of `sound` at `sampleRate`: `seconds` long when > 0 (sounds with a fixed shape
// keep it and are cut or padded with silence), else NaturalSeconds. A one-off sound starts and ends at
// zero so that it never clicks; the music's end runs on into its start, so it loops seamlessly.
std::vector<float> Render(Sound sound, int sampleRate, float seconds = 0);
// A sound rendered a piece at a time, for a caller that must not stall on a long one (the
// music's 16 s loop takes a tenth of a second or more on a phone): the samples are exactly
// Render's. The music is rendered in pieces of the asked size; any other sound is short and is
// rendered whole by the first Step.
class Piecewise {
 public:
  Piecewise(Sound sound, int sampleRate, float seconds = 0);
  ~Piecewise();
  Piecewise(Piecewise&&) noexcept;
  Piecewise& operator=(Piecewise&&) noexcept;

  // Renders up to `count` more samples (at least one while any are left); true once all are.
  bool Step(std::size_t count);
  bool done() const { return done_; }
  Sound sound() const { return sound_; }
  // The samples before this index are final.
  std::size_t rendered() const { return rendered_; }
  // All the sound's samples once done (the music's from rendered() on still silent before).
  const std::vector<float>& samples() const { return samples_; }

 private:
  struct Music;
  Sound sound_;
  int rate_;
  float seconds_;
  std::vector<float> samples_;
  std::size_t rendered_ = 0;
  bool done_ = false;
  std::unique_ptr<Music> music_;
};

// The loudest sample of the sound (for the mix): every rendered sample stays within it.
float PeakLevel(Sound sound);

}  // namespace engine::synth
