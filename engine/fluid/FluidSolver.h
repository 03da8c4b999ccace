#pragma once
// The world's particle-fluid step. One solver per world, kept in World::services() and created
// on first use (FluidSolver::Of), which registers its step as a FrameStage::Animation hook:
// every frame the particles of all active emitters fall, collide and settle, then the emitters
// release what the frame is due.
//
// The method is position-based: each substep (at most kMaxSubstep long) predicts positions from
// velocities under gravity, sorts the particles into a uniform grid over their bounding box
// (cells one contact reach wide, layer by layer from the bottom), finds the pairs within reach,
// then in `iterations` passes pushes overlapping pairs apart and projects particles out of the
// colliders, and takes the velocity from the corrected motion.
//  - Heaps: pairs are solved bottom up and the upper particle of a stacked pair takes most of
//    the correction, so liquid stacks and fills a cup instead of sinking into itself.
//  - Splashes: the speed that pushing apart may add is capped (a drop plunging into liquid sinks
//    in softly), and particles still in their pouring stream pass through one another.
//  - Rest: Coulomb friction against colliders, a little viscosity between touching particles,
//    and sleeping: a touching particle that moves less in a substep than a small share of what
//    gravity alone would move it, or slower than 2 cm/s over a whole frame, stays where it was
//    with no speed, so heaps come to rest without jitter or creep.
//  - Safety: the frame's delta is capped (kMaxFrame), so a hitch slows the liquid instead of
//    blowing it up; speeds are capped (kMaxSpeed); thin walls remember the side a particle
//    started on and colliders are swept from their last pose, so nothing tunnels through a wall
//    that moves fast. A particle that leaves the world's bounds (below kFloorY, beyond kExtent)
//    is dropped from its emitter.
//
// Sleeping liquid: an emitter whose particles all ended a frame where they started it, each with
// the velocity it started with (nearly always at rest), has reached a fixed point of the step, so
// later frames would give the same particles again. It sleeps: the step leaves it out until
// something that could change that happens: it gains or loses particles, its radius changes,
// the gravity or the passes change, the frame's delta strays more than a quarter from the one it fell asleep under (or needs
// another number of substeps; a window's deltas jitter a little), a collider is added or removed, a collider near its particles moves, turns
// or is rescaled, or awake liquid comes within reach. A sleeping emitter alone in the world is
// left exactly as stepping it would leave it; next to awake liquid, leaving it out only changes
// the order the others' pairs are solved in (rounding, well under a micrometre).
//
// Carried liquid: liquid resting in a collider that moves (a bottle in a hand, gliding from pose to
// pose) sleeps too, riding along with it. It falls asleep when the collider is the only one near
// it (bounded, the same size as before), every particle moved less than a tenth of its radius in
// the collider's frame over the frame, and the collider's pull is gentle: the gravity the liquid
// feels in the collider's frame (gravity less the collider's acceleration), with what its turning
// adds at the liquid's far side (the spin's pull and its change), strays from gravity by at most
// 5% of g. Asleep, the particles keep their place in the collider's frame and take its speed,
// and they wake on what wakes liquid at rest, other than that collider's motion, and besides: a
// pull or a turn that strays 5% of g from what the liquid felt when it fell asleep (a jolt, a
// stop, a tilt of about 3 degrees, a fast spin), or any other collider, moving or not, coming
// near where it is carried. Liquid that rested in a gliding collider is left where stepping it
// would leave it within a millimetre or two (its centre of mass and the mean height of its top;
// FluidBench's Carried scene measures it), and a particle's place in the collider differs from
// the stepped one's by the jitter of stepping, a fraction of a millimetre a frame. `carrying`
// switches it off.
//
// Colliders are taken into each substep as rotation matrices (FluidFrame), and only those whose
// bounds reach the particles' bounds are tested; once a substep each particle notes the shapes
// that come within a quarter radius of it, and the passes skip the others while it stays within
// that quarter radius (an exact cull: a skipped shape could not have touched it). The surface
// velocity under a particle is worked out once per substep from its last contact.
//
// Pairs: each particle's later neighbours are listed together, and the passes solve them four
// at a time (SSE, or a plain loop with the same arithmetic) against where the particle stood when
// its turn came, summing its own corrections and applying them once; each layer of the grid is
// taken as two interleaved halves. The sweep stays bottom up, so heaps still carry their weight
// down in one pass, but the corrections land in another order than one pair after the other: the
// liquid settles the same within a fraction of a radius, not to the bit.
//
// A particle that may touch one cup and nothing else (most of a bottle's liquid) goes through
// it four at a time, in SIMD lanes with the very arithmetic of one at a time, and so does the
// once-a-substep check of a cup's particles: the same liquid to the bit. The hot loops are
// built for AVX2 too and picked when the program loads (SILLAGE_CLONES, FluidLanes.h), again
// with the same arithmetic.
//
// `referencePath` switches all of this off (quaternion poses per contact, every collider against
// every particle through its general form, pairs one after the other, no sleeping): the step as
// it was first written, kept so that benchmarks and tests can compare the two.
//
// Everything is deterministic: the same scene and the same deltas give the same particles.
// The scratch arrays grow to the registered emitters' capacities when they register, so a
// frame allocates nothing once warmed up.
//
// Step() is public for benchmarks and tools; a world that is stepped already runs it once a frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/fluid/FluidColliders.h"
#include "engine/fluid/FluidLanes.h"

