/*
 * Releases liquid particles from a spout while it points below the horizontal, until a fixed
 * capacity is used up. Awake cleans the fields and then records the spout's pose on pourFrom, and
 * enabling or disabling adds the emitter to or removes it from the world's FluidSolver. EmitFrame
 * turns accumulated tipped time into a target count and appends the difference, while EmitAt adds
 * single particles against the same count. Position, velocity and stream flag sit in three
 * parallel arrays, so every append or removal must touch all three.
 */
#include "engine/fluid/FluidEmitter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fluid/FluidSolver.h"

namespace engine {

namespace {

std::string Describe(const Component& c) { return "FluidEmitter on '" + c.name() + "'"; }

// Golden-angle spiral over the unit disc: spreads successive particles evenly across the mouth
// without any randomness.
Vec2 NozzleOffset(int k) {
  constexpr float kGoldenAngle = 2.39996323f;
  constexpr double kGoldenFraction = 0.6180339887498949;
  // The fraction is taken in double so that it keeps its precision at large k. It stays below 1,
  // so the offset stays inside the unit disc: k = 0 gives the centre, k = 1 gives f = 0.618 and
  // radius 0.786.
  double f = std::fmod(static_cast<double>(k) * kGoldenFraction, 1.0);
  float radius = std::sqrt(static_cast<float>(f));
  float angle = kGoldenAngle * static_cast<float>(k % 100000);
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace

void FluidEmitter::SpoutPose(Vec3& position, Quat& rotation) const {
  const Transform& own = transform();
  if (!pourFrom) {
    position = own.position();
    rotation = own.rotation();
    return;
  }
  // Undoes the inverse transforms taken in Awake, so at creation this gives the emitter's own pose
  // and afterwards follows pourFrom.
  position = pourFrom->TransformPoint(spoutOffset_);
  rotation = pourFrom->rotation() * spoutTurn_;
}

Vec3 FluidEmitter::spoutPosition() const {
  Vec3 p;
  Quat q;
  SpoutPose(p, q);
  return p;
}

Vec3 FluidEmitter::spoutDirection() const {
  Vec3 p;
  Quat q;
  SpoutPose(p, q);
  return (q * Vec3::Up()).Normalized();
}

// For a unit direction, y is the sine of its angle to the horizontal, so the threshold is about
// 0.006 degrees below level. A NaN direction compares false and counts as not tipped.
bool FluidEmitter::isTipped() const { return spoutDirection().y < -kTipEpsilon; }

// Capacity is a public field and may be lowered below what has already left; the clamp then
// reports 0 rather than a negative count.
int FluidEmitter::remaining() const { return std::max(0, capacity - emitted_); }

bool FluidEmitter::EmitAt(Vec3 position, Vec3 velocity) {
  if (remaining() <= 0) return false;
  auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!finite(position) || !finite(velocity)) {
    world().log().Write(
        LogLevel::Warning,
        Describe(*this) + ": EmitAt was given a position or velocity that is not a number; nothing released");
    return false;
  }
  positions_.push_back(position);
  velocities_.push_back(velocity);
  inStream_.push_back(0);  // placed, not poured: it collides at once
  ++emitted_;
  return true;
}

void FluidEmitter::Awake() {
  // Must come before the reserves: a negative capacity cast to size_t would ask for an enormous
  // block.
  Validate();
  if (pourFrom) {
    // Where the spout sits on the bottle now is where it stays on it.
    spoutOffset_ = pourFrom->InverseTransformPoint(transform().position());
    spoutTurn_ = pourFrom->rotation().Inverse() * transform().rotation();
  }
  positions_.reserve(static_cast<std::size_t>(capacity));
  velocities_.reserve(static_cast<std::size_t>(capacity));
  inStream_.reserve(static_cast<std::size_t>(capacity));
}

void FluidEmitter::OnEnable() { FluidSolver::Of(world()).Add(*this); }

void FluidEmitter::OnDisable() {
  if (FluidSolver* solver = FluidSolver::Find(world())) solver->Remove(*this);
}

void FluidEmitter::OnDestroy() {
  // The particles go with the emitter.
  std::vector<Vec3>().swap(positions_);
  // Swapping with an empty temporary gives the memory back, which clear() would not do.
  std::vector<Vec3>().swap(velocities_);
  std::vector<std::uint8_t>().swap(inStream_);
}

void FluidEmitter::Validate() {
  Log& log = world().log();
  auto warn = [&](const char* field, const std::string& value, const std::string& used) {
    log.Write(LogLevel::Warning, Describe(*this) + ": field '" + field + "' is " + value + "; using " + used);
  };
  if (capacity < 0) {
    warn("capacity", std::to_string(capacity), "0 (the bottle holds nothing)");
    capacity = 0;
  } else if (capacity > kMaxCapacity) {
    warn("capacity", std::to_string(capacity), std::to_string(kMaxCapacity));
    capacity = kMaxCapacity;
  }
  if (!std::isfinite(emissionRate) || emissionRate < 0) {
    warn("emissionRate", std::to_string(emissionRate), "0 (the bottle pours nothing)");
    emissionRate = 0;
  }
  if (!std::isfinite(speed)) {
    warn("speed", std::to_string(speed), "0");
    speed = 0;
  }
  if (!std::isfinite(particleRadius) || particleRadius < kMinRadius || particleRadius > kMaxRadius) {
    // An out-of-range number goes to the nearest limit, so 2.0 becomes 0.5; NaN or infinity has no
    // nearest limit and takes the default.
    float used =
        std::isfinite(particleRadius) ? std::clamp(particleRadius, kMinRadius, kMaxRadius) : kDefaultRadius;
    warn("particleRadius", std::to_string(particleRadius), std::to_string(used));
    particleRadius = used;
  }
  if (!std::isfinite(nozzleRadius) || nozzleRadius < 0) {
    warn("nozzleRadius", std::to_string(nozzleRadius), "0");
    nozzleRadius = 0;
  }
}

void FluidEmitter::EmitFrame(double dt, Vec3 gravity) {
  // Written as !(dt > 0) so that NaN is rejected too. These returns come before the clock
  // advances, so upright time is never counted.
  if (remaining() <= 0 || !(dt > 0) || !isTipped()) return;
  if (!(emissionRate > 0) || !std::isfinite(emissionRate)) return;
  pourSeconds_ += dt;
  // Due by now: the k-th particle (from 0) leaves at (k + 1) / rate seconds of tipped time.
  double due = std::floor(static_cast<double>(emissionRate) * pourSeconds_ + 1e-6);
  // The cap is applied in double, before the cast, because a huge due would overflow int.
  int target = static_cast<int>(std::min(due, static_cast<double>(capacity)));
  if (target <= emitted_) return;

  Vec3 origin;
  Quat turn;
  SpoutPose(origin, turn);
  Vec3 dir = (turn * Vec3::Up()).Normalized();
  auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!finite(origin) || !finite(dir) || !finite(gravity)) return;  // a broken transform pours nothing
  // The cross product with Up vanishes as dir nears vertical, so steep directions use Right
  // instead.
  Vec3 side = Vec3::Cross(dir, std::fabs(dir.y) < 0.9f ? Vec3::Up() : Vec3::Right()).Normalized();
  Vec3 side2 = Vec3::Cross(dir, side);
  const double maxAge = std::min(dt, static_cast<double>(FluidSolver::kMaxFrame));
  float v0 = std::isfinite(speed) ? speed : 0.0f;
  float nozzle = std::isfinite(nozzleRadius) ? std::max(0.0f, nozzleRadius) : 0.0f;
  for (int k = emitted_; k < target; ++k) {
    // Each particle has flown since its own release time within the frame, so the stream is
    // evenly spaced instead of leaving in one clump per frame.
    double born = static_cast<double>(k + 1) / emissionRate;
    // (capped like the solver's frame, so a long hitch cannot throw particles through walls)
    auto age = static_cast<float>(std::clamp(pourSeconds_ - born, 0.0, maxAge));
    Vec2 o = NozzleOffset(k);
    Vec3 start = origin + side * (o.x * nozzle) + side2 * (o.y * nozzle);
    Vec3 vel = dir * v0;
    // Constant-gravity flight in closed form from the release point.
    positions_.push_back(start + vel * age + gravity * (0.5f * age * age));
    velocities_.push_back(vel + gravity * age);
    inStream_.push_back(1);
  }
  emitted_ = target;
}

// Compacts in place and keeps the order; out never passes i, so no unread entry is overwritten.
// The released count stays as it is, so lost particles are not poured again.
void FluidEmitter::DropLost() {
  std::size_t out = 0;
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const Vec3& p = positions_[i];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    positions_[out] = p;
    velocities_[out] = velocities_[i];
    inStream_[out] = inStream_[i];
    ++out;
  }
  positions_.resize(out);
  velocities_.resize(out);
  inStream_.resize(out);
}

}  // namespace engine
