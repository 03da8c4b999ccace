#include "engine/fluid/FluidSolver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidColliders.h"
#include "engine/fluid/FluidEmitter.h"
#include "engine/fluid/FluidLanes.h"

namespace engine {

namespace {

using fluid_lanes::F4;
using fluid_lanes::Sum;

// Where the padding of the neighbour runs points: a particle of no size far above anything the
// step keeps, so that it never touches and its pairs change nothing.
constexpr float kGhostY = 1e7f;

// Tuning of the liquid. Per-substep factors assume kMaxSubstep-sized substeps.
constexpr float kPairMargin = 0.1f;  // pair search reaches this fraction of a diameter further
constexpr float kStiffness = 1.0f;   // share of an overlap undone per pass
constexpr float kLift = 0.9f;        // share of a correction the upper particle of a stacked pair takes
constexpr float kViscosity =
    0.08f;                       // share of the relative velocity of touching particles removed per substep
constexpr float kDrag = 0.05f;   // air drag, per second
constexpr float kSleep = 0.15f;  // a touching particle moving less than this share of g*h per substep rests
constexpr float kRestSpeed = 0.02f;    // m/s; a touching particle slower than this over a whole frame rests
constexpr float kMaxPushSpeed = 0.5f;  // m/s; most velocity that pushing particles apart may add in a substep
constexpr float kColliderBand = 0.25f;  // in radii: how far a particle may move in a substep's passes before
                                       // the colliders it was clear of are tested again

constexpr float kCarryRest = 0.1f;  // in radii: most a particle may move in a moving collider's frame
                                    // over a frame for the liquid to rest in it
constexpr float kCarryGrip = 0.05f;  // share of g the gravity felt in a carrier may stray from the one
                                     // its liquid fell asleep under

constexpr std::uint8_t kTouchParticle = 1;
constexpr std::uint8_t kTouchCollider = 2;
constexpr std::uint8_t kAsleep = 4;

// Most cells the grid may have for n particles; a wider spread of liquid gets coarser cells.
std::size_t CellCap(std::size_t n) { return 4096 + 4 * n; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Grows the box [lo, hi] to hold p.
void Include(Vec3& lo, Vec3& hi, Vec3 p) {
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

// The box around the particles of an emitter that has some.
void Bounds(const std::vector<Vec3>& positions, Vec3& lo, Vec3& hi) {
  lo = hi = positions[0];
  for (const Vec3& p : positions) Include(lo, hi, p);
}

// The radius the step gives an emitter's particles.
float StepRadius(const FluidEmitter& e) {
  return std::clamp(std::isfinite(e.particleRadius) ? e.particleRadius : FluidEmitter::kMinRadius,
                    FluidEmitter::kMinRadius, FluidEmitter::kMaxRadius);
}

// The angular velocity that turns `from` into `to` in `seconds` (world axis times radians a second).
Vec3 Spin(Quat from, Quat to, float seconds) {
  Quat d = to * from.Conjugate();
  if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
  const Vec3 axis{d.x, d.y, d.z};
  const float s = axis.Length();
  if (!(s > 0)) return {};
  return axis * (2.0f * std::atan2(s, d.w) / (s * seconds));
}

template <class T>
void GrowTo(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// Moves element i to order[i].
template <class T>
void Permute(std::vector<T>& data, std::vector<T>& tmp, const std::vector<std::uint32_t>& order,
             std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) tmp[order[i]] = data[i];
  data.swap(tmp);
}

}  // namespace

struct FluidSolver::ColliderStep {
  FluidCollider* collider;
  FluidPose from, to;  // the collider's pose at the start and the end of the substep
  float reach;         // bounding radius, negative when unbounded
  float friction;
  float sweep;  // how far the collider's frame moves a point within its reach over the substep
  float turn;   // the angle it turns through, in radians
  FluidFrame fromFrame, toFrame;  // from and to as matrices
  bool still;                     // from and to are the same pose
  // The collider when it is a cup (not a shape derived from one), which takes four particles at
  // once; whether it is a plane, checked four at a time.
  const FluidColliderCup* cup;
  bool plane;
};

FluidSolver::FluidSolver(World& world) : world_(world) {}
FluidSolver::~FluidSolver() = default;

FluidSolver& FluidSolver::Of(World& world) {
  if (FluidSolver* existing = Find(world)) return *existing;
  auto solver = std::make_shared<FluidSolver>(world);
  world.services().Set<FluidSolver>(solver);
  std::weak_ptr<FluidSolver> weak = solver;
  world.AddStageHook(FrameStage::Animation, [weak] {
    if (auto s = weak.lock()) s->Step(s->world_.clock().deltaTime());
  });
  return *solver;
}

FluidSolver* FluidSolver::Find(World& world) { return world.services().Get<FluidSolver>(); }

// ---------------------------------------------------------------- registration

void FluidSolver::Add(FluidEmitter& emitter) {
  for (auto& e : emitters_)
    if (e.get_unchecked() == &emitter) return;
  emitters_.emplace_back(&emitter);
  emitter.sleep_.asleep = false;
  emitter.sleep_.carrier = nullptr;
  // Room for everything the registered bottles can pour, so pouring never allocates mid-frame.
  std::size_t total = 0;
  for (auto& e : emitters_)
    if (e) total += static_cast<std::size_t>(std::max(e->capacity, e->particleCount()));
  Reserve(total);
}

void FluidSolver::Remove(FluidEmitter& emitter) {
  emitter.sleep_.carrier = nullptr;
  std::erase_if(emitters_, [&](const Ref<FluidEmitter>& e) { return e.get_unchecked() == &emitter; });
}

void FluidSolver::Add(FluidCollider& collider) {
  for (auto& c : colliders_)
    if (c.get_unchecked() == &collider) return;
  collider.posed_ = false;  // no sweep from wherever it was while disabled
  colliders_.emplace_back(&collider);
  steps_.reserve(colliders_.size());
  near_.reserve(colliders_.size());
  ++colliderEpoch_;
}

void FluidSolver::Remove(FluidCollider& collider) {
  std::erase_if(colliders_, [&](const Ref<FluidCollider>& c) { return c.get_unchecked() == &collider; });
  ++colliderEpoch_;
}

int FluidSolver::liveParticleCount() const {
  int n = 0;
  for (auto& e : emitters_)
    if (e) n += e->particleCount();
  return n;
}

void FluidSolver::Reserve(std::size_t count) {
  const std::size_t n = count + 1;  // and the ghost the neighbour runs are padded with
  GrowTo(packed_, 4 * (n + 4));
  GrowTo(packedVelocity_, 4 * (n + 4));
  if (columnStride_ < n + 4) {
    columnStride_ = n + 4;
    columns_.assign(4 * columnStride_, 0.0f);
  }
  GrowTo(x_, n);
  GrowTo(v_, n);
  GrowTo(p_, n);
  GrowTo(r_, n);
  GrowTo(owner_, n);
  GrowTo(slot_, n);
  GrowTo(n_, n);
  GrowTo(vc_, n);
  GrowTo(push_, n);
  GrowTo(moved_, n);
  GrowTo(start_, n);
  GrowTo(mu_, n);
  GrowTo(contact_, n);
  GrowTo(maybe_, n);
  GrowTo(checked_, n);
  GrowTo(startSlot_, n);
  GrowTo(touch_, n);
  GrowTo(cx_, n);
  GrowTo(cy_, n);
  GrowTo(cz_, n);
  GrowTo(key_, n);
  GrowTo(order_, n);
  GrowTo(tmpVec_, n);
  GrowTo(tmpFloat_, n);
  GrowTo(tmpU32_, n);
  GrowTo(tmpI32_, n);
  GrowTo(stream_, n + 3);  // four lanes may read past the last particle
  GrowTo(tmpU8_, n + 3);  // swapped with stream_
  GrowTo(cellStart_, CellCap(count) + 1);
  GrowTo(pairs_, 16 * count);
  GrowTo(nbr_, 12 * n);
  GrowTo(nbrStart_, n);
  if (active_.capacity() < emitters_.size()) active_.reserve(emitters_.size());
  if (settled_.capacity() < emitters_.size()) settled_.reserve(emitters_.size());
  if (first_.capacity() < emitters_.size()) first_.reserve(emitters_.size());
}

// ---------------------------------------------------------------- frame

void FluidSolver::Step(double dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;  // paused
  const float frame = std::min(static_cast<float>(dt), kMaxFrame);
  frame_ = frame;
  std::erase_if(emitters_, [](const Ref<FluidEmitter>& e) { return !e; });
  if (std::erase_if(colliders_, [](const Ref<FluidCollider>& c) { return !c; }) > 0) ++colliderEpoch_;

  // Sample every collider once: the substeps sweep it from its last pose to this one.
  steps_.clear();
  for (auto& ref : colliders_) {
    FluidCollider& c = *ref.get();
    const Transform& t = c.transform();
    FluidPose now{t.position(), t.rotation()};
    const Vec3 scale = t.lossyScale();
    c.resized_ = c.posed_ && (!(c.scale_ == scale) || !(c.friction_ == c.friction));
    c.changed_ = !c.posed_ || !(c.now_.position == now.position) || !(c.now_.rotation == now.rotation) ||
                 c.resized_;
    c.lastVelocity_ = c.posed_ ? c.velocity_ : Vec3{};
    c.lastSpin_ = c.posed_ ? c.spin_ : Vec3{};
    c.velocity_ = c.posed_ ? (now.position - c.now_.position) / frame : Vec3{};
    c.spin_ = c.posed_ ? Spin(c.now_.rotation, now.rotation, frame) : Vec3{};
    c.last_ = c.posed_ ? c.now_ : now;
    c.now_ = now;
    c.scale_ = scale;
    c.friction_ = c.friction;
    c.posed_ = true;
    const Quat& q = now.rotation;
    c.usable_ = Finite(now.position) && std::isfinite(q.x + q.y + q.z + q.w) && c.Prepare(scale);
    if (!c.usable_) continue;
    float mu = std::isfinite(c.friction) ? std::max(0.0f, c.friction) : 0.0f;
    steps_.push_back({&c, c.last_, c.now_, c.Reach(), mu, 0, 0, {}, {}, false,
                      typeid(c) == typeid(FluidColliderCup) ? static_cast<const FluidColliderCup*>(&c) : nullptr,
                      typeid(c) == typeid(FluidColliderPlane)});
  }

  Wake(frame);
  Gather();
  if (count_ > 0) {
    int n = std::clamp(static_cast<int>(std::ceil(frame / kMaxSubstep - 1e-4f)), 1, kMaxSubsteps);
    float h = frame / static_cast<float>(n);
    for (int k = 0; k < n; ++k)
      Substep(h, static_cast<float>(k) / static_cast<float>(n),
              static_cast<float>(k + 1) / static_cast<float>(n));
  }
  Scatter();
  Sleep();

  // Release what this frame is due, where it would be by the frame's end.
  for (auto& e : emitters_) e->EmitFrame(dt, gravity);
}

void FluidSolver::Gather() {
  active_.clear();
  count_ = 0;
  for (auto& e : emitters_) {
    if (e->sleep_.asleep) continue;
    // Nothing that is not a number gets into the step (a NaN would wreck the grid's bounds).
    // (Every value looked at, without branches: they are nearly always all fine.)
    bool bad = false;
    const Vec3* positions = e->positions_.data();
    const Vec3* velocities = e->velocities_.data();
    for (std::size_t s = 0; s < e->positions_.size(); ++s) {
      const Vec3 p = positions[s], v = velocities[s];
      // x - x is 0 for a finite x and NaN for an infinity or a NaN.
      const float zero = (p.x - p.x) + (p.y - p.y) + (p.z - p.z) + (v.x - v.x) + (v.y - v.y) + (v.z - v.z);
      bad |= !(zero == 0);
    }
    if (bad) {
      for (std::size_t s = 0; s < e->positions_.size(); ++s)
        if (!Finite(e->velocities_[s])) e->positions_[s] = {NAN, NAN, NAN};
      e->DropLost();
    }
    active_.push_back(e.get());
    count_ += e->positions_.size();
  }
  Reserve(count_);  // grows only if a bottle's capacity was raised at run time
  float rmax = 0;
  std::size_t i = 0;
  first_.clear();
  for (std::uint32_t k = 0; k < active_.size(); ++k) {
    FluidEmitter& e = *active_[k];
    first_.push_back(static_cast<std::uint32_t>(i));
    const float r = StepRadius(e);
    rmax = std::max(rmax, e.positions_.empty() ? 0.0f : r);
    for (std::uint32_t s = 0; s < e.positions_.size(); ++s, ++i) {
      x_[i] = e.positions_[s];
      start_[i] = e.positions_[s];
      v_[i] = e.velocities_[s];
      stream_[i] = e.inStream_[s];
      r_[i] = r;
      owner_[i] = k;
      slot_[i] = s;
    }
  }
  rmax_ = rmax;
  margin_ = kPairMargin * 2 * rmax;
  cell_ = 2 * rmax + margin_;
  invCell_ = cell_ > 0 ? 1.0f / cell_ : 0.0f;
}

SILLAGE_CLONES void FluidSolver::Scatter() {
  bool lost = false;
  const float rest = kRestSpeed * frame_;
  settled_.assign(active_.size(), 1);
  for (std::size_t i = 0; i < count_; ++i) {
    FluidEmitter& e = *active_[owner_[i]];
    Vec3 x = x_[i];
    Vec3 v = v_[i];
    // Over the whole frame too: a touching particle that got nowhere stays where it was, with
    // no speed, which also ends any back-and-forth between substeps. Not on a moving collider,
    // which must carry it along.
    const Vec3 was = e.positions_[slot_[i]];
    const Vec3 d = x - was;
    bool carried = (touch_[i] & kTouchCollider) && Vec3::Dot(vc_[i], vc_[i]) > 1e-8f;
    if (touch_[i] && !carried && Vec3::Dot(d, d) < rest * rest) {
      x = was;
      v = {};
    }
    bool inside = Finite(x) && x.y >= kFloorY && std::fabs(x.x) <= kExtent && std::fabs(x.y) <= kExtent &&
                  std::fabs(x.z) <= kExtent;
    if (!inside) {
      x = {NAN, NAN, NAN};  // marks it for DropLost
      lost = true;
    }
    // A fixed point of the step: it ended the frame where it began, with the velocity it began
    // with, in or out of its stream alike, so stepping it again would give the same again. That
    // is nearly always liquid at rest, but a drop can also be caught in a cycle, pushed back up by
    // its neighbours each frame exactly as far as it sank.
    const bool same = x == was && v == e.velocities_[slot_[i]] && stream_[i] == e.inStream_[slot_[i]];
    settled_[owner_[i]] &= static_cast<std::uint8_t>(same);
    e.positions_[slot_[i]] = x;
    e.velocities_[slot_[i]] = v;
    e.inStream_[slot_[i]] = stream_[i];
  }
  if (lost)
    for (FluidEmitter* e : active_) e->DropLost();
}

SILLAGE_CLONES void FluidSolver::Substep(float h, float t0, float t1) {
  h_ = h;
  for (ColliderStep& c : steps_) {
    c.from = FluidPose::Lerp(c.collider->last_, c.collider->now_, t0);
    c.to = FluidPose::Lerp(c.collider->last_, c.collider->now_, t1);
    c.turn = engine::Quat::Angle(c.from.rotation, c.to.rotation) * kDeg2Rad;
    c.sweep = (c.to.position - c.from.position).Length() + c.turn * std::max(0.0f, c.reach);
    if (!referencePath) {
      c.fromFrame = FluidFrame::Of(c.from);
      c.toFrame = FluidFrame::Of(c.to);
      c.still = c.from.position == c.to.position && c.from.rotation == c.to.rotation;
    }
  }
  const std::size_t n = count_;
  const Vec3 g = gravity * h;
  const float damp = std::max(0.0f, 1.0f - kDrag * h);
  for (std::size_t i = 0; i < n; ++i) {
    v_[i] = (v_[i] + g) * damp;
    p_[i] = x_[i] + v_[i] * h;
  }
  BuildGrid();
  if (referencePath) {
    FindPairs();
  } else {
    Pack();
    PackColumns();
    FindNeighbours();
  }
  std::fill_n(touch_.begin(), n, std::uint8_t{0});
  std::fill_n(push_.begin(), n, 0.0f);
  std::fill_n(moved_.begin(), n, Vec3{});
  std::fill_n(startSlot_.begin(), n, FluidStart::Slot{});
  culled_ = false;
  if (!referencePath && !steps_.empty()) {
    band_ = kColliderBand * rmax_;
    CheckColliders();
  }
  const int passes = std::max(1, iterations);
  for (int it = 0; it < passes; ++it) {
    const bool last = it + 1 == passes;
    if (referencePath) {
      last ? SolvePairs<true>() : SolvePairs<false>();
    } else {
      if (it > 0) Pack();
      last ? SolveNeighbours<true>() : SolveNeighbours<false>();
      Unpack();
    }
    SolveColliders(false);
  }
  // Rest: a touching particle that barely moves stays put, so heaps do not creep or jitter.
  const float still = kSleep * std::sqrt(Vec3::Dot(gravity, gravity)) * h * h;
  const float still2 = still * still;
  bool anyAsleep = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!touch_[i]) continue;
    Vec3 d = p_[i] - x_[i];
    if (Vec3::Dot(d, d) < still2) {
      p_[i] = x_[i];
      touch_[i] |= kAsleep;
      anyAsleep = true;
    }
  }
  if (anyAsleep) SolveColliders(true);  // a resting particle still moves with a collider that moves
  if (!referencePath) {
    // How the surface under each particle's last contact moved over the substep.
    const float invH = 1.0f / h;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(touch_[i] & kTouchCollider)) continue;
      const ColliderStep& c = steps_[contact_[i]];
      vc_[i] = c.still ? Vec3{} : (c.toFrame.ToWorld(c.fromFrame.ToLocal(x_[i])) - x_[i]) * invH;
    }
  }
  UpdateVelocities(h);
  for (std::size_t i = 0; i < n; ++i)
    if (touch_[i]) stream_[i] = 0;  // landed
}