namespace engine {

class World;
class FluidEmitter;
class FluidCollider;

class FluidSolver {
 public:
  explicit FluidSolver(World& world);
  ~FluidSolver();
  FluidSolver(const FluidSolver&) = delete;
  FluidSolver& operator=(const FluidSolver&) = delete;

  // The world's solver; created, kept in the world's services and hooked into the frame on
  // first use.
  static FluidSolver& Of(World& world);
  // The world's solver if it has one (lookups during teardown must not create it).
  static FluidSolver* Find(World& world);

  static constexpr float kMaxFrame = 1.0f / 20.0f;
  static constexpr float kMaxSubstep = 1.0f / 120.0f;
  static constexpr int kMaxSubsteps = 6;
  static constexpr float kMaxSpeed = 6.0f;
  static constexpr float kFloorY = -50.0f;
  static constexpr float kExtent = 1000.0f;

  Vec3 gravity{0, -9.81f, 0};
  // Constraint passes per substep.
  int iterations = 3;
  // The first, plain form of the step (see above).
  bool referencePath = false;
  // Liquid at rest in a collider that glides lets it carry it asleep (see above); false steps it.
  bool carrying = true;

  // One frame of `dt` seconds of game time. The hook calls it with the clock's delta.
  void Step(double dt);

  void Add(FluidEmitter& emitter);
  void Remove(FluidEmitter& emitter);
  void Add(FluidCollider& collider);
  void Remove(FluidCollider& collider);

