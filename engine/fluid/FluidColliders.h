#pragma once
// The shapes fluid particles collide with, placed by designers as components. Each shape is
// described in its object's local frame (position and rotation of the transform; the lossy
// scale multiplies its sizes) and follows the object when it moves: the solver samples each
// collider's pose once per frame and sweeps it between the last pose and the new one.
//
//   FluidColliderPlane   the half-space below the object's local XZ plane is solid (floor, table).
//   FluidColliderBox     a solid box of `size` around `center`.
//   FluidColliderSphere  a solid ball of `radius` around `center`.
//   FluidColliderFunnel  an open cone, wall of `wallThickness`: the spout's lower end at the local
//                        origin (a tube of `spoutRadius` and `spoutLength` up the local Y axis),
//                        then the cone widening to `topRadius` over `height`. Liquid poured in
//                        at the top runs out through the spout.
//   FluidColliderCup     an open cylinder with a closed base: the base's middle surface at the
//                        local origin, wall of `radius` rising `height` along local Y.
//
// Funnel and cup walls are thin shells: a particle stays on the side of the wall it was on at the
// start of the step, so a fast particle cannot pass through them. A collider is used while it is
// active and enabled.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/fluid/FluidLanes.h"

namespace engine {

// A rigid pose: where a collider's local frame is in the world.
struct FluidPose {
  Vec3 position;
  Quat rotation;
  Vec3 ToLocal(Vec3 world) const { return rotation.Conjugate() * (world - position); }
  Vec3 ToWorld(Vec3 local) const { return position + rotation * local; }
  static FluidPose Lerp(const FluidPose& a, const FluidPose& b, float t);
};

// The same pose as a rotation matrix (rows of R, world = position + R * local), worked out once
// per substep so that each contact costs matrix products instead of quaternion rotations.
struct FluidFrame {
  Vec3 position;
  Vec3 row[3];
  static FluidFrame Of(const FluidPose& pose);
  Vec3 Rotate(Vec3 l) const { return {Vec3::Dot(row[0], l), Vec3::Dot(row[1], l), Vec3::Dot(row[2], l)}; }
  Vec3 ToLocal(Vec3 world) const {
    const Vec3 d = world - position;
    return row[0] * d.x + row[1] * d.y + row[2] * d.z;  // R^T d
  }
  Vec3 ToWorld(Vec3 local) const { return position + Rotate(local); }
};

// Where a particle was at the start of the step, in the collider's frame of that moment. Only
// the shapes that need it (thin walls, deep contacts) work it out. `travel` bounds how far apart
// that start and the particle's position are in the collider's frame, so a shape may tell that
// a far particle cannot have crossed it without working out the start.
//
// The start and the collider's frame stay the same through a substep's passes, so the solver may
// lend a slot per particle: `Local` keeps its result there under the collider's number and
// returns it the next time the same collider asks.
class FluidStart {
 public:
  struct Slot {
    std::uint32_t collider = ~0u;
    Vec3 local;
    float axial;
  };
  FluidStart(const FluidPose& pose, Vec3 world, float travel) : pose_(&pose), world_(world), travel_(travel) {}
  FluidStart(const FluidFrame& frame, Vec3 world, float travel) : frame_(&frame), world_(world), travel_(travel) {}
  FluidStart(const FluidFrame& frame, Vec3 world, float travel, Slot& slot, std::uint32_t collider)
      : frame_(&frame), slot_(&slot), world_(world), travel_(travel), collider_(collider) {}
  Vec3 Local() const {
    if (!slot_) return frame_ ? frame_->ToLocal(world_) : pose_->ToLocal(world_);
    Fill();
    return slot_->local;
  }
  // Its distance from the collider's local Y axis (shapes of revolution).
  float Axial() const {
    if (!slot_) {
      const Vec3 l = Local();
      return std::sqrt(l.x * l.x + l.z * l.z);
    }
    Fill();
    return slot_->axial;
  }
  float travel() const { return travel_; }

