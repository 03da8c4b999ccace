#pragma once
// The woman customer's body and face: turns a WomanAnimKey into a cross-fade of her animator to
// the state of the same name and, for most keys, an expression on her face; runs her walk-in.
// When enabled she becomes the woman the CharacterAnimationController drives.

#include <array>
#include <string>
#include <string_view>

#include "characters/FaceAnimationController.h"
#include "core/SceneSingleton.h"
#include "engine/animation/Animator.h"
#include "engine/content/Enum.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace game {

class WomanAnimationController : public engine::Behaviour {
 public:
  // The animator state a key plays is named exactly like the enumerator.
  enum class WomanAnimKey : int {
    Arm_1 = 0,
    Arm_2 = 1,
    ArmInjured = 2,
    ArmInjured_Walk = 3,
    Bored = 4,
    Cry = 5,
    Exited = 6,
    Happy_Exited = 7,
    Idle_2 = 8,
    Idle_Bored = 9,
    Idle_Sweating = 10,
    Insult = 11,
    Pissed = 12,
    Sad = 13,
    Thoughtful = 14,
    Woman_Flirt_1 = 15,
    Woman_Flirt_2 = 16,
    Walk = 17,
    TurnLeft = 18,
    TurnRight = 19,
    ArmInjuredTween = 20,
    Exited_Clipped = 21,
  };

  // Normalised cross-fade length of PlayEmotion and of every step of the walk-in.
  static constexpr float TransitionTime = 0.25f;

  // The expression `Play` shows with a key, or nullptr when the face is left as it is.
  static const char* ExpressionOf(WomanAnimKey animKey);

  // Shows the key's expression, then cross-fades to the key's state over `transitionTime` (a
  // fraction of the state being left). An undefined key raises ArgumentOutOfRangeError
  // ("animKey") before anything changes.
  void Play(WomanAnimKey animKey, float transitionTime);
  // Cross-fades with TransitionTime and no expression; duration and isLoop have no effect.
  void PlayEmotion(WomanAnimKey animKey, float duration, bool isLoop);
  void ControlRootMotionActivity(bool isApplyRootMotion);
  // While disabled the body holds its pose.
  void SetAnimatorEnable(bool isEnable);
  // Starts expression `key` with reset over 1 s; the body is not touched.
  void ControlFaceAnimations(const std::string& key);
  // Starts the walk-in routine; `action` runs when she has arrived (2.25 s later). Root motion
  // is left as it is (the facade switches it on first). Every walk-in starts from where she
  // stood on creation, so the customer of each level comes in through the door.
  void GirlComeAnimation(Action action);

  engine::Ref<engine::Animator> animator() const { return _animator; }
  engine::Ref<FaceAnimationController> faceAnimationController() const { return _faceAnimationController; }

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  std::string GetAnimStateName(WomanAnimKey animKey) const;
  engine::Routine ComeRoutine(Action action);

  engine::Ref<engine::Animator> _animator;
  engine::Ref<FaceAnimationController> _faceAnimationController;
  // Where she stood on creation: the door the walk-in starts from.
  engine::Vec3 _startPosition{};
  engine::Quat _startRotation{};
};

constexpr std::string_view EnumTypeName(WomanAnimationController::WomanAnimKey) { return "WomanAnimKey"; }
constexpr auto EnumEntries(WomanAnimationController::WomanAnimKey) {
  using K = WomanAnimationController::WomanAnimKey;
  using namespace std::string_view_literals;
  return std::array{
      std::pair{K::Arm_1, "Arm_1"sv},
      std::pair{K::Arm_2, "Arm_2"sv},
      std::pair{K::ArmInjured, "ArmInjured"sv},
      std::pair{K::ArmInjured_Walk, "ArmInjured_Walk"sv},
      std::pair{K::Bored, "Bored"sv},
      std::pair{K::Cry, "Cry"sv},
      std::pair{K::Exited, "Exited"sv},
      std::pair{K::Happy_Exited, "Happy_Exited"sv},
      std::pair{K::Idle_2, "Idle_2"sv},
      std::pair{K::Idle_Bored, "Idle_Bored"sv},
      std::pair{K::Idle_Sweating, "Idle_Sweating"sv},
      std::pair{K::Insult, "Insult"sv},
      std::pair{K::Pissed, "Pissed"sv},
      std::pair{K::Sad, "Sad"sv},
      std::pair{K::Thoughtful, "Thoughtful"sv},
      std::pair{K::Woman_Flirt_1, "Woman_Flirt_1"sv},
      std::pair{K::Woman_Flirt_2, "Woman_Flirt_2"sv},
      std::pair{K::Walk, "Walk"sv},
      std::pair{K::TurnLeft, "TurnLeft"sv},
      std::pair{K::TurnRight, "TurnRight"sv},
      std::pair{K::ArmInjuredTween, "ArmInjuredTween"sv},
      std::pair{K::Exited_Clipped, "Exited_Clipped"sv},
  };
}

}  // namespace game
