#include "audio/SdlAudio.h"

#include <SDL.h>

namespace audio {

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
  self->mixer_ = std::make_unique<engine::Mixer>(have.freq);
  SDL_PauseAudioDevice(self->device_, 0);
  return self;
}

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Play(engine::Sound sound, float seconds) {
  // The audio thread touches the voices only, so a new sound is rendered outside the lock (the
  // stream never waits for it); starting its voice takes the lock.
  mixer_->Prepare(sound, seconds);
  SDL_LockAudioDevice(device_);
  mixer_->Play(sound, seconds);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::StopAll() {
  SDL_LockAudioDevice(device_);
  mixer_->StopAll();
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Callback(void* self, unsigned char* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

}  // namespace audio
