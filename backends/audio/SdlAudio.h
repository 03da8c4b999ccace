#pragma once
// The desktop's speakers through SDL's audio: one mono output stream, mixed in SDL's audio
// thread by the engine's Mixer (each sound rendered once on the main thread, outside the lock).
// No audio device (a machine without sound, a CI box) is no sound: Open says why and the game
// runs on silent.

#include <memory>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/services/Audio.h"

namespace audio {

class SdlAudio final : public engine::Audio {
 public:
  // nullptr with `error` set when SDL has no audio device to give.
  static std::shared_ptr<SdlAudio> Open(std::string& error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void Play(engine::Sound sound, float seconds) override;
  void StopAll() override;

 private:
  SdlAudio() = default;
  static void Callback(void* self, unsigned char* stream, int bytes);

  unsigned device_ = 0;
  std::unique_ptr<engine::Mixer> mixer_;  // touched under the device lock once the device runs
};

}  // namespace audio