SILLAGE_CLONES void FluidSolver::BuildGrid() {
  // A uniform grid over the predictions' bounding box, cells at least one contact reach wide,
  // so that every pair within reach lies in the same or neighbouring cells.
  const std::size_t n = count_;
  Vec3 lo = p_[0], hi = p_[0];
  for (std::size_t i = 1; i < n; ++i) {
    const Vec3& q = p_[i];
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
  float cell = cell_;
  const auto cap = static_cast<double>(CellCap(n));
  auto along = [&](float extent) { return static_cast<std::int64_t>(extent / cell) + 1; };
  auto count = [&] {
    return static_cast<double>(along(hi.x - lo.x)) * static_cast<double>(along(hi.y - lo.y)) *
           static_cast<double>(along(hi.z - lo.z));
  };
  if (count() > cap) {
    // A few strays far from the rest (a drop falling off the table): the grid covers the bulk,
    // and the strays share its border cells. Clamping never puts two particles within reach
    // by more than one cell, so no pair is lost, it only costs some extra candidates.
    auto window = [&](float Vec3::*axis, float& from, float& to) {
      float* tmp = tmpFloat_.data();
      for (std::size_t i = 0; i < n; ++i) tmp[i] = p_[i].*axis;
      const std::size_t a = n / 100, b = n - 1 - n / 100;
      std::nth_element(tmp, tmp + a, tmp + n);
      from = std::max(from, tmp[a] - cell);
      std::nth_element(tmp, tmp + b, tmp + n);
      to = std::min(to, tmp[b] + cell);
    };
    window(&Vec3::x, lo.x, hi.x);
    window(&Vec3::y, lo.y, hi.y);
    window(&Vec3::z, lo.z, hi.z);
    while (count() > cap) cell *= 1.26f;  // the bulk itself is spread out: coarser cells
  }
  lo_ = lo;
  invCell_ = 1.0f / cell;
  nx_ = static_cast<std::int32_t>(along(hi.x - lo.x));
  ny_ = static_cast<std::int32_t>(along(hi.y - lo.y));
  nz_ = static_cast<std::int32_t>(along(hi.z - lo.z));
  // The cells are laid out with an empty border (a column either side in x, a row either side
  // in z, a layer on top), so the rows the pair search reads next to a cell always exist.
  rowStride_ = nx_ + 2;
  layerStride_ = (nz_ + 2) * rowStride_;
  const std::size_t cells = static_cast<std::size_t>(layerStride_) * static_cast<std::size_t>(ny_ + 1);
  GrowTo(cellStart_, cells + 1);  // grows only for a wider spread than any before
  std::uint32_t* start = cellStart_.data();
  std::fill_n(start, cells + 1, 0u);
  for (std::size_t i = 0; i < n; ++i) {
    Locate(i);
    key_[i] = static_cast<std::uint32_t>(Cell(cx_[i], cy_[i], cz_[i]));
    ++start[key_[i]];
  }
  // Counting sort by cell, layer by layer from the bottom, keeping the current order inside a
  // cell (deterministic): particles of a row of cells end up side by side in memory, and the
  // pairs are solved from the bottom of a heap up, which carries its weight down in one pass.
  std::uint32_t sum = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    sum += start[c];
    start[c] = sum;  // end of cell c for now
  }
  start[cells] = sum;
  for (std::size_t i = n; i-- > 0;) order_[i] = --start[key_[i]];
  Permute(x_, tmpVec_, order_, n);
  Permute(v_, tmpVec_, order_, n);
  Permute(p_, tmpVec_, order_, n);
  Permute(r_, tmpFloat_, order_, n);
  Permute(owner_, tmpU32_, order_, n);
  Permute(slot_, tmpU32_, order_, n);
  Permute(stream_, tmpU8_, order_, n);
  Permute(cx_, tmpI32_, order_, n);
  Permute(cy_, tmpI32_, order_, n);
  Permute(cz_, tmpI32_, order_, n);
}