 private:
  void Fill() const {
    if (slot_->collider == collider_) return;
    const Vec3 l = frame_->ToLocal(world_);
    *slot_ = {collider_, l, std::sqrt(l.x * l.x + l.z * l.z)};
  }
  const FluidPose* pose_ = nullptr;
  const FluidFrame* frame_ = nullptr;
  Slot* slot_ = nullptr;
  Vec3 world_;
  float travel_;
  std::uint32_t collider_ = 0;
};

class FluidCollider : public Behaviour {
 public:
  // Coulomb friction coefficient against the surface: liquid stays put on slopes flatter than
  // atan(friction) and slides down steeper ones.
  float friction = 0.3f;
  void VisitFields(FieldVisitor& v) override { v("friction", friction); }

  // --- used by the solver, in this collider's local frame ---
  // Pushes a particle of radius `r` at `p` out of the shape. `from` is where the particle was at
  // the start of the step; thin walls use it to tell the side. Returns true on contact, with the
  // local outward normal at the contact.
  virtual bool Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const = 0;
  // The same projection by the shape's first, general form, for the solver's reference path
  // (a shape with a faster form of its own sets it aside here); the same results as Project.
  virtual bool ProjectAsFirstWritten(const FluidStart& from, Vec3& p, float r, Vec3& normal) const {
    return Project(from, p, r, normal);
  }
  // Radius around the local origin that holds the whole shape; negative when unbounded.
  virtual float Reach() const = 0;
  // Takes this frame's scale into the shape's sizes; false when the shape has no valid size.
  virtual bool Prepare(Vec3 scale) = 0;

 protected:
  void Awake() override { Validate(); }
  void OnEnable() override;
  void OnDisable() override;
  // Each shape checks its own fields once, on creation.
  virtual void Validate();
  // Replaces a non-finite value or one below `min` with `fallback`, with a warning naming the field.
  void CheckField(const char* field, float& value, float min, float fallback);
  void CheckField(const char* field, Vec3& value, float min, Vec3 fallback);
  void Warn(const char* field, const std::string& value, const std::string& used);

 private:
  friend class FluidSolver;
  FluidPose last_;       // pose at the previous solver step
  FluidPose now_;        // pose at this step
  Vec3 scale_{};         // lossy scale at this step
  float friction_ = 0;   // friction at this step
  bool posed_ = false;   // false until the solver has sampled it once
  bool usable_ = false;  // this step's Prepare succeeded
  bool changed_ = true;  // pose, scale or friction differ from the previous step's
  bool resized_ = false;  // scale or friction differ from the previous step's
  Vec3 velocity_{};       // how fast its origin moved over this step
  Vec3 lastVelocity_{};   // and over the step before
  Vec3 spin_{};           // how fast it turned over this step (axis times radians a second)
  Vec3 lastSpin_{};       // and over the step before
};

class FluidColliderPlane : public FluidCollider {
 public:
  bool Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const override;
  float Reach() const override { return -1; }
  bool Prepare(Vec3) override { return true; }
};

class FluidColliderBox : public FluidCollider {
 public:
  Vec3 center{};
  Vec3 size = Vec3::One();
  void VisitFields(FieldVisitor& v) override {
    FluidCollider::VisitFields(v);
    v("center", center);
    v("size", size);
  }
  bool Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const override;
  float Reach() const override;
  bool Prepare(Vec3 scale) override;

 protected:
  void Validate() override;

 private:
  Vec3 c_{}, half_{};
};

class FluidColliderSphere : public FluidCollider {
 public:
  Vec3 center{};
  float radius = 0.5f;
  void VisitFields(FieldVisitor& v) override {
    FluidCollider::VisitFields(v);
    v("center", center);
    v("radius", radius);
  }
  bool Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const override;
  float Reach() const override;
  bool Prepare(Vec3 scale) override;

 protected:
  void Validate() override;

 private:
  Vec3 c_{};
  float r_ = 0;
};

// A surface of revolution about the local Y axis, given as a profile of up to three segments in
// (distance from the axis, height), with a wall thickness. Shared by the funnel and the cup.
struct FluidShellProfile {
  struct Point {
    float s, y;
  };
  Point points[4];
  int count = 0;  // points, so count - 1 segments
  float halfThickness = 0;
  // Works out the segments once the points are set; false when they are not usable.
  bool Finish();
  bool Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const;
  float Reach() const;

