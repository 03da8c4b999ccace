#pragma once
// The physics of a world: bodies integrated in the physics step of each frame, and ray casts
// against colliders.
//
// The system is created on first use (a body's creation step, or a ray cast) and kept in
// World::services(); it adds itself as the world's Physics stage hook.

#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ray.h"

namespace engine {

class World;

class PhysicsSystem {
 public:
  explicit PhysicsSystem(World& world);
  static PhysicsSystem& Of(World& world);

  // Acceleration of bodies that use gravity, m/s^2.
  Vec3 gravity{0, -9.81f, 0};

  void Add(Rigidbody& body);
  // The clock time of the latest physics step (the pose every body's transform holds).
  double stepTime() const { return stepTime_; }
  // The physics step of one frame.
  void Step();
  std::size_t bodyCount() const { return bodies_.size(); }

 private:
  World& world_;
  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Ref<Rigidbody>> stepping_;  // Step's copy of bodies_
  double stepTime_ = 0;
};

struct Physics {
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // The nearest enabled collider on an active object that the ray enters within maxDistance,
  // in the current world. Equal distances go to the first in hierarchy order.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);
  static bool Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity);
};

}  // namespace engine