inline void FluidSolver::Locate(std::size_t i) {
  const Vec3 q = (p_[i] - lo_) * invCell_;
  cx_[i] = static_cast<std::int32_t>(std::clamp(q.x, 0.0f, static_cast<float>(nx_ - 1)));
  cy_[i] = static_cast<std::int32_t>(std::clamp(q.y, 0.0f, static_cast<float>(ny_ - 1)));
  cz_[i] = static_cast<std::int32_t>(std::clamp(q.z, 0.0f, static_cast<float>(nz_ - 1)));
}

void FluidSolver::FindPairs() {
  const std::size_t n = count_;
  const std::uint32_t* start = cellStart_.data();
  const Vec3* p = p_.data();
  const float* r = r_.data();
  const std::uint8_t* stream = stream_.data();
  const std::int32_t* cx = cx_.data();
  const std::int32_t* cy = cy_.data();
  const std::int32_t* cz = cz_.data();
  // Rows of three cells along x that can hold a later particle within reach: the particle's own
  // row (later particles only), then the rows after it in (layer, depth) order. Each pair is
  // found once, and the pairs come out ordered by their lower-indexed particle, bottom up.
  constexpr int kRows[5][2] = {{0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};  // (layer, depth) steps
  std::size_t out = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int32_t x = cx[i], y = cy[i], z = cz[i];
    const std::int32_t x0 = std::max(x - 1, 0), x1 = std::min(x + 1, nx_ - 1);
    const Vec3 pi = p[i];
    const float ri = r[i] + margin_;
    const std::uint8_t si = stream[i];
    for (const auto& row : kRows) {
      const std::int32_t ry = y + row[0], rz = z + row[1];
      if (ry >= ny_ || rz < 0 || rz >= nz_) continue;
      const std::int32_t base = Cell(0, ry, rz);
      std::uint32_t j = (row[0] == 0 && row[1] == 0) ? i + 1 : start[base + x0];
      const std::uint32_t end = start[base + x1 + 1];
      if (j >= end) continue;
      // Room for every candidate, so that the loop below writes without a branch.
      if (pairs_.size() < out + 2 * (end - j)) pairs_.resize(2 * (out + 2 * (end - j)));
      std::uint32_t* dst = pairs_.data();
      for (; j < end; ++j) {
        const Vec3 d = p[j] - pi;
        const float reach = ri + r[j];
        // Two stream particles pass through each other.
        const bool keep = (Vec3::Dot(d, d) < reach * reach) & !(si & stream[j]);
        dst[out] = i;
        dst[out + 1] = j;
        out += keep ? 2 : 0;
      }
    }
  }
  pairCount_ = out / 2;
}

