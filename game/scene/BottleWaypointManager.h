#pragma once
// Moves a bottle to a designer pose (one BottleWaypointSo per BottleWaypoint, found by record
// name): with tweens of position, rotation and scale, or by giving its physics body the constant
// velocity that reaches the pose in the given time. A scene singleton (warning variant); a
// duplicate does nothing else.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "level/enums/BottleWaypoint.h"
#include "level/records/BottleWaypointSo.h"

namespace game {

class BottleWaypointManager : public engine::Behaviour {
 public:
  inline static engine::Ref<BottleWaypointManager> Instance;

  engine::Shared<game::BottleWaypointContainer> BottleWaypointContainer;

  // Velocity := Position / animationTime for a displacement pose (IsVector), else
  // (Position - the body's world position) / animationTime; back to zero animationTime seconds
  // of game time later. Rotation and scale are not touched. A time that is not positive would
  // give an infinite velocity and throw the bottle out of the world: the body is then put at the
  // pose at once, at rest, with a warning.
  void MoveWithPhysic(engine::Ref<engine::Rigidbody> rb, BottleWaypoint waypointName, float animationTime);
  // Tweens position, rotation and scale to the pose together over `time`, default ease.
  void MoveWithTween(engine::Ref<engine::Transform> targetTransform, BottleWaypoint waypointName, float time);

  void VisitFields(engine::FieldVisitor& v) override {
    v("BottleWaypointContainer", BottleWaypointContainer);
  }

 protected:
  void Awake() override;

 private:
  // The first pose whose record name is the enumerator's name; a NullReferenceError when none.
  const BottleWaypointSo& FindPose(BottleWaypoint waypointName) const;
};

}  // namespace game
