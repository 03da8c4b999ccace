#pragma once
// The sounds that follow the course of a level rather than a tap: the quiet music from the
// first frame on, the happy jingle when a level is won and the sad one when it is lost. Sits once
// in the main scene. The taps' own sounds are played where the taps are handled.

#include "core/QuorGameManager.h"
#include "engine/core/Component.h"

namespace game {

class SoundCues : public engine::Behaviour {
 public:
  inline static engine::Ref<SoundCues> Instance;
  // Starts the music loop (when the sound is on); the settings menu calls it when the sound is
  // turned back on.
  void StartMusic();

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  QuorGameManager::GameEvents complete_;
  QuorGameManager::GameEvents fail_;
};

}  // namespace game