template <bool kMark>
void FluidSolver::SolvePairs() {
  // Raw pointers: the byte-sized touch flags could alias anything, which would make the compiler
  // reload every array's address after each store.
  const std::uint32_t* pr = pairs_.data();
  const std::size_t m = 2 * pairCount_;
  Vec3* p = p_.data();
  const float* r = r_.data();
  std::uint8_t* touch = touch_.data();
  // Without branches: whether a pair overlaps is close to a coin toss in a resting heap.
  for (std::size_t k = 0; k < m; k += 2) {
    const std::uint32_t i = pr[k], j = pr[k + 1];
    const Vec3 pi = p[i], pj = p[j];
    const Vec3 d = pj - pi;
    const float dist = std::sqrt(Vec3::Dot(d, d));
    const float rest = r[i] + r[j];
    // A mask rather than a max, so that no branch is made of it.
    const float overlap = (rest - dist) * static_cast<float>(dist < rest);
    Vec3 dir = d * (1.0f / std::max(dist, 1e-9f));
    dir.y += static_cast<float>(dist <= 1e-9f);  // coincident particles separate vertically, the later one up
    // The upper particle of a pair takes the larger share of the correction (up to kLift of it
    // when straight above), so a heap holds its shape with few passes instead of sinking into
    // itself; side by side, they share it evenly.
    const float up = std::clamp(0.5f + (kLift - 0.5f) * (d.y / rest), 1.0f - kLift, kLift);
    const Vec3 corr = dir * (kStiffness * overlap);
    p[i] = pi - corr * (1.0f - up);
    p[j] = pj + corr * up;
    if constexpr (kMark) {  // the last pass tells which particles touch
      const auto touched = static_cast<std::uint8_t>(overlap > 0 ? kTouchParticle : 0);
      touch[i] |= touched;
      touch[j] |= touched;
    }
  }
}

void FluidSolver::Pack() {
  const std::size_t n = count_;
  float* q = packed_.data();
  for (std::size_t i = 0; i < n; ++i) {
    q[4 * i] = p_[i].x;
    q[4 * i + 1] = p_[i].y;
    q[4 * i + 2] = p_[i].z;
    q[4 * i + 3] = r_[i];
  }
  // The ghost, and three more like it so that four lanes may read past the last particle.
  for (std::size_t i = n; i < n + 4; ++i) {
    q[4 * i] = 0;
    q[4 * i + 1] = kGhostY;
    q[4 * i + 2] = 0;
    q[4 * i + 3] = 0;
  }
}

void FluidSolver::PackColumns() {
  // The same by coordinate, for the neighbour search: the candidates of a row of cells are
  // particles one after the other, so four of them load as one.
  const std::size_t n = count_;
  float* cx = columns_.data();
  float* cy = cx + columnStride_;
  float* cz = cy + columnStride_;
  float* cr = cz + columnStride_;
  for (std::size_t i = 0; i < n; ++i) {
    cx[i] = p_[i].x;
    cy[i] = p_[i].y;
    cz[i] = p_[i].z;
    cr[i] = r_[i];
  }
  for (std::size_t i = n; i < n + 4; ++i) {
    cx[i] = 0;
    cy[i] = kGhostY;
    cz[i] = 0;
    cr[i] = 0;
  }
}

void FluidSolver::Unpack() {
  const std::size_t n = count_;
  const float* q = packed_.data();
  for (std::size_t i = 0; i < n; ++i) p_[i] = {q[4 * i], q[4 * i + 1], q[4 * i + 2]};
}

SILLAGE_CLONES void FluidSolver::FindNeighbours() {
  const std::size_t n = count_;
  const auto ghost = static_cast<std::uint32_t>(n);
  const std::uint32_t* start = cellStart_.data();
  const float* q = packed_.data();
  const float* colX = columns_.data();
  const float* colY = colX + columnStride_;
  const float* colZ = colY + columnStride_;
  const float* colR = colZ + columnStride_;
  const std::uint8_t* stream = stream_.data();
  const std::int32_t* cx = cx_.data();
  const std::int32_t* cy = cy_.data();
  const std::int32_t* cz = cz_.data();
  // The same rows as FindPairs, but each particle's later neighbours are listed together after
  // nbrStart_[i], padded with the ghost to a multiple of four, so that the solve takes four of
  // them at a time from one position of the particle. Candidates are tested four at a time.
  // Each row as the step from a cell to the row's middle cell; the grid's empty border stands
  // in for rows and columns past its edges.
  const std::int32_t rows[5] = {0, rowStride_, layerStride_ - rowStride_, layerStride_, layerStride_ + rowStride_};
  std::uint32_t* first = nbrStart_.data();
  std::size_t out = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    first[i] = static_cast<std::uint32_t>(out);
    const std::int32_t cell = Cell(cx[i], cy[i], cz[i]);
    const F4 px = F4::All(q[4 * i]), py = F4::All(q[4 * i + 1]), pz = F4::All(q[4 * i + 2]);
    const F4 ri = F4::All(q[4 * i + 3] + margin_);
    const std::uint8_t si = stream[i];
    // The five rows' candidates, and room for all of them (and the padding) made once.
    std::uint32_t from[5], to[5], candidates = 0;
    for (int r = 0; r < 5; ++r) {
      const std::int32_t middle = cell + rows[r];
      from[r] = r == 0 ? i + 1 : start[middle - 1];
      to[r] = start[middle + 2];
      candidates += to[r] > from[r] ? to[r] - from[r] : 0;
    }
    if (nbr_.size() < out + candidates + 8) nbr_.resize(2 * (out + candidates + 8));
    std::uint32_t* dst = nbr_.data();
    for (int r = 0; r < 5; ++r) {
      const std::uint32_t end = to[r];
      for (std::uint32_t j = from[r]; j < end; j += 4) {
        const F4 dx = F4::Load(colX + j) - px, dy = F4::Load(colY + j) - py, dz = F4::Load(colZ + j) - pz;
        const F4 reach = ri + F4::Load(colR + j);
        int keep = Positive(reach * reach - (dx * dx + dy * dy + dz * dz));
        // Lanes past the row's end test whatever follows it (or the ghosts) and are dropped.
        if (end - j < 4) keep &= (1 << (end - j)) - 1;
        if (si) {  // two stream particles pass through each other
          std::uint32_t flags;  // the four candidates' stream flags, a byte each (0 or 1)
          std::memcpy(&flags, stream + j, sizeof flags);
          keep &= ~static_cast<int>((flags & 1) | ((flags >> 7) & 2) | ((flags >> 14) & 4) | ((flags >> 21) & 8));
        }
        out += static_cast<std::size_t>(fluid_lanes::StoreKept(dst + out, j, keep));
      }
    }
    // Padded with the ghost to a multiple of four (whatever lies past that is written over).
    dst[out] = dst[out + 1] = dst[out + 2] = ghost;
    out = (out + 3) & ~std::size_t{3};
  }
  first[n] = static_cast<std::uint32_t>(out);
  pairCount_ = out;
}

