#include "audio/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/Synth.h"

namespace audio {

namespace {
// More voices than this at once drop the oldest one-off sound.
constexpr std::size_t kMaxVoices = 24;
}  // namespace

std::shared_ptr<SdlAudio> SdlAudio::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  std::shared_ptr<SdlAudio> self(new SdlAudio);
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = self.get();
  // SDL converts to whatever the device takes; only the rate may change.
  self->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (self->device_ == 0) {
    error = std::string("no sound: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  self->rate_ = have.freq;
  SDL_PauseAudioDevice(self->device_, 0);
  return self;
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Play(engine::Sound sound, float seconds) {
  // Lengths are kept to the millisecond, so a pour of the same length renders once.
  const int ms = seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
  auto& samples = cache_[{sound, ms}];
  if (!samples)
    samples = std::make_shared<const std::vector<float>>(engine::synth::Render(sound, rate_, ms / 1000.0f));
  Voice voice{samples, 0, sound == engine::Sound::Music ? 0.5f : 1.0f, sound == engine::Sound::Music};
  SDL_LockAudioDevice(device_);
  if (voices_.size() >= kMaxVoices) {
    auto oneOff = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
    if (oneOff != voices_.end()) voices_.erase(oneOff);
  }
  if (voices_.size() < kMaxVoices) voices_.push_back(std::move(voice));
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::StopAll() {
  SDL_LockAudioDevice(device_);
  voices_.clear();
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Callback(void* self, unsigned char* stream, int bytes) {
  static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

// Runs in SDL's audio thread with the device locked.
void SdlAudio::Mix(float* out, int count) {
  std::fill(out, out + count, 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    if (s.empty()) continue;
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
  // A soft limit keeps a pile of sounds from clipping harshly.
  for (int i = 0; i < count; ++i) out[i] = std::tanh(out[i]);
}

}  // namespace audio
