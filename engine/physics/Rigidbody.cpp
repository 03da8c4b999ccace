/*
 * Moves a body along a closed-form path from an anchor: a pose and velocity held at a known clock
 * time. Awake registers the body with its world's PhysicsSystem, whose step calls Integrate.
 * Setting a velocity, or an outside move of the transform, starts a new anchor.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace engine {

void Rigidbody::Awake() {
  if (registered_) return;
  registered_ = true;
  PhysicsSystem::Of(world()).Add(*this);
}

Vec3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::SetVelocity(Vec3 v) {
  velocity_ = v;
  if (gameObject().inScene()) Anchor(PhysicsSystem::Of(world()).stepTime());
}

void Rigidbody::SetAngularVelocity(Vec3 degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  // Without a new anchor, the new rate would apply to all the time since the old one and the body
  // would jump.
  if (gameObject().inScene()) Anchor(PhysicsSystem::Of(world()).stepTime());
}

void Rigidbody::Anchor(double at) {
  const Transform& t = transform();
  anchorTime_ = at;
  anchorPosition_ = t.position();
  anchorRotation_ = t.rotation();
  anchorVelocity_ = velocity_;
  lastPosition_ = anchorPosition_;
  lastRotation_ = anchorRotation_;
  anchored_ = true;
}

void Rigidbody::Integrate(double now, double previous, Vec3 gravity) {
  Transform& t = transform();
  // Where the body stands now: compared with where the last step left it, and kept as the new
  // "last" when the step below does not move or turn it.
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  // Velocity_ still holds the last step's result, so a falling body keeps its speed when
  // re-anchored.
  if (!anchored_ || position != lastPosition_ || rotation != lastRotation_) Anchor(previous);
  const Vec3 g = useGravity ? gravity : Vec3{};
  const double dt = now - anchorTime_;
  // Starts from the anchor's velocity, since dt spans all the time since then; adding to velocity_
  // would count gravity repeatedly.
  velocity_ = {static_cast<float>(anchorVelocity_.x + g.x * dt),
               static_cast<float>(anchorVelocity_.y + g.y * dt),
               static_cast<float>(anchorVelocity_.z + g.z * dt)};
  const bool moves = anchorVelocity_ != Vec3{} || g != Vec3{};
  const float turnRate = angularVelocity_.Length();
  if (moves) {
    auto at = [&](float p, float v, float a) { return static_cast<float>(p + v * dt + 0.5 * a * dt * dt); };
    t.SetPosition({at(anchorPosition_.x, anchorVelocity_.x, g.x),
                   at(anchorPosition_.y, anchorVelocity_.y, g.y),
                   at(anchorPosition_.z, anchorVelocity_.z, g.z)});
  }
  if (turnRate > 0) {
    // The angle wraps at whole turns so that long spins keep their precision.
    double angle = std::fmod(static_cast<double>(turnRate) * dt, 360.0);
    t.SetRotation(Quat::AngleAxis(static_cast<float>(angle), angularVelocity_) * anchorRotation_);
  }
  // Read back, because the comparison above is exact: any rounding by the transform would
  // otherwise pass for an outside move.
  lastPosition_ = moves ? t.position() : position;
  lastRotation_ = turnRate > 0 ? t.rotation() : rotation;
}

}  // namespace engine
