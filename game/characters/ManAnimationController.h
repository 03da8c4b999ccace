#pragma once
// One man of the success ending: turns a ManAnimKey into a cross-fade of his animator to the
// state of the same name and, if he has a face, an expression; runs his come-and-kneel (walk up,
// kneel with a burst of hearts, open the ring box).

#include <array>
#include <string>
#include <string_view>

#include "characters/FaceAnimationController.h"
#include "characters/RingAnimationController.h"
#include "core/SceneSingleton.h"
#include "engine/animation/Animator.h"
#include "engine/content/Enum.h"
#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/routine/Routine.h"

namespace game {

class ManAnimationController : public engine::Behaviour {
 public:
  // Lower case: they are the animator's state names.
  enum class ManAnimKey : int {
    idle = 0,
    kiss = 1,
    kneel = 2,
    kneel_and_give = 3,
    kneel_and_give_2 = 4,
    pray = 5,
    run = 6,
    walk = 7,
  };

  // Hearts that burst when he kneels.
  engine::Ref<engine::ParticleSystem> HeartParticleSystem;

  void VisitFields(engine::FieldVisitor& v) override { v("HeartParticleSystem", HeartParticleSystem); }

  // The expression `Play` shows with a key, or nullptr when the face is left as it is.
  static const char* ExpressionOf(ManAnimKey animKey);

  // Cross-fades to the key's state, then, if he has a face, shows the key's expression. With a
  // face, an undefined key raises ArgumentOutOfRangeError ("animKey") after the cross-fade.
  void Play(ManAnimKey animKey);
  // Cross-fades only; duration and isLoop have no effect.
  void PlayEmotion(ManAnimKey animKey, float duration, bool isLoop);
  void SetAnimatorEnable(bool isEnable);
  void ControlRootMotionActivity(bool isApplyRootMotion);
  // Starts the come-and-kneel routine; `action` runs when his ring box has opened.
  void BoyComeAnimation(Action action);

  float transitionTime() const { return _transitionTime; }
  engine::Ref<engine::Animator> animator() const { return _animator; }
  engine::Ref<FaceAnimationController> faceAnimationController() const { return _faceAnimationController; }
  engine::Ref<RingAnimationController> ringAnimationController() const { return _ringAnimationController; }

 protected:
  void Awake() override;

 private:
  std::string GetAnimStateName(ManAnimKey animKey) const;
  engine::Routine ComeRoutine(Action action);

  engine::Ref<engine::Animator> _animator;
  float _transitionTime = 0.2f;
  engine::Ref<FaceAnimationController> _faceAnimationController;
  engine::Ref<RingAnimationController> _ringAnimationController;
  // Where he stood on creation: each come-and-kneel starts from there.
  engine::Vec3 _startPosition{};
  engine::Quat _startRotation{};
};

constexpr std::string_view EnumTypeName(ManAnimationController::ManAnimKey) { return "ManAnimKey"; }
constexpr auto EnumEntries(ManAnimationController::ManAnimKey) {
  using K = ManAnimationController::ManAnimKey;
  using namespace std::string_view_literals;
  return std::array{
      std::pair{K::idle, "idle"sv},
      std::pair{K::kiss, "kiss"sv},
      std::pair{K::kneel, "kneel"sv},
      std::pair{K::kneel_and_give, "kneel_and_give"sv},
      std::pair{K::kneel_and_give_2, "kneel_and_give_2"sv},
      std::pair{K::pray, "pray"sv},
      std::pair{K::run, "run"sv},
      std::pair{K::walk, "walk"sv},
  };
}

}  // namespace game
