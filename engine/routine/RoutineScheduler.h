#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class Behaviour;
class World;

// Owns the frames of every running routine and resumes them in the routine step.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(World& world) : world_(world) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine up to its first wait; keeps it if it did not finish.
  RoutineHandle Start(Behaviour& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Behaviour& owner);
  // The routine step of one frame.
  void Resume();
  std::size_t Count() const;
  bool IsRunning(RoutineHandle handle) const;

 private:
  struct Entry {
    std::uint64_t id;
    Routine::Handle handle;
    Behaviour* owner;
    std::shared_ptr<Liveness> ownerLife;
  };
  // Steps a routine whose wait is over; true when it has finished.
  bool Step(Routine::Handle h);
  bool Ready(const Routine::promise_type& p) const;
  // Waits for a frame or a time: Ready() then only reads the clock.
  static bool WaitsOnClock(const Routine::promise_type& p);
  void Finish(Entry& e);

  // A routine whose code is on the stack right now (a step can start further routines, so
  // there may be several). Stopping one of them is deferred until its step returns.
  struct Running {
    std::uint64_t id;
    const Behaviour* owner;
    bool stop;
  };
  Running* FindRunning(std::uint64_t id);
  void StopOrDefer(Entry& e);
  // Runs one step of routine `id` inside the error boundary; false when it must end now
  // (stopped during the step, or its wait failed).
  bool RunStep(std::uint64_t id, Behaviour* owner, Routine::Handle h, bool first);

  World& world_;
  std::vector<Entry> entries_;
  std::vector<Running> running_;
  std::uint64_t nextId_ = 1;
};

}  // namespace engine