template <bool kMark>
SILLAGE_CLONES void FluidSolver::SolveNeighbours() {
  const std::uint32_t* first = nbrStart_.data();
  const std::uint32_t* nb = nbr_.data();
  const std::uint32_t* start = cellStart_.data();
  float* q = packed_.data();
  std::uint8_t* touch = touch_.data();
  // Pairs as in SolvePairs, bottom up, with two differences that let the pairs overlap in time
  // instead of each waiting for the square root and division of the one before:
  //  - a particle's corrections against its later neighbours are all measured from where it
  //    stood when its turn came, four neighbours at a time, and summed, then applied at once
  //    (each neighbour still moves as soon as its pair is solved);
  //  - each layer of cells is taken as two halves (nearer and further in z) in turn, a particle
  //    of one then a particle of the other, so that consecutive particles are rarely neighbours.
  auto solve = [&](std::uint32_t i) {
    const std::uint32_t b = first[i], e = first[i + 1];
    if (b == e) return;
    float* qi = q + 4 * i;
    const F4 px = F4::All(qi[0]), py = F4::All(qi[1]), pz = F4::All(qi[2]), pr = F4::All(qi[3]);
    const F4 zero = F4::All(0), one = F4::All(1), tiny = F4::All(1e-9f), half = F4::All(0.5f);
    const F4 lift = F4::All(kLift - 0.5f), stiffness = F4::All(kStiffness), slack = F4::All(1.0001f);
    F4 sx = zero, sy = zero, sz = zero;
    int mark = 0;
    for (std::uint32_t k = b; k < e; k += 4) {
      float* q0 = q + 4 * nb[k];
      float* q1 = q + 4 * nb[k + 1];
      float* q2 = q + 4 * nb[k + 2];
      float* q3 = q + 4 * nb[k + 3];
      F4 x = F4::Load(q0), y = F4::Load(q1), z = F4::Load(q2), w = F4::Load(q3);
      Transpose(x, y, z, w);  // x, y, z and the radius of the four neighbours
      const F4 dx = x - px, dy = y - py, dz = z - pz;
      const F4 d2 = dx * dx + dy * dy + dz * dz;
      const F4 rest = pr + w;
      // Four neighbours none of which overlaps (kept only by the search's margin, or ghosts)
      // would move nothing: passed over before the square root and division. The test allows
      // for rounding, so it never passes over a group that overlaps.
      if (!Positive(rest * rest * slack - d2)) continue;
      const F4 dist = Sqrt(d2);
      const F4 overlap = (rest - dist) * Less(dist, rest);
      // Masks rather than min, max or clamp: which way they go is a coin toss in a heap. The
      // tiny bias keeps coincident particles finite; those separate vertically, the later up.
      const F4 inv = one / (dist + tiny);
      const F4 coincident = LessEqual(dist, tiny);
      // The upper particle takes the larger share (up to kLift straight above, half side by
      // side), from the direction itself: d.y / dist lies in [-1, 1], so no clamp is needed.
      const F4 up = half + lift * (dy * inv + coincident);
      const F4 push = stiffness * overlap;
      const F4 c = push * inv;
      const F4 cx = dx * c, cy = dy * c + push * coincident, cz = dz * c;
      const F4 down = one - up;
      sx = sx - cx * down;
      sy = sy - cy * down;
      sz = sz - cz * down;
      x = x + cx * up;
      y = y + cy * up;
      z = z + cz * up;
      Transpose(x, y, z, w);
      x.Store(q0);
      y.Store(q1);
      z.Store(q2);
      w.Store(q3);
      if constexpr (kMark) {  // the last pass tells which particles touch
        const int bits = Positive(overlap);
        mark |= bits;
        touch[nb[k]] |= static_cast<std::uint8_t>(bits & 1);
        touch[nb[k + 1]] |= static_cast<std::uint8_t>((bits >> 1) & 1);
        touch[nb[k + 2]] |= static_cast<std::uint8_t>((bits >> 2) & 1);
        touch[nb[k + 3]] |= static_cast<std::uint8_t>((bits >> 3) & 1);
      }
    }
    // One store of the whole particle: a later neighbour loads it whole, which a store of each
    // coordinate would hold up.
    F4::Of(qi[0] + Sum(sx), qi[1] + Sum(sy), qi[2] + Sum(sz), qi[3]).Store(qi);
    if constexpr (kMark) touch[i] |= static_cast<std::uint8_t>(mark != 0 ? kTouchParticle : 0);
  };
  for (std::int32_t y = 0; y < ny_; ++y) {
    std::uint32_t a = start[Cell(-1, y, -1)], b = start[Cell(-1, y, nz_ / 2)];
    const std::uint32_t aEnd = b, bEnd = start[Cell(-1, y + 1, -1)];
    for (; a < aEnd && b < bEnd; ++a, ++b) {
      solve(a);
      solve(b);
    }
    for (; a < aEnd; ++a) solve(a);
    for (; b < bEnd; ++b) solve(b);
  }
}

void FluidSolver::NearColliders(float grow) {
  const std::size_t n = count_;
  // Only the colliders whose bounds reach the particles' bounds can touch any of them.
  Vec3 lo = p_[0], hi = p_[0];
  for (std::size_t i = 1; i < n; ++i) {
    const Vec3& q = p_[i];
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
  near_.clear();
  for (std::uint32_t k = 0; k < steps_.size(); ++k) {
    const ColliderStep& c = steps_[k];
    if (c.reach >= 0) {
      const Vec3 at = c.to.position;
      const Vec3 out{std::max({lo.x - at.x, 0.0f, at.x - hi.x}), std::max({lo.y - at.y, 0.0f, at.y - hi.y}),
                     std::max({lo.z - at.z, 0.0f, at.z - hi.z})};
      const float reach = c.reach + rmax_ + grow;
      if (Vec3::Dot(out, out) > reach * reach) continue;
    }
    near_.push_back(k);
  }
}

SILLAGE_CLONES void FluidSolver::CheckColliders() {
  // Once a substep: which colliders each particle could touch while it stays within kBand of
  // where it is now. A shape that does not reach a particle grown by kBand (taking the start of
  // the step into account, as thin walls do) cannot reach it anywhere within kBand of here, so
  // the passes skip it for as long as the particle stays that close; most of a cup's liquid is
  // nowhere near its wall or base. Shape by shape: a cup takes four particles at once.
  const std::size_t n = count_;
  culled_ = steps_.size() <= 32;
  if (!culled_) return;
  NearColliders(band_);
  std::fill_n(maybe_.begin(), n, 0u);
  for (const std::uint32_t k : near_) {
    std::size_t i = 0;
    if (steps_[k].plane) {
      // FluidColliderPlane::Project's test (below its surface, by its local height), four at a time.
      const FluidFrame& f = steps_[k].toFrame;
      const F4 ox = F4::All(f.position.x), oy = F4::All(f.position.y), oz = F4::All(f.position.z);
      const F4 ux = F4::All(f.row[0].y), uy = F4::All(f.row[1].y), uz = F4::All(f.row[2].y), band = F4::All(band_);
      for (; i + 4 <= n; i += 4) {
        const Vec3 *a = &p_[i], *b = &p_[i + 1], *c = &p_[i + 2], *d = &p_[i + 3];
        const F4 y = ux * (F4::Of(a->x, b->x, c->x, d->x) - ox) + uy * (F4::Of(a->y, b->y, c->y, d->y) - oy) +
                     uz * (F4::Of(a->z, b->z, c->z, d->z) - oz);
        const int below = (~Ge(y, F4::Load(&r_[i]) + band)).Bits();
        for (int l = 0; l < 4; ++l) maybe_[i + l] |= static_cast<std::uint32_t>((below >> l) & 1) << k;
      }
    } else if (steps_[k].cup) {
      for (; i + 4 <= n; i += 4) {
        const std::uint32_t batch[4] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1),
                                        static_cast<std::uint32_t>(i + 2), static_cast<std::uint32_t>(i + 3)};
        F4 q[3], nl[3];
        const int hits = CupLanes(k, batch, 4, band_, q, nl, false);
        for (int l = 0; l < 4; ++l)
          if (hits < 0 ? Check(i + l, k) : (hits >> l) & 1) maybe_[i + l] |= 1u << k;
      }
    }
    for (; i < n; ++i)
      if (Check(i, k)) maybe_[i] |= 1u << k;
  }
  std::copy_n(p_.begin(), n, checked_.begin());
}

bool FluidSolver::Check(std::size_t i, std::uint32_t k) {
  const ColliderStep& c = steps_[k];
  const float r = r_[i] + band_;
  const Vec3 at = p_[i];
  if (c.reach >= 0) {
    Vec3 d = at - c.to.position;
    float reach = c.reach + r;
    if (Vec3::Dot(d, d) > reach * reach) return false;
  }
  const float travel = (at - x_[i]).Length() + band_ + c.sweep + c.turn * r;
  const FluidStart from(c.fromFrame, x_[i], travel, startSlot_[i], k);
  Vec3 q = c.toFrame.ToLocal(at);
  Vec3 nl;
  return c.collider->Project(from, q, r, nl);
}

void FluidSolver::SolveColliders(bool onlyResting) {
  if (steps_.empty()) return;
  if (referencePath) {
    SolveCollidersReference(onlyResting);
    return;
  }
  const std::size_t n = count_;
  if (!culled_) {
    NearColliders(0);
    if (near_.empty()) return;
  }
  // Particles that may touch one cup and nothing else (most of a bottle's liquid) go through it
  // four at a time; the order particles are taken in changes nothing, each is on its own here.
  std::uint32_t batch[4];
  int batched = 0;
  std::uint32_t batchShape = 0;
  const std::uint8_t* touch = touch_.data();
  for (std::size_t i = 0; i < n; ++i) {
    if (onlyResting && !(touch[i] & kAsleep)) continue;
    const std::uint32_t maybe = culled_ ? maybe_[i] : ~0u;
    const bool close = Within(i, p_[i]);
    if (close && maybe == 0) continue;
    if (close && (maybe & (maybe - 1)) == 0) {  // one shape (maybe is not 0 here)
      const auto k = static_cast<std::uint32_t>(std::countr_zero(maybe));
      if (steps_[k].cup) {
        if (batched > 0 && k != batchShape) {
          CollideCup(batchShape, batch, batched);
          batched = 0;
        }
        batchShape = k;
        batch[batched++] = static_cast<std::uint32_t>(i);
        if (batched == 4) {
          CollideCup(batchShape, batch, batched);
          batched = 0;
        }
        continue;
      }
    }
    Collide(i, 0);
  }
  if (batched > 0) CollideCup(batchShape, batch, batched);
}

bool FluidSolver::Within(std::size_t i, Vec3 p) const {
  const Vec3 d = p - checked_[i];
  return culled_ && Vec3::Dot(d, d) < band_ * band_;
}

