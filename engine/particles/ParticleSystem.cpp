#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSimulation.h"

namespace engine {

namespace {

// FNV-1a: a seed that is the same for the same object name on every platform.
std::uint64_t NameSeed(const std::string& name) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Text(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// A bound on the cycles one step catches up on, so a huge step cannot stall the frame.
constexpr int kMaxCyclesPerStep = 10000;

}  // namespace

// ---------------------------------------------------------------- lifecycle

void ParticleSystem::Awake() {
  Validate();
  random_.Seed(randomSeed != 0 ? static_cast<std::uint64_t>(randomSeed) : NameSeed(name()));
  std::size_t reserve = static_cast<std::size_t>(std::min(maxParticles, 1024));
  positions_.reserve(reserve);
  velocities_.reserve(reserve);
  colors_.reserve(reserve);
  sizes_.reserve(reserve);
  ages_.reserve(reserve);
  lifetimes_.reserve(reserve);
  births_.reserve(reserve);
  since_ = world().clock().time();
  ParticleSimulation::Of(world()).Add(*this);
}

void ParticleSystem::OnEnable() {
  // Time spent disabled does not run.
  since_ = world().clock().time();
  if (playOnAwake && !playing_) PlaySelf();
}

void ParticleSystem::Validate() {
  auto warn = [&](const char* field, const std::string& value, const std::string& used) {
    Log::Warning("ParticleSystem on '" + name() + "': field '" + field + "' is " + value + "; using " + used);
  };
  auto positive = [&](const char* field, float& v, float fallback) {
    if (!std::isfinite(v) || v <= 0) {
      warn(field, Text(v), Text(fallback));
      v = fallback;
    }
  };
  auto nonNegative = [&](const char* field, float& v) {
    if (!std::isfinite(v) || v < 0) {
      warn(field, Text(v), "0");
      v = 0;
    }
  };
  auto finite = [&](const char* field, float& v) {
    if (!std::isfinite(v)) {
      warn(field, Text(v), "0");
      v = 0;
    }
  };
  positive("duration", duration, 1);
  nonNegative("startLifetime", startLifetime);
  finite("startSpeed", startSpeed);
  nonNegative("startSize", startSize);
  finite("gravityModifier", gravityModifier);
  nonNegative("rateOverTime", rateOverTime);
  if (!std::isfinite(coneAngle) || coneAngle < 0 || coneAngle > 180) {
    float used = std::isfinite(coneAngle) ? std::clamp(coneAngle, 0.0f, 180.0f) : 0.0f;
    warn("coneAngle", Text(coneAngle), Text(used));
    coneAngle = used;
  }
  if (maxParticles < 0) {
    warn("maxParticles", std::to_string(maxParticles), "0");
    maxParticles = 0;
  } else if (maxParticles > kMaxParticles) {
    warn("maxParticles", std::to_string(maxParticles), std::to_string(kMaxParticles));
    maxParticles = kMaxParticles;
  }
  for (int i = 0; i < bursts.Count(); ++i) {
    ParticleBurst& b = bursts[i];
    std::string field = "bursts/" + std::to_string(i);
    if (!std::isfinite(b.time) || b.time < 0) {
      warn((field + "/time").c_str(), Text(b.time), "0");
      b.time = 0;
    }
    if (b.count < 0) {
      warn((field + "/count").c_str(), std::to_string(b.count), "0");
      b.count = 0;
    }
  }
}

// ---------------------------------------------------------------- control

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  // This system first, then its descendants', inactive ones included: they run once activated.
  for (auto& ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  ForEach(withChildren, [behavior](ParticleSystem& ps) { ps.StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& ps) { ps.ClearSelf(); });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  double ahead = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
  ForEach(withChildren, [ahead, restart](ParticleSystem& ps) {
    // What the frame has run so far is settled first; the jump ahead starts from now.
    ps.Settle();
    if (restart) {
      ps.ClearSelf();
      ps.Rewind();
      ps.playing_ = ps.emitting_ = true;
    }
    ps.Step(ahead, ps.playing_ ? ahead : 0.0);
  });
}

void ParticleSystem::Settle() {
  if (isActiveAndEnabled()) Advance(world().clock().time());
}

void ParticleSystem::PlaySelf() {
  if (playing_) return;
  // Play time starts now; what ran before in this frame belongs to the stopped system.
  Settle();
  Rewind();
  playing_ = emitting_ = true;
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
  Settle();
  playing_ = emitting_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear) ClearSelf();
}

void ParticleSystem::ClearSelf() {
  positions_.clear();
  velocities_.clear();
  colors_.clear();
  sizes_.clear();
  ages_.clear();
  lifetimes_.clear();
  births_.clear();
}

void ParticleSystem::Rewind() {
  elapsed_ = 0;
  rateDebt_ = 0;
  nextBurstCycle_.assign(static_cast<std::size_t>(bursts.Count()), 0);
}

double ParticleSystem::time() const {
  if (looping) return std::fmod(elapsed_, static_cast<double>(duration));
  return std::min(elapsed_, static_cast<double>(duration));
}

// ---------------------------------------------------------------- simulation

void ParticleSystem::Advance(double now) {
  double dt = std::max(0.0, now - since_);
  since_ = now;
  // Also with no time passed: a burst at the very start of the play time is due at once.
  if (dt > 0 || playing_) Step(dt, playing_ ? dt : 0.0);
}

void ParticleSystem::Step(double dt, double playDt) {
  runTime_ += dt;
  const Vec3 g{0, -kGravity * gravityModifier, 0};
  const float fdt = static_cast<float>(dt);
  // Live particles age and fall; those whose lifetime is over go.
  for (std::size_t i = positions_.size(); i-- > 0;) {
    double age = runTime_ - births_[i];
    if (age >= lifetimes_[i] - kTimeEpsilon) {
      RemoveAt(i);
      continue;
    }
    positions_[i] += velocities_[i] * fdt + g * (0.5f * fdt * fdt);
    velocities_[i] += g * fdt;
    ages_[i] = static_cast<float>(age);
  }
  if (!playing_) {
    if (!looping && !emitting_ && positions_.empty() && elapsed_ >= duration - kTimeEpsilon) playing_ = false;
    return;
  }

  const double e0 = elapsed_, e1 = e0 + playDt;
  elapsed_ = e1;
  const double D = duration;
  if (emitting_) {
    // Over time: a particle each time the owed count reaches a whole one, at the time it did.
    const double limit = looping ? e1 : std::min(e1, D);
    if (rateOverTime > 0 && limit > e0) {
      const double rate = rateOverTime;
      rateDebt_ += rate * (limit - e0);
      int guard = maxParticles + 1;
      while (rateDebt_ >= 1.0 - 1e-9 && guard-- > 0) {
        double at = std::max(e0, limit - (rateDebt_ - 1.0) / rate);
        rateDebt_ -= 1.0;
        Emit(e1 - at);
      }
      if (rateDebt_ >= 1.0) rateDebt_ -= std::floor(rateDebt_);  // more than the system can hold
    }
    // Bursts: each once per cycle, when the play time reaches it. Bursts added since the last
    // rewind start from this cycle on.
    if (nextBurstCycle_.size() != static_cast<std::size_t>(bursts.Count()))
      nextBurstCycle_.resize(static_cast<std::size_t>(bursts.Count()),
                             static_cast<std::int64_t>(std::floor(e0 / static_cast<double>(D))));
    for (int i = 0; i < bursts.Count(); ++i) {
      const ParticleBurst& b = bursts[i];
      if (looping ? b.time >= D : b.time > D + kTimeEpsilon) continue;
      auto& cycle = nextBurstCycle_[static_cast<std::size_t>(i)];
      for (int n = 0; n < kMaxCyclesPerStep; ++n) {
        if (!looping && cycle > 0) break;
        double at = static_cast<double>(cycle) * D + b.time;
        if (at > e1 + kTimeEpsilon) break;
        double age = std::max(0.0, e1 - at);
        for (int k = 0; k < b.count; ++k) Emit(age);
        ++cycle;
      }
    }
    if (!looping && e1 >= D - kTimeEpsilon) emitting_ = false;
  }
  if (!looping && !emitting_ && positions_.empty() && e1 >= D - kTimeEpsilon) playing_ = false;
}

void ParticleSystem::Emit(double age) {
  if (static_cast<int>(positions_.size()) >= maxParticles) return;
  if (age >= startLifetime - kTimeEpsilon) return;  // its life ended within this step
  // A direction spread evenly over the cone's cap around the object's up axis.
  float cosMax = std::cos(coneAngle * kDeg2Rad);
  float cosTheta = Lerp(1.0f, cosMax, random_.Float(0, 1));
  float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  float phi = random_.Float(0, 2 * kPi);
  Vec3 local{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
  const Transform& t = transform();
  Vec3 v0 = (t.rotation() * local) * startSpeed;
  const Vec3 g{0, -kGravity * gravityModifier, 0};
  float a = static_cast<float>(age);
  positions_.push_back(t.position() + v0 * a + g * (0.5f * a * a));
  velocities_.push_back(v0 + g * a);
  colors_.push_back(startColor);
  sizes_.push_back(startSize);
  ages_.push_back(a);
  lifetimes_.push_back(startLifetime);
  births_.push_back(runTime_ - age);
}

void ParticleSystem::RemoveAt(std::size_t i) {
  std::size_t last = positions_.size() - 1;
  if (i != last) {
    positions_[i] = positions_[last];
    velocities_[i] = velocities_[last];
    colors_[i] = colors_[last];
    sizes_[i] = sizes_[last];
    ages_[i] = ages_[last];
    lifetimes_[i] = lifetimes_[last];
    births_[i] = births_[last];
  }
  positions_.pop_back();
  velocities_.pop_back();
  colors_.pop_back();
  sizes_.pop_back();
  ages_.pop_back();
  lifetimes_.pop_back();
  births_.pop_back();
}

}  // namespace engine
