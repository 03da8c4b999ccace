#pragma once
// One flavour bottle of the flavour pick. Shows its flavour (label, a stopper that marks an
// allergic flavour, the colour of its liquid), takes the player's tap, and runs the pour: it flies
// to its pouring pose on its physics body, the camera closes in, the stopper pops off, the bottle
// tips by Degree about a pivot at its side so that its liquid runs out, tips back and is tweened
// back to where it stood. Between pours the manager sinks and raises it with short pushes.
//
// The pour, from its start (AnimationTime is the flight time of BottleWaypoint):
//   0                        flight to the pouring pose; the emitter moves under the manager
//   AnimationTime + 0.5      camera to the end view, straighten (0.1 s), stopper off (0.25 s),
//                            tilt over Time, light haptic pulses from 2 s to 6.5 s later
//   AnimationTime + 6.5      milestone(flavour); tip back over ResetTime; camera to the base view
//   AnimationTime + 6.9      position and rotation tweened back to the start over 0.4 s
//   AnimationTime + 7.3      poured; finish()

#include <functional>

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "engine/routine/Routine.h"
#include "level/enums/FlavorType.h"
#include "level/enums/Waypoint.h"
#include "level/records/BottleWaypointAndTimeTuple.h"
#include "level/records/FlavorBottleSo.h"

namespace game {

class EmitterController;

class FlavorBottleItem : public engine::Behaviour {
 public:
  using FlavorAction = std::function<void(FlavorType)>;

  // Where the bottle flies to pour, and in how many seconds.
  BottleWaypointAndTimeTuple BottleWaypoint;
  // The flavour; set by Initialize.
  engine::Shared<game::FlavorBottleSo> FlavorBottleSo;
  engine::Ref<engine::MeshRenderer> Label;
  // The pivots of a left and of a right bottle.
  engine::Ref<engine::Transform> LeftObject;
  engine::Ref<engine::Transform> RightObject;
  engine::Ref<engine::MeshRenderer> Stopper;
  engine::Shared<engine::Material> NormalStopper;
  engine::Shared<engine::Material> AllergicStopper;
  // Tips about LeftObject by +Degree; otherwise about RightObject by -Degree.
  bool IsLeft = false;
  // Takes taps; written by the manager and by PushObject.
  bool IsEnable = false;

  static constexpr float Degree = 150.0f;
  static constexpr float Time = 2.0f;       // seconds of the tilt
  static constexpr float ResetTime = 0.4f;  // seconds of each step of the way back
  static constexpr float PourTime = 4.0f;   // seconds it stays tipped after the tilt

  // Shows the flavour: label material, stopper material (allergic or normal), liquid colour.
  void Initialize(engine::Shared<game::FlavorBottleSo> flavorBottleSo);
  // The pour, for the caller to run as its own routine. Either callback may be empty.
  engine::Routine StartSimulation(Waypoint baseWaypoint, Waypoint endWaypoint, FlavorAction mileStoneAction,
                                  Action finishAction);
  // Sinks at pullValue units per second for one second. IsEnable is left as it is.
  void PullObject(float pullValue);
  // Rises at pullValue units per second for one second, then takes taps again.
  void PushObject(float pullValue);

  // A tap while enabled and not yet poured picks this bottle.
  void OnTap() override;

  bool isCompleted() const { return _isCompleted; }
  engine::Ref<EmitterController> emitterController() const { return _emitterController; }
  engine::Ref<engine::Rigidbody> rigidbody() const { return _rigidbody; }

  void VisitFields(engine::FieldVisitor& v) override {
    v("BottleWaypoint", BottleWaypoint);
    v("FlavorBottleSo", FlavorBottleSo);
    v("Label", Label);
    v("LeftObject", LeftObject);
    v("RightObject", RightObject);
    v("Stopper", Stopper);
    v("NormalStopper", NormalStopper);
    v("AllergicStopper", AllergicStopper);
    v("IsLeft", IsLeft);
    v("IsEnable", IsEnable);
  }

 protected:
  void Awake() override { CollectComponents(); }

 private:
  void CollectComponents();
  // Starts the tilt about the side's pivot: +-Degree over `time`, the sign flipped for the way back.
  engine::Routine RotateAround(bool isReverse, float time);
  // Turns the bottle about the world point `position` around the world forward axis by
  // `degree` x the frame's scaled time step, once per frame, the first step at once, until
  // `animationTime` less each frame's step is used up.
  engine::Routine SimulateRotateAround(engine::Vec3 position, float degree, float animationTime);
  void ResetVelocity();
  // Brings the bottle's local rotation to upright over 0.1 s, adding to a tilt that runs meanwhile.
  void ResetRotation();
  void SetStopper();

  engine::Vec3 _basePosition{};
  engine::Quat _baseRotation{};
  engine::Ref<EmitterController> _emitterController;
  engine::Ref<engine::Rigidbody> _rigidbody;
  bool _isCompleted = false;
};

}  // namespace game