SILLAGE_CLONES void FluidSolver::Collide(std::size_t i, std::uint32_t first) {
  const float r = r_[i];
  const Vec3 start = x_[i];
  Vec3 p = p_[i];
  // The shapes this particle may touch while it stays within the band of where it was checked;
  // worked out again whenever a contact moves it. With the cull in use, a particle that left its
  // band tries every shape, each behind the reach test below (which turns away whatever a bounds
  // test of all the particles would); without it, the shapes that reach the particles' bounds.
  const std::uint32_t maybe = culled_ ? maybe_[i] : ~0u;
  bool close = Within(i, p);
  float travelled = (p - start).Length();
  auto project = [&](std::uint32_t k) __attribute__((always_inline)) {
    const ColliderStep& c = steps_[k];
    if (c.reach >= 0) {
      Vec3 d = p - c.to.position;
      float reach = c.reach + r;
      if (Vec3::Dot(d, d) > reach * reach) return;
    }
    const float travel = travelled + c.sweep + c.turn * r;
    const FluidStart from(c.fromFrame, start, travel, startSlot_[i], k);
    Vec3 q = c.toFrame.ToLocal(p);
    Vec3 nl;
    if (!c.collider->Project(from, q, r, nl)) return;
    Contact(i, k, p, q, nl);
    p = p_[i];
    close = Within(i, p);
    travelled = (p - start).Length();
  };
  if (culled_) {
    // In the shapes' order; while close, straight to the next shape it may touch.
    const auto shapes = static_cast<std::uint32_t>(steps_.size());
    for (std::uint32_t k = first; k < shapes; ++k) {
      if (close) {
        const std::uint32_t next = k < 32 ? maybe >> k : 0;
        if (next == 0) break;
        k += static_cast<std::uint32_t>(std::countr_zero(next));
      }
      project(k);
    }
  } else {
    for (const std::uint32_t k : near_) project(k);
  }
}

void FluidSolver::Contact(std::size_t i, std::uint32_t k, Vec3 p, Vec3 q, Vec3 nl) {
  const ColliderStep& c = steps_[k];
  const Vec3 at = c.toFrame.ToWorld(q);
  const Vec3 nw = c.toFrame.Rotate(nl);
  const Vec3 delta = at - p;
  push_[i] += std::max(0.0f, Vec3::Dot(delta, nw));
  moved_[i] += delta;
  p_[i] = at;
  n_[i] = nw;
  mu_[i] = c.friction;
  contact_[i] = k;
  touch_[i] |= kTouchCollider;
}

SILLAGE_CLONES int FluidSolver::CupLanes(std::uint32_t k, const std::uint32_t* batch, int count, float grow, F4 (&q)[3],
                          F4 (&nl)[3], bool move) const {
  // The steps Collide and CheckColliders take for one particle and a cup, four particles at
  // once: the same expressions, so the same results. Particles grown by `grow`.
  const ColliderStep& c = steps_[k];
  // Lanes past `count` only fill the vector.
  const std::uint32_t i0 = batch[0], i1 = batch[count > 1 ? 1 : 0], i2 = batch[count > 2 ? 2 : 0],
                      i3 = batch[count > 3 ? 3 : 0];
  const Vec3 *p0 = &p_[i0], *p1 = &p_[i1], *p2 = &p_[i2], *p3 = &p_[i3];
  const Vec3 *x0 = &x_[i0], *x1 = &x_[i1], *x2 = &x_[i2], *x3 = &x_[i3];
  const F4 px = F4::Of(p0->x, p1->x, p2->x, p3->x), py = F4::Of(p0->y, p1->y, p2->y, p3->y),
           pz = F4::Of(p0->z, p1->z, p2->z, p3->z);
  const F4 sx = F4::Of(x0->x, x1->x, x2->x, x3->x), sy = F4::Of(x0->y, x1->y, x2->y, x3->y),
           sz = F4::Of(x0->z, x1->z, x2->z, x3->z);
  const F4 r = F4::Of(r_[i0], r_[i1], r_[i2], r_[i3]) + F4::All(grow);
  const auto all = [](float v) { return F4::All(v); };
  // Within reach of the cup's bounds.
  const F4 dx = px - all(c.to.position.x), dy = py - all(c.to.position.y), dz = pz - all(c.to.position.z);
  const F4 reach = all(c.reach) + r;
  const int active = ~Gt(dx * dx + dy * dy + dz * dz, reach * reach).Bits() & ((1 << count) - 1);
  if (active == 0) return 0;
  const F4 tx = px - sx, ty = py - sy, tz = pz - sz;
  const F4 travel = Sqrt(tx * tx + ty * ty + tz * tz) + all(grow) + all(c.sweep) + all(c.turn) * r;
  auto local = [&](const FluidFrame& f, F4 x, F4 y, F4 z, F4 (&out)[3]) {
    const F4 ddx = x - all(f.position.x), ddy = y - all(f.position.y), ddz = z - all(f.position.z);
    out[0] = all(f.row[0].x) * ddx + all(f.row[1].x) * ddy + all(f.row[2].x) * ddz;
    out[1] = all(f.row[0].y) * ddx + all(f.row[1].y) * ddy + all(f.row[2].y) * ddz;
    out[2] = all(f.row[0].z) * ddx + all(f.row[1].z) * ddy + all(f.row[2].z) * ddz;
  };
  F4 f[3];
  local(c.toFrame, px, py, pz, q);
  local(c.fromFrame, sx, sy, sz, f);
  // Lanes out of reach stand far above the cup, where nothing is looked at.
  q[1] = Select(fluid_lanes::B4::FromBits(active), q[1], all(1e30f));
  const F4 s0 = Sqrt(f[0] * f[0] + f[2] * f[2]);
  if (!move) return c.cup->Touches4(q, s0, f[1], r, travel);
  nl[0] = nl[1] = nl[2] = all(0);
  return c.cup->Project4(q, s0, f[1], r, travel, nl);
}

SILLAGE_CLONES void FluidSolver::CollideCup(std::uint32_t k, const std::uint32_t* batch, int count) {
  F4 q[3], nl[3];
  const int hits = CupLanes(k, batch, count, 0, q, nl, true);
  if (hits < 0) {  // some lane needs the general path
    for (int l = 0; l < count; ++l) Collide(batch[l], 0);
    return;
  }
  if (hits == 0) return;
  // Contact's arithmetic for the four lanes.
  const ColliderStep& c = steps_[k];
  const FluidFrame& t = c.toFrame;
  const auto all = [](float v) { return F4::All(v); };
  auto rotate = [&](const F4 (&l)[3], F4 (&out)[3]) {
    for (int m = 0; m < 3; ++m) out[m] = all(t.row[m].x) * l[0] + all(t.row[m].y) * l[1] + all(t.row[m].z) * l[2];
  };
  F4 at[3], nw[3];
  rotate(q, at);
  rotate(nl, nw);
  at[0] = all(t.position.x) + at[0];
  at[1] = all(t.position.y) + at[1];
  at[2] = all(t.position.z) + at[2];
  const Vec3 *p0 = &p_[batch[0]], *p1 = &p_[batch[count > 1 ? 1 : 0]], *p2 = &p_[batch[count > 2 ? 2 : 0]],
             *p3 = &p_[batch[count > 3 ? 3 : 0]];
  const F4 dx = at[0] - F4::Of(p0->x, p1->x, p2->x, p3->x), dy = at[1] - F4::Of(p0->y, p1->y, p2->y, p3->y),
           dz = at[2] - F4::Of(p0->z, p1->z, p2->z, p3->z);
  float out[10][4];
  const F4 columns[10] = {dx, dy, dz, at[0], at[1], at[2], nw[0], nw[1], nw[2], dx * nw[0] + dy * nw[1] + dz * nw[2]};
  for (int m = 0; m < 10; ++m) columns[m].Store(out[m]);
  for (int l = 0; l < count; ++l) {
    if (!((hits >> l) & 1)) continue;
    const std::uint32_t i = batch[l];
    push_[i] += std::max(0.0f, out[9][l]);
    moved_[i] += Vec3{out[0][l], out[1][l], out[2][l]};
    p_[i] = {out[3][l], out[4][l], out[5][l]};
    n_[i] = {out[6][l], out[7][l], out[8][l]};
    mu_[i] = c.friction;
    contact_[i] = k;
    touch_[i] |= kTouchCollider;
    // Pushed out of its band: the shapes after this one, as Collide would go on to.
    if (!Within(i, p_[i])) Collide(i, k + 1);
  }
}