 private:
  struct Segment {
    Point a, b;
    float ts, ty, len;             // unit direction a -> b and length
    float sMin, sMax, yMin, yMax;  // bounds, for a quick miss
    float nus, nuy;                // unit normal towards the wall's inner side
  };
  Segment segments_[3];
  int segmentCount_ = 0;
  float yLo_ = 0, yHi_ = 0;  // the heights all segments span
  friend class FluidColliderCup;
};

// A collider whose surface is a thin wall turned about the up axis (a cup, a funnel): derived
// classes lay out the shell's profile in Prepare.
class FluidShellCollider : public FluidCollider {
 public:
  bool Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const override {
    return shell_.Project(from, p, r, normal);
  }
  float Reach() const override { return shell_.Reach(); }

 protected:
  FluidShellProfile shell_;
};

class FluidColliderFunnel : public FluidShellCollider {
 public:
  float topRadius = 0.05f;
  float spoutRadius = 0.01f;
  float height = 0.06f;
  float spoutLength = 0.02f;
  float wallThickness = 0.002f;
  void VisitFields(FieldVisitor& v) override {
    FluidCollider::VisitFields(v);
    v("topRadius", topRadius);
    v("spoutRadius", spoutRadius);
    v("height", height);
    v("spoutLength", spoutLength);
    v("wallThickness", wallThickness);
  }
  bool Prepare(Vec3 scale) override;

 protected:
  void Validate() override;
};

class FluidColliderCup : public FluidShellCollider {
 public:
  float radius = 0.03f;
  float height = 0.08f;
  float wallThickness = 0.002f;
  void VisitFields(FieldVisitor& v) override {
    FluidCollider::VisitFields(v);
    v("radius", radius);
    v("height", height);
    v("wallThickness", wallThickness);
  }
  bool Prepare(Vec3 scale) override;
  // The shell's projection worked out for the cup's own two walls (floor, then side), step for
  // step the same arithmetic as the general profile: the same results, without its loop.
  bool Project(const FluidStart& from, Vec3& p, float r, Vec3& normal) const override;
  // Four particles at once, a lane each, each lane exactly as Project takes it: `p` the local
  // positions, `s0` and `y0` the starts' distances from the axis and heights (as FluidStart
  // gives them), the radii and the travels. For contacts along the floor or the side it returns
  // the lanes that touched (bit k for lane k), with `p` and `normal` set there as Project sets
  // them. It returns -1 and changes nothing when a lane needs what only Project does (the rim,
  // the outer corner, a push across the axis, a cup too small or squashed for the closed form).
  int Project4(fluid_lanes::F4 (&p)[3], fluid_lanes::F4 s0, fluid_lanes::F4 y0, fluid_lanes::F4 r,
               fluid_lanes::F4 travel, fluid_lanes::F4 (&normal)[3]) const;
  // Project4's answer alone (which lanes touch, or -1), leaving `p` as it was.
  int Touches4(fluid_lanes::F4 (&p)[3], fluid_lanes::F4 s0, fluid_lanes::F4 y0, fluid_lanes::F4 r,
               fluid_lanes::F4 travel) const;
  bool ProjectAsFirstWritten(const FluidStart& from, Vec3& p, float r, Vec3& normal) const override {
    return shell_.Project(from, p, r, normal);
  }

  // Whether a world point lies in the cup's inner volume (inside the wall's inner face, above
  // the base's inner face, below the rim), as the transform stands now.
  bool Contains(Vec3 world) const;

 protected:
  void Validate() override;

 private:
  // The floor runs along (1, 0) and the side along (0, 1) exactly, so the closed form applies;
  // a degenerate size leaves it to the general profile.
  template <bool kMove>
  int Lanes(fluid_lanes::F4 (&p)[3], fluid_lanes::F4 s0, fluid_lanes::F4 y0, fluid_lanes::F4 r,
            fluid_lanes::F4 travel, fluid_lanes::F4 (&normal)[3]) const;
  bool upright_ = false;
  float r_ = 0, h_ = 0;  // this step's radius and height
};

}  // namespace engine
