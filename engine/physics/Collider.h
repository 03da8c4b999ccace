#pragma once
// Colliders: shapes that ray casts (and so taps) hit. Each is given in the local space of its
// object: `center` is a local point, and the shape follows the object's position, rotation
// and scale through its whole parent chain.
//   BoxCollider      a box of `size` around `center`; under any scale it is the exact image
//                    of that local box.
//   SphereCollider   stays a sphere: its radius is scaled by the largest absolute component
//                    of the object's lossy scale.
//   CapsuleCollider  a capsule along the local X, Y or Z axis; its radius is scaled by the
//                    larger of the other two lossy scale components, its height by the axis's
//                    own. A height below two radii gives a sphere.
// A disabled collider, or one on an inactive object, is never hit. A ray that starts inside a
// collider does not hit that collider.

#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Ray.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
  Vec3 point{};
  // The surface normal at the point, in world space, unit length.
  Vec3 normal{};
  float distance = 0;
  Ref<Collider> collider;
};

class Collider : public Component {
 public:
  bool enabled = true;
  Vec3 center{};

  // Whether the ray cast may hit it now: enabled, and on an object active in the scene.
  bool IsHittable() const;
  // The entry of `ray` into this shape within `maxDistance`; false for a miss, for a ray that
  // starts inside, and for a shape that has collapsed (a scale of zero).
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
  // The body that moves this collider: on its own object or the nearest parent.
  Ref<Rigidbody> attachedRigidbody() const;

  void VisitFields(FieldVisitor& v) override {
    v("enabled", enabled);
    v("center", center);
  }
};

class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::One();
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  void VisitFields(FieldVisitor& v) override {
    Collider::VisitFields(v);
    v("size", size);
  }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  void VisitFields(FieldVisitor& v) override {
    Collider::VisitFields(v);
    v("radius", radius);
  }
};

enum class CapsuleDirection { X, Y, Z };
constexpr std::string_view EnumTypeName(CapsuleDirection) { return "CapsuleDirection"; }
constexpr auto EnumEntries(CapsuleDirection) {
  return std::array{std::pair{CapsuleDirection::X, std::string_view("X")},
                    std::pair{CapsuleDirection::Y, std::string_view("Y")},
                    std::pair{CapsuleDirection::Z, std::string_view("Z")}};
}

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  // End to end, caps included.
  float height = 2;
  CapsuleDirection direction = CapsuleDirection::Y;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  void VisitFields(FieldVisitor& v) override {
    Collider::VisitFields(v);
    v("radius", radius);
    v("height", height);
    v("direction", direction);
  }
};

}  // namespace engine
