/*
 * Keeps a cache of rendered sounds and a list of playing voices that share those samples. Play
 * adds a voice, and Mix advances each voice's position from one call to the next. The voice list
 * stays in starting order, which Play relies on to find the oldest.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"

namespace engine {

std::shared_ptr<const std::vector<float>>& Mixer::Samples(Sound sound, float seconds) {
  // Lengths are kept to the millisecond, so a pour of the same length renders once.
  const int ms = seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
  // Zero or negative seconds share key 0, for which the synth uses the sound's natural length.
  auto& samples = cache_[{sound, ms}];
  if (!samples)
    samples = std::make_shared<const std::vector<float>>(synth::Render(sound, rate_, static_cast<float>(ms) / 1000.0f));
  return samples;
}

void Mixer::Prepare(Sound sound, float seconds) { Samples(sound, seconds); }

void Mixer::Play(Sound sound, float seconds) {
  const bool music = sound == Sound::Music;
  Voice voice{Samples(sound, seconds), 0, music ? kMusicGain : 1.0f, music};
  // An empty looping voice would make Mix read past the end after its wrap to 0.
  if (voice.samples->empty()) return;
  if (voices_.size() >= kMaxVoices) {
    auto oneOff = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
    if (oneOff == voices_.end()) return;
    voices_.erase(oneOff);
  }
  voices_.push_back(std::move(voice));
}

void Mixer::Mix(float* out, int count) {
  if (count <= 0) return;
  std::fill(out, out + count, 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    for (int i = 0; i < count; ++i) {
      if (v.position >= s.size()) {
        if (!v.loop) break;
        v.position = 0;
      }
      out[i] += s[v.position++] * v.gain;
    }
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return !v.loop && v.position >= v.samples->size(); }),
                voices_.end());
  // Two voices adding up to 1.6 come out at about 0.92.
  for (int i = 0; i < count; ++i) out[i] = std::tanh(out[i]);
}

}  // namespace engine
