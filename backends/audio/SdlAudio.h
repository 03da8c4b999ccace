#pragma once
// The desktop's speakers through SDL's audio: one output stream, mixed in SDL's audio thread
// from the synthesised sounds (rendered once per sound and length on the main thread, then
// shared with the mixer). No audio device (a machine without sound, a CI box) is no sound: Open
// says why and the game runs on silent.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t position = 0;
    float gain = 1;
    bool loop = false;
  };
  static void Callback(void* self, unsigned char* stream, int bytes);
  void Mix(float* out, int count);

  unsigned device_ = 0;
  int rate_ = 44100;
  std::map<std::pair<engine::Sound, int>, std::shared_ptr<const std::vector<float>>> cache_;
  std::vector<Voice> voices_;  // touched under the device lock only
};

}  // namespace audio
