#pragma once
// The level-complete screen.
// STAND-IN: the fading panel and its button come with the interface; until then Show and Hide
// only keep the state.

#include "Common/Runtime/Scripts/SceneSingleton.h"

namespace game {

class LevelCompleteCanvasController : public engine::Behaviour {
 public:
  inline static engine::Ref<LevelCompleteCanvasController> Instance;

  void Show(bool isSuccess) {
    _shown = true;
    _isSuccess = isSuccess;
  }
  void Hide() { _shown = false; }
  bool shown() const { return _shown; }
  bool isSuccess() const { return _isSuccess; }

 protected:
  void Awake() override { RegisterSceneSingleton(Instance, this, SingletonVariant::Error); }

 private:
  bool _shown = false;
  bool _isSuccess = false;
};

}  // namespace game