// Every collider against every particle, through quaternion poses at each contact.
void FluidSolver::SolveCollidersReference(bool onlyResting) {
  const std::size_t n = count_;
  const float invH = 1.0f / h_;
  for (std::size_t i = 0; i < n; ++i) {
    if (onlyResting && !(touch_[i] & kAsleep)) continue;
    const float r = r_[i];
    for (const ColliderStep& c : steps_) {
      if (c.reach >= 0) {
        Vec3 d = p_[i] - c.to.position;
        float reach = c.reach + r;
        if (Vec3::Dot(d, d) > reach * reach) continue;
      }
      const float travel = (p_[i] - x_[i]).Length() + c.sweep + c.turn * r;
      const FluidStart from(c.from, x_[i], travel);
      Vec3 q = c.to.ToLocal(p_[i]);
      Vec3 nl;
      if (!c.collider->ProjectAsFirstWritten(from, q, r, nl)) continue;
      const Vec3 at = c.to.ToWorld(q);
      const Vec3 nw = c.to.rotation * nl;
      const Vec3 delta = at - p_[i];
      push_[i] += std::max(0.0f, Vec3::Dot(delta, nw));
      moved_[i] += delta;
      p_[i] = at;
      n_[i] = nw;
      mu_[i] = c.friction;
      // How the collider's surface under the particle moved over the substep.
      vc_[i] = (c.to.ToWorld(from.Local()) - x_[i]) * invH;
      touch_[i] |= kTouchCollider;
    }
  }
}

// ---------------------------------------------------------------- sleeping

namespace {

// Squared distance from a point to a box.
float Distance2(Vec3 at, Vec3 lo, Vec3 hi) {
  const Vec3 out{std::max({lo.x - at.x, 0.0f, at.x - hi.x}), std::max({lo.y - at.y, 0.0f, at.y - hi.y}),
                 std::max({lo.z - at.z, 0.0f, at.z - hi.z})};
  return Vec3::Dot(out, out);
}

bool Overlap(Vec3 alo, Vec3 ahi, Vec3 blo, Vec3 bhi) {
  return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z &&
         blo.z <= ahi.z;
}

}  // namespace

bool FluidSolver::Near(const FluidCollider& c, Vec3 lo, Vec3 hi, float r) const {
  if (!c.usable_) return false;  // no shape this step: it touches nothing
  const float contact = 2 * r * (1 + kPairMargin);
  const float reach = c.Reach();
  if (reach >= 0) {  // anywhere between its two poses
    const Vec3 mid = (c.last_.position + c.now_.position) * 0.5f;
    const float within = reach + 0.5f * (c.now_.position - c.last_.position).Length() + contact;
    return !(Distance2(mid, lo, hi) > within * within);
  }
  if (typeid(c) != typeid(FluidColliderPlane)) return true;  // unbounded: it may reach anything
  // A plane: the height of the box's lowest corner over it, at either pose.
  const Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  for (const FluidPose* pose : {&c.last_, &c.now_}) {
    const Vec3 up = pose->rotation * Vec3{0, 1, 0};
    const float low = Vec3::Dot(up, centre - pose->position) -
                      (std::fabs(up.x) * half.x + std::fabs(up.y) * half.y + std::fabs(up.z) * half.z);
    if (!(low > contact)) return true;
  }
  return false;
}

const FluidCollider* FluidSolver::OnlyColliderNear(Vec3 lo, Vec3 hi, float r) const {
  const FluidCollider* only = nullptr;
  for (const auto& ref : colliders_) {
    const FluidCollider& c = *ref.get();
    if (!Near(c, lo, hi, r)) continue;
    if (only) return nullptr;
    only = &c;
  }
  if (!only || !(only->Reach() >= 0) || only->resized_) return nullptr;
  return only;
}

Vec3 FluidSolver::Felt(const FluidCollider& c) const {
  const Vec3 acceleration = (c.velocity_ - c.lastVelocity_) / frame_;
  return c.now_.rotation.Conjugate() * (gravity - acceleration);
}

bool FluidSolver::Gentle(const FluidCollider& c, Vec3 felt, Vec3 lo, Vec3 hi) const {
  // What turning adds at the liquid's far side: the pull of the spin and of its change.
  const Vec3 centre = (lo + hi) * 0.5f;
  const float far = (centre - c.now_.position).Length() + ((hi - lo) * 0.5f).Length();
  const float turning = (Vec3::Dot(c.spin_, c.spin_) + ((c.spin_ - c.lastSpin_) / frame_).Length()) * far;
  return (Felt(c) - felt).Length() + turning <= kCarryGrip * gravity.Length();
}

void FluidSolver::Wake(float frame) {
  const Conditions now{colliderEpoch_, gravity, iterations};
  auto substeps = [](float f) {
    return std::clamp(static_cast<int>(std::ceil(f / kMaxSubstep - 1e-4f)), 1, kMaxSubsteps);
  };
  const bool same = !referencePath && now == slept_;
  slept_ = now;
  bool anyAsleep = false;
  for (auto& ref : emitters_) {
    FluidEmitter& e = *ref.get();
    FluidEmitter::Sleep& s = e.sleep_;
    if (!s.asleep) continue;
    const float r = std::isfinite(e.particleRadius) ? e.particleRadius : -1.0f;
    const bool similar =
        frame <= 1.25f * s.frame && frame >= 0.8f * s.frame && substeps(frame) == substeps(s.frame);
    s.asleep = same && similar && e.emitted_ == s.emitted && e.positions_.size() == s.count && r == s.radius;
    const float radius = std::clamp(s.radius, FluidEmitter::kMinRadius, FluidEmitter::kMaxRadius);
    if (s.asleep && s.carrier) {
      // Riding in its carrier: it stays asleep while the carrier glides (it did not come to any
      // harm from the carrier's pulls and turns) and nothing else comes near where it is carried.
      const FluidCollider& c = *s.carrier;  // still registered: the collider epoch is the same
      const FluidPose& from = c.last_;
      const FluidPose& to = c.now_;
      Vec3 lo = s.lo, hi = s.hi;
      for (int corner = 0; corner < 8; ++corner)
        Include(lo, hi,
                to.ToWorld(from.ToLocal(
                    {corner & 1 ? s.hi.x : s.lo.x, corner & 2 ? s.hi.y : s.lo.y, corner & 4 ? s.hi.z : s.lo.z})));
      s.asleep = carrying && Gentle(c, s.felt, lo, hi) && OnlyColliderNear(lo, hi, radius) == &c;
    }
    // A collider that moved near the particles (anywhere between its two poses) wakes them.
    for (std::size_t k = 0; s.asleep && !s.carrier && k < colliders_.size(); ++k) {
      const FluidCollider& c = *colliders_[k].get();
      if (!c.changed_) continue;
      const float reach = c.usable_ ? c.Reach() : -1.0f;
      if (!(reach >= 0)) {
        s.asleep = false;  // unbounded, or no longer a usable shape
        break;
      }
      const Vec3 mid = (c.last_.position + c.now_.position) * 0.5f;
      const float within = reach + 0.5f * (c.now_.position - c.last_.position).Length() +
                           2 * radius * (1 + kPairMargin);
      if (!(Distance2(mid, s.lo, s.hi) > within * within)) s.asleep = false;
    }
    if (!s.asleep) s.carrier = nullptr;
    anyAsleep = anyAsleep || s.asleep;
  }
  if (!anyAsleep) return;
  // Awake liquid within a frame's reach of a sleeper wakes it; that one may wake the next.
  const float travel = 2 * kMaxSpeed * frame;
  for (bool woke = true; woke;) {
    woke = false;
    for (auto& a : emitters_) {
      if (a->sleep_.asleep || a->positions_.empty()) continue;
      Vec3 lo, hi;
      Bounds(a->positions_, lo, hi);
      const float ra = StepRadius(*a);
      for (auto& b : emitters_) {
        FluidEmitter::Sleep& s = b->sleep_;
        if (!s.asleep) continue;
        const float m =
            travel + (ra + std::clamp(s.radius, FluidEmitter::kMinRadius, FluidEmitter::kMaxRadius)) *
                         (1 + kPairMargin);
        const Vec3 grow{m, m, m};
        if (!Finite(lo) || !Finite(hi) || Overlap(lo - grow, hi + grow, s.lo, s.hi)) {
          s.asleep = false;
          s.carrier = nullptr;
          woke = true;
        }
      }
    }
  }
  // What stays asleep in a carrier moves with it, at its speed.
  for (auto& ref : emitters_) {
    FluidEmitter& e = *ref.get();
    FluidEmitter::Sleep& s = e.sleep_;
    if (!s.asleep || !s.carrier) continue;
    const FluidPose& from = s.carrier->last_;
    const FluidPose& to = s.carrier->now_;
    const bool moved = !(from.position == to.position) || !(from.rotation == to.rotation);
    // p = to.ToWorld(from.ToLocal(was)) = to.position + R_to R_from^T (was - from.position)
    const FluidFrame turn = FluidFrame::Of({{}, to.rotation * from.rotation.Conjugate()});
    for (std::size_t k = 0; k < e.positions_.size(); ++k) {
      const Vec3 was = e.positions_[k];
      const Vec3 p = moved ? to.position + turn.Rotate(was - from.position) : was;
      e.positions_[k] = p;
      e.velocities_[k] = (p - was) / frame;
    }
    if (moved) Bounds(e.positions_, s.lo, s.hi);
  }
}

