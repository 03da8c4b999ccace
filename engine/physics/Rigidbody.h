#pragma once
// A physics body: moves its object at a linear velocity (metres per second, world axes) and
// turns it at an angular velocity (degrees per second about a world axis; the length is the
// rate), in the physics step of each frame (World.h, step 3), on scaled game time.
//
// Motion is measured against the clock, never by summing deltas: a body whose velocity was set
// at clock time t0 stands, at the physics step of time t, at p0 + v * (t - t0) (plus
// g (t - t0)^2 / 2 with gravity), where p0 is where it stood at t0. A body moving at v for
// exactly N frames therefore ends exactly N frames' worth of v further, and one set to a
// velocity of zero stays where it stopped. There is no damping and no contact response:
// colliders serve ray casts (taps), not collisions.
//
// A new velocity takes effect from the last physics step (the current frame's, once it has run):
// set in Update, the body first moves in the next frame's step. Kinematic bodies and bodies on
// inactive objects do not move; when the transform is moved by something else (a tween, a new
// parent), the body goes on from where it was put.

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsSystem;

class Rigidbody : public Component {
 public:
  // Bodies do not fall unless asked to.
  bool useGravity = false;
  bool isKinematic = false;

  Vec3 velocity() const { return velocity_; }
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vec3 degreesPerSecond);
  // The body's world position (its object's).
  Vec3 position() const;

  void VisitFields(FieldVisitor& v) override {
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
  }

 protected:
  void Awake() override;

 private:
  friend class PhysicsSystem;
  // Restarts the motion from the pose the transform holds, as of clock time `at`.
  void Anchor(double at);
  void Integrate(double now, double previous, Vec3 gravity);

  Vec3 velocity_{};
  Vec3 angularVelocity_{};
  bool registered_ = false;

  bool anchored_ = false;
  double anchorTime_ = 0;
  Vec3 anchorPosition_{};
  Quat anchorRotation_{};
  Vec3 anchorVelocity_{};
  // The pose as last written, to notice when something else moved the object.
  Vec3 lastPosition_{};
  Quat lastRotation_{};
};

}  // namespace engine
