#pragma once
// The liquid source of a flavour bottle: sits on the bottle's mouth and releases particles
// while the bottle is tipped past horizontal, until it holds no more.
//
// "Tipped" means the emitter's up axis (transform().up(), the bottle's neck direction) points
// below the horizontal plane, by more than kTipEpsilon in its vertical component, so a bottle
// held level up to rounding does not pour. While tipped it releases `emissionRate` particles
// per second of game time (counted against the time spent tipped, not summed per frame into a
// fraction), each leaving along the up axis at `speed` from a point of the mouth's disc of
// `nozzleRadius`. It stops when `capacity` particles have left.
//
// `pourFrom` lets the emitter pour from a bottle it is no longer parented to: when set, the
// emitter keeps the pose it had on that transform when it was created (its spout), and the tip
// test, the release point and the release direction follow that transform from then on, so the
// emitter's object may be moved under another parent (the liquid kept with the level) while the
// bottle it came from flies and tips.
//
// The particles belong to the emitter: their positions and velocities live here, the world's
// FluidSolver moves them while the emitter is active and enabled, and destroying the emitter
// frees them. A disabled emitter keeps its particles frozen and releases nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class FluidSolver;
class FluidCollider;

class FluidEmitter : public Behaviour {
 public:
  static constexpr float kDefaultRadius = 0.005f;

  // Designer fields.
  int capacity = 200;                     // particles the bottle holds
  float emissionRate = 60.0f;             // particles per second while tipped
  float speed = 0.5f;                     // m/s along the up axis when released
  float particleRadius = kDefaultRadius;  // m; the solver's contact radius, the renderer's base radius
  float nozzleRadius = 0.004f;            // m; particles leave from a disc of this radius across the mouth
  Ref<Transform> pourFrom;                // the bottle it pours from, when not (or no longer) its parent

  void VisitFields(FieldVisitor& v) override {
    v("capacity", capacity);
    v("emissionRate", emissionRate);
    v("speed", speed);
    v("particleRadius", particleRadius);
    v("nozzleRadius", nozzleRadius);
    v("pourFrom", pourFrom);
  }

  static constexpr float kTipEpsilon = 1e-4f;
  // Upper bound of a capacity, so that a mistyped number cannot reserve gigabytes.
  static constexpr int kMaxCapacity = 100000;
  static constexpr float kMinRadius = 0.0005f;
  static constexpr float kMaxRadius = 0.5f;

  bool isTipped() const;
  // Where particles leave and the direction they leave in (the spout's up axis, unit length):
  // the emitter's own pose, or its pose on `pourFrom` while that transform is live.
  Vec3 spoutPosition() const;
  Vec3 spoutDirection() const;
  // Particles alive now (released and not yet lost out of the world's bounds).
  int particleCount() const { return static_cast<int>(positions_.size()); }
  // Particles released so far, and what the bottle still holds.
  int emittedCount() const { return emitted_; }
  int remaining() const;

  std::span<const Vec3> positions() const { return positions_; }
  std::span<const Vec3> velocities() const { return velocities_; }

  // Releases one particle at a given place (a pre-filled bottle, a tool, a benchmark). Takes
  // from what the bottle holds; false when it is empty.
  bool EmitAt(Vec3 position, Vec3 velocity);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class FluidSolver;
  // Releases what this frame's tipped time is due, placed where it would be at the frame's end.
  void EmitFrame(double dt, Vec3 gravity);
  // Drops particles whose position the solver marked as lost (non-finite).
  void DropLost();
  // Clamps bad designer values to safe ones, with a warning naming the field.
  void Validate();
  // The spout's pose in the world: position and rotation.
  void SpoutPose(Vec3& position, Quat& rotation) const;

  std::vector<Vec3> positions_;
  std::vector<Vec3> velocities_;
  // 1 while a poured particle is still in its stream: it has touched neither a collider nor
  // liquid that landed. Stream particles pass through one another, so an overfull stream stays
  // a thin jet instead of bursting apart in the air.
  std::vector<std::uint8_t> inStream_;
  double pourSeconds_ = 0;  // game time spent tipped while there was something to pour
  // The emitter's pose in pourFrom's frame, taken on creation.
  Vec3 spoutOffset_{};
  Quat spoutTurn_{};
  int emitted_ = 0;
  // The solver's record of this liquid at rest (see FluidSolver): what it was when it fell
  // asleep, so that any change wakes it.
  struct Sleep {
    bool asleep = false;
    int emitted = 0;
    std::size_t count = 0;
    float radius = 0;
    float frame = 0;  // the solver's frame (capped delta)
    Vec3 lo{}, hi{};  // the particles' bounds
    // Set when the liquid rests in a collider that moves and rides along with it asleep: that
    // collider, and the gravity the liquid felt in its frame (gravity less the collider's
    // acceleration) when it fell asleep.
    const FluidCollider* carrier = nullptr;
    Vec3 felt{};
  } sleep_;
};

}  // namespace engine
