#pragma once
// The game's sounds, synthesised: each is a pure function of the sound, the sample rate and the
// asked length, so the same call gives the same samples on every machine (the noise comes from
// a fixed-seed generator). Mono, in -1..1, quiet enough to mix several at once.

#include <vector>

#include "engine/services/Audio.h"

namespace engine::synth {

// The sound's own length in seconds (the music: one pass of its loop).
float NaturalSeconds(Sound sound);
// The samples of `sound` at `sampleRate`: `seconds` long when > 0 (sounds with a fixed shape
// keep it and are cut or padded with silence), else NaturalSeconds. A one-off sound starts and ends at
// zero so that it never clicks; the music's end runs on into its start, so it loops seamlessly.
std::vector<float> Render(Sound sound, int sampleRate, float seconds = 0);
// The loudest sample of the sound (for the mix): every rendered sample stays within it.
float PeakLevel(Sound sound);

}  // namespace engine::synth
