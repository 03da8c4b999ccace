#pragma once
// A particle system: emits particles from its object (over time and in bursts), moves them under
// gravity in world space and lets each live out its lifetime. The particles are plain data
// (positions, velocities, colours, sizes, ages, lifetimes) that a renderer reads.
//
// Play and stop. Play starts a system that is not playing from the beginning of its duration;
// Stop ends the emission (or, with StopEmittingAndClear, removes the particles too) while the
// live particles go on until their lifetime is over. Both reach the systems on the descendants
// too unless withChildren is false. A system that does not loop stops emitting at the end of its
// duration and stops playing once its last particle has died. playOnAwake plays the system each
// time it is enabled.
//
// Timing. The systems of a world advance once per frame in the Animation stage (see World.h), on
// scaled game time, and only while active and enabled. Emission times are exact within a frame: a
// burst at time b of the duration is emitted at b (in the frame whose play time reaches it), and
// a rate of r emits a particle every 1/r s; a particle emitted at time e has the age (now - e)
// and is removed in the first frame in which its age reaches its lifetime (less kTimeEpsilon).
//
// Randomness (the emission direction in the cone) comes from the system's own seeded generator,
// never from the shared one, so the game's random draws do not depend on what is drawn.
//
// Bad designer values (a duration or lifetime that is not positive, a negative rate or count, a
// value that is not a number) are reported as warnings naming the object and the field, and a
// safe value is used.

#include <cstdint>
#include <vector>

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine {

struct ParticleBurst {
  float time = 0;  // seconds into the duration
  int count = 10;
  void VisitFields(FieldVisitor& v) {
    v("time", time);
    v("count", count);
  }
};

class ParticleSystem : public Behaviour {
 public:
  enum class StopBehavior { StopEmitting, StopEmittingAndClear };
  static constexpr int kMaxParticles = 100000;
  static constexpr float kGravity = 9.81f;

  // --- designer fields ---
  float duration = 5;  // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 5;  // seconds
  float startSpeed = 5;     // m/s along the emission direction
  float startSize = 1;      // metres
  Color startColor = Color::White();
  float gravityModifier = 0;  // multiples of 9.81 m/s^2, downwards
  float rateOverTime = 10;    // particles per second
  List<ParticleBurst> bursts;
  int maxParticles = 1000;
  float coneAngle = 25;  // degrees from the object's up axis that directions spread over
  int randomSeed = 0;    // 0: derived from the object's name

  void VisitFields(FieldVisitor& v) override {
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startColor", startColor);
    v("gravityModifier", gravityModifier);
    v("rateOverTime", rateOverTime);
    v("bursts", bursts);
    v("maxParticles", maxParticles);
    v("coneAngle", coneAngle);
    v("randomSeed", randomSeed);
  }

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  // Removes every live particle; the play state stays as it is.
  void Clear(bool withChildren = true);
  // Runs the system `seconds` ahead at once; with `restart` it is first rewound (particles
  // cleared, time 0) and plays.
  void Simulate(float seconds, bool withChildren = true, bool restart = true);
  // Rewinds and plays.
  void Restart(bool withChildren = true) { Simulate(0, withChildren, true); }

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_ && positions_.empty(); }
  // Emitting, or with particles still alive.
  bool IsAlive() const { return emitting_ || !positions_.empty(); }
  // Play time within the current cycle.
  double time() const;
  // Play time since the last start (across cycles).
  double totalTime() const { return elapsed_; }

  int particleCount() const { return static_cast<int>(positions_.size()); }
  const std::vector<Vec3>& positions() const { return positions_; }
  const std::vector<Vec3>& velocities() const { return velocities_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<float>& sizes() const { return sizes_; }
  const std::vector<float>& ages() const { return ages_; }
  const std::vector<float>& lifetimes() const { return lifetimes_; }

  // The particle step of one frame; called by the world's ParticleSimulation.
  void Advance(double now);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  template <class F>
  void ForEach(bool withChildren, F&& f);
  void PlaySelf();
  void StopSelf(StopBehavior behavior);
  void ClearSelf();
  void Rewind();
  // Runs `dt` seconds: live particles age by `dt`, play time (emission) advances by `playDt`.
  void Step(double dt, double playDt);
  // Brings the system up to the clock's time (when it runs), before its play state changes.
  void Settle();
  // A particle that was emitted `age` seconds ago.
  void Emit(double age);
  void RemoveAt(std::size_t i);
  void Validate();

  bool playing_ = false;
  bool emitting_ = false;
  double elapsed_ = 0;                        // play time since the last start
  double since_ = 0;                          // clock time up to which the system has run
  double rateDebt_ = 0;                       // particles owed by the rate, fractions included
  std::vector<std::int64_t> nextBurstCycle_;  // per burst: the first cycle it has not fired in
  SeededRandom random_;

  std::vector<Vec3> positions_, velocities_;
  std::vector<Color> colors_;
  std::vector<float> sizes_, ages_, lifetimes_;
  std::vector<double> births_;  // run time of emission, for exact deaths
  double runTime_ = 0;          // seconds this system has run, playing or not
};

}  // namespace engine