void FluidSolver::Sleep() {
  if (referencePath) return;
  for (std::uint32_t k = 0; k < active_.size(); ++k) {
    FluidEmitter& e = *active_[k];
    if (e.positions_.empty()) continue;
    const std::size_t count = (k + 1 < active_.size() ? first_[k + 1] : count_) - first_[k];
    if (!settled_[k] && (!carrying || e.positions_.size() != count)) continue;
    Vec3 lo, hi;
    Bounds(e.positions_, lo, hi);
    const FluidCollider* carrier = nullptr;
    if (!settled_[k]) {
      // Resting in the one collider near it while that glides: every particle moved less than a
      // tenth of its radius in the collider's frame over the frame (none was lost, so the slots
      // still match the frame's start), and the collider's pull is gentle.
      const float r = StepRadius(e);
      const FluidCollider* c = OnlyColliderNear(lo, hi, r);
      if (!c || !c->changed_ || !Gentle(*c, c->now_.rotation.Conjugate() * gravity, lo, hi)) continue;
      // In the collider's frame: d = R_now^T (x - p_now) - R_last^T (start - p_last), as long as
      // (x - p_now) - R_now R_last^T (start - p_last), one matrix product a particle.
      const FluidFrame turn = FluidFrame::Of({{}, c->now_.rotation * c->last_.rotation.Conjugate()});
      const float still2 = kCarryRest * r * kCarryRest * r;
      bool resting = true;
      const Vec3* start = start_.data() + first_[k];
      for (std::size_t i = 0; resting && i < count; ++i) {
        const Vec3 d = (e.positions_[i] - c->now_.position) - turn.Rotate(start[i] - c->last_.position);
        resting = Vec3::Dot(d, d) <= still2;
      }
      if (!resting) continue;
      carrier = c;
    }
    FluidEmitter::Sleep& s = e.sleep_;
    s.asleep = true;
    s.emitted = e.emitted_;
    s.count = e.positions_.size();
    s.radius = std::isfinite(e.particleRadius) ? e.particleRadius : -1.0f;
    s.frame = frame_;
    s.lo = lo;
    s.hi = hi;
    s.carrier = carrier;
    s.felt = carrier ? Felt(*carrier) : Vec3{};
  }
}

SILLAGE_CLONES void FluidSolver::UpdateVelocities(float h) {
  const std::size_t n = count_;
  const float invH = 1.0f / h;
  const float maxShove = kMaxPushSpeed * h;
  for (std::size_t i = 0; i < n; ++i) {
    Vec3 v = (p_[i] - x_[i]) * invH;
    // Overlaps are undone in full, but the speed that gives is capped: a particle plunging into
    // a heap sinks in softly instead of splashing its neighbours away. What the other particles
    // did to it is what is left of its correction once the colliders' share is taken out.
    if (!(touch_[i] & kAsleep)) {
      const Vec3 shove = p_[i] - (x_[i] + v_[i] * h) - moved_[i];
      const float shove2 = Vec3::Dot(shove, shove);
      if (shove2 > maxShove * maxShove) v -= shove * ((1.0f - maxShove / std::sqrt(shove2)) * invH);
    }
    if (touch_[i] & kTouchCollider) {
      // Coulomb friction: the normal push bounds how much sliding the surface takes away.
      Vec3 nrm = n_[i];
      Vec3 rel = v - vc_[i];
      float vn = Vec3::Dot(rel, nrm);
      Vec3 vt = rel - nrm * vn;
      float lt = vt.Length();
      float grip = mu_[i] * push_[i] * invH;
      vt = lt <= grip ? Vec3{} : vt * (1.0f - grip / lt);
      v = vc_[i] + nrm * std::max(0.0f, vn) + vt;
    }
    v_[i] = v;
  }
  // Viscosity: touching particles share some of their relative velocity (a mask, not a branch).
  const Vec3* p = p_.data();
  const float* r = r_.data();
  Vec3* v = v_.data();
  if (referencePath) {
    const std::uint32_t* pr = pairs_.data();
    const std::size_t m = 2 * pairCount_;
    for (std::size_t k = 0; k < m; k += 2) {
      const std::uint32_t i = pr[k], j = pr[k + 1];
      const Vec3 d = p[j] - p[i];
      const float reach = r[i] + r[j] + margin_;
      const float share = (0.5f * kViscosity) * static_cast<float>(Vec3::Dot(d, d) < reach * reach);
      const Vec3 dv = (v[j] - v[i]) * share;
      v[i] += dv;
      v[j] -= dv;
    }
  } else {
    // The same four pairs at a time, a particle's share from its later neighbours summed as in
    // SolveNeighbours.
    Pack();
    float* q = packed_.data();
    float* w = packedVelocity_.data();
    for (std::size_t i = 0; i < n; ++i) {
      w[4 * i] = v_[i].x;
      w[4 * i + 1] = v_[i].y;
      w[4 * i + 2] = v_[i].z;
      w[4 * i + 3] = 0;
    }
    for (std::size_t i = n; i < n + 4; ++i) std::fill_n(w + 4 * i, 4, 0.0f);  // the ghosts stand still
    const std::uint32_t* first = nbrStart_.data();
    const std::uint32_t* nb = nbr_.data();
    const F4 share = F4::All(0.5f * kViscosity), zero = F4::All(0);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t b = first[i], e = first[i + 1];
      if (b == e) continue;
      float* wi = w + 4 * i;
      const F4 px = F4::All(q[4 * i]), py = F4::All(q[4 * i + 1]), pz = F4::All(q[4 * i + 2]);
      const F4 ri = F4::All(q[4 * i + 3] + margin_);
      const F4 vx0 = F4::All(wi[0]), vy0 = F4::All(wi[1]), vz0 = F4::All(wi[2]);
      F4 sx = zero, sy = zero, sz = zero;
      for (std::uint32_t k = b; k < e; k += 4) {
        const std::uint32_t j0 = nb[k], j1 = nb[k + 1], j2 = nb[k + 2], j3 = nb[k + 3];
        F4 x = F4::Load(q + 4 * j0), y = F4::Load(q + 4 * j1), z = F4::Load(q + 4 * j2), rj = F4::Load(q + 4 * j3);
        Transpose(x, y, z, rj);
        F4 vx = F4::Load(w + 4 * j0), vy = F4::Load(w + 4 * j1), vz = F4::Load(w + 4 * j2), vw = F4::Load(w + 4 * j3);
        Transpose(vx, vy, vz, vw);
        const F4 dx = x - px, dy = y - py, dz = z - pz;
        const F4 reach = ri + rj;
        const F4 s = share * Less(dx * dx + dy * dy + dz * dz, reach * reach);
        const F4 dvx = (vx - vx0) * s, dvy = (vy - vy0) * s, dvz = (vz - vz0) * s;
        sx = sx + dvx;
        sy = sy + dvy;
        sz = sz + dvz;
        vx = vx - dvx;
        vy = vy - dvy;
        vz = vz - dvz;
        Transpose(vx, vy, vz, vw);
        vx.Store(w + 4 * j0);
        vy.Store(w + 4 * j1);
        vz.Store(w + 4 * j2);
        vw.Store(w + 4 * j3);
      }
      F4::Of(wi[0] + Sum(sx), wi[1] + Sum(sy), wi[2] + Sum(sz), wi[3]).Store(wi);
    }
    for (std::size_t i = 0; i < n; ++i) v_[i] = {w[4 * i], w[4 * i + 1], w[4 * i + 2]};
  }
  for (std::size_t i = 0; i < n; ++i) {
    float s2 = Vec3::Dot(v_[i], v_[i]);
    if (s2 > kMaxSpeed * kMaxSpeed) v_[i] *= kMaxSpeed / std::sqrt(s2);
    x_[i] = p_[i];
  }
}

}  // namespace engine