  int emitterCount() const { return static_cast<int>(emitters_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  // Particles of the registered (active) emitters.
  int liveParticleCount() const;
  // Particle pairs within reach of each other in the last substep.
  int pairCount() const { return static_cast<int>(pairCount_); }
  // Particles the last frame stepped (the others were asleep).
  int steppedParticleCount() const { return static_cast<int>(count_); }

 private:
  struct ColliderStep;
  void Reserve(std::size_t particles);
  void Pack();
  void PackColumns();
  void Unpack();
  void Gather();
  void Scatter();
  void Substep(float h, float t0, float t1);
  void BuildGrid();
  void Locate(std::size_t i);
  void FindPairs();
  template <bool kMark>
  void SolvePairs();
  void FindNeighbours();
  template <bool kMark>
  void SolveNeighbours();
  void NearColliders(float grow);
  void CheckColliders();
  // Whether particle i grown by the band may touch steps_[k] (CheckColliders' inner step).
  bool Check(std::size_t i, std::uint32_t k);
  void SolveColliders(bool onlyResting);
  // One particle against the shapes from `first` on, in order (SolveColliders' inner loop).
  void Collide(std::size_t i, std::uint32_t first);
  // Up to four particles that may touch only the cup steps_[k].
  void CollideCup(std::uint32_t k, const std::uint32_t* batch, int count);
  // Takes the contact of particle i, at p, with steps_[k] at local q with local normal nl.
  void Contact(std::size_t i, std::uint32_t k, Vec3 p, Vec3 q, Vec3 nl);
  // Up to four particles (grown by `grow`) through the cup steps_[k]: the lanes that touch, with
  // (when `move`) their local positions and normals, or -1 when one needs the general path.
  int CupLanes(std::uint32_t k, const std::uint32_t* batch, int count, float grow, fluid_lanes::F4 (&q)[3],
               fluid_lanes::F4 (&nl)[3], bool move) const;
  // Still within the band of where the colliders were checked for it.
  bool Within(std::size_t i, Vec3 p) const;
  void SolveCollidersReference(bool onlyResting);
  void UpdateVelocities(float h);
  // Which emitters this frame steps; wakes the sleepers that something may disturb.
  void Wake(float frame);
  // After the frame: puts to sleep the stepped emitters that came to a fixed point, or that rest
  // in the one collider near them while it glides.
  void Sleep();
  // The collider the liquid in the box [lo, hi] (particles of radius r) may ride in: the only one
  // near it, bounded, usable and of the size it had, or null.
  const FluidCollider* OnlyColliderNear(Vec3 lo, Vec3 hi, float r) const;
  // Whether c may touch particles of radius r in the box [lo, hi] this step.
  bool Near(const FluidCollider& c, Vec3 lo, Vec3 hi, float r) const;
  // The gravity liquid riding in c feels, in c's frame: gravity less c's acceleration.
  Vec3 Felt(const FluidCollider& c) const;
  // Whether liquid in [lo, hi] that fell asleep in c feeling `felt` may stay asleep this step:
  // what it feels strays from that, with what c's turning adds, by at most kCarryGrip of g.
  bool Gentle(const FluidCollider& c, Vec3 felt, Vec3 lo, Vec3 hi) const;

  World& world_;
  std::vector<Ref<FluidEmitter>> emitters_;
  std::vector<Ref<FluidCollider>> colliders_;

  // --- per-frame scratch (structure of arrays over every live particle) ---
  std::vector<FluidEmitter*> active_;  // emitters gathered this frame
  std::vector<Vec3> x_, v_, p_;        // position at substep start, velocity, prediction
  std::vector<float> r_;               // radius
  std::vector<std::uint32_t> owner_;   // index into active_
  std::vector<std::uint32_t> slot_;    // index in the owner's arrays
  std::vector<std::uint8_t> stream_;   // still in its pouring stream (see FluidEmitter)
  std::vector<Vec3> n_;                // last collider contact normal this substep
  std::vector<Vec3> vc_;               // that collider's surface velocity
  std::vector<float> push_;            // normal push from colliders this substep (Coulomb)
  std::vector<Vec3> moved_;            // how far colliders moved it this substep
  std::vector<float> mu_;              // that collider's friction
  std::vector<std::uint32_t> contact_; // that collider's index in steps_
  std::vector<std::uint8_t> settled_;  // per active_ emitter: every particle ended where it began
  std::vector<Vec3> start_;            // every particle where the frame began, in Gather's order
  std::vector<std::uint32_t> first_;   // per active_ emitter: where its particles begin in start_
  std::vector<std::uint8_t> touch_;    // bit 1: another particle, bit 2: a collider, bit 4: asleep
  // Uniform grid: particles are reordered by cell every substep.
  std::vector<std::int32_t> cx_, cy_, cz_;
  std::vector<std::uint32_t> key_, order_, cellStart_;
  std::vector<Vec3> tmpVec_;
  std::vector<float> tmpFloat_;
  std::vector<std::uint32_t> tmpU32_;
  std::vector<std::int32_t> tmpI32_;
  std::vector<std::uint8_t> tmpU8_;
  std::vector<std::uint32_t> pairs_;  // i, j, i, j ... (the first 2 * pairCount_ are used)
  std::vector<float> packed_;            // x, y, z, radius of each particle, for the pair passes
  std::vector<float> packedVelocity_;    // its velocity and a 0, for the viscosity
  std::vector<float> columns_;           // all x, then all y, z and radii, columnStride_ apart
  std::size_t columnStride_ = 0;
  std::vector<std::uint32_t> nbr_;       // later neighbours of each particle, one after the other
  std::vector<std::uint32_t> nbrStart_;  // where particle i's run of nbr_ starts (n + 1 entries)
  std::size_t pairCount_ = 0;
  std::vector<ColliderStep> steps_;
  std::vector<std::uint32_t> near_;  // steps_ that reach the particles' bounds
  std::vector<std::uint32_t> maybe_;  // per particle: bit k, steps_[k] may touch it (CheckColliders)
  std::vector<Vec3> checked_;         // where it was when that was worked out
  std::vector<FluidStart::Slot> startSlot_;  // its start in one collider's frame (FluidStart)
  bool culled_ = false;               // maybe_ is in use this substep
  float band_ = 0;
  // What the sleepers fell asleep under; a change wakes them all.
  std::uint64_t colliderEpoch_ = 0;
  struct Conditions {
    std::uint64_t colliderEpoch = ~std::uint64_t{0};
    Vec3 gravity{};
    int iterations = 0;
    bool operator==(const Conditions&) const = default;
  } slept_;
  Vec3 lo_{};
  std::int32_t nx_ = 0, ny_ = 0, nz_ = 0;
  std::int32_t rowStride_ = 0, layerStride_ = 0;  // of the bordered grid (BuildGrid)
  // Index of cell (x, y, z) of the bordered grid: x and z from -1, y from 0.
  std::int32_t Cell(std::int32_t x, std::int32_t y, std::int32_t z) const {
    return y * layerStride_ + (z + 1) * rowStride_ + (x + 1);
  }
  float cell_ = 0, invCell_ = 0, margin_ = 0, rmax_ = 0;
  std::size_t count_ = 0;
  float h_ = 0;
  float frame_ = 0;
};

}  // namespace engine
