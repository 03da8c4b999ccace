/*
 * Turns a pose name into motion. Both moves first resolve the name through FindPose, which throws
 * when there is no such pose, so a failed lookup leaves the object untouched. The physics move
 * sets a velocity and a delayed call that stops the body, while the tween move replaces the tweens
 * running on the transform.
 */
#include "scene/BottleWaypointManager.h"

#include <string>

#include "engine/content/Enum.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace game {

void BottleWaypointManager::Awake() {
  if (RegisterSceneSingleton(Instance, this, SingletonVariant::Warning)) return;
}

const BottleWaypointSo& BottleWaypointManager::FindPose(BottleWaypoint waypointName) const {
  if (!BottleWaypointContainer)
    throw engine::NullReferenceError(DisplayText() + " has no BottleWaypointContainer");
  const std::string name = engine::EnumName(waypointName);
  // Empty entries are skipped, and with two records of the same name the earlier one wins.
  for (const auto& pose : BottleWaypointContainer->BottleWaypointSos)
    if (pose && pose->name == name) return *pose;
  throw engine::NullReferenceError("No bottle pose named " + name + " in " +
                                   (BottleWaypointContainer->path.empty() ? BottleWaypointContainer->name
                                                                          : BottleWaypointContainer->path));
}

void BottleWaypointManager::MoveWithPhysic(engine::Ref<engine::Rigidbody> rb, BottleWaypoint waypointName,
                                           float animationTime) {
  const BottleWaypointSo& pose = FindPose(waypointName);
  engine::Rigidbody& body = *rb;
  // Written as a negated comparison so that NaN is caught here along with zero and negative times.
  if (!(animationTime > 0)) {
    engine::Log::Warning("MoveWithPhysic: animationTime must be a positive number of seconds, not " +
                         std::to_string(animationTime) + "; " + body.DisplayText() + " is put at " +
                         engine::EnumName(waypointName) + " at once");
    engine::Transform& t = body.transform();
    t.SetPosition(pose.IsVector ? t.position() + pose.Position : pose.Position);
    body.SetVelocity({});
    return;
  }
  // A body at x = 2 with a pose at x = 5 and 1.5 s gets (5 - 2) / 1.5 = 2 units per second; a
  // displacement pose of x = 3 gives the same 2 from anywhere.
  engine::Vec3 velocity =
      pose.IsVector ? pose.Position / animationTime : (pose.Position - body.position()) / animationTime;
  body.SetVelocity(velocity);
  // The call holds its own reference and tests it, as the body may be gone by the time it runs.
  engine::Tweens::DelayedCall(animationTime, [rb] {
    if (rb) rb->SetVelocity({});
  });
}

void BottleWaypointManager::MoveWithTween(engine::Ref<engine::Transform> targetTransform,
                                          BottleWaypoint waypointName, float time) {
  const BottleWaypointSo& pose = FindPose(waypointName);
  engine::Transform& t = *targetTransform;
  // A move that is still running would take the bottle back onto its own path the moment this one
  // ends (a tap during the long move to the first spraying pose): the new move takes over instead.
  engine::Tweens::Kill(&t);
  // The new tweens have to start after the Kill, which would otherwise end them too.
  engine::Tweens::Move(t, pose.Position, time);
  engine::Tweens::Rotate(t, pose.Rotation, time);
  engine::Tweens::Scale(t, pose.Scale, time);
}

}  // namespace game
