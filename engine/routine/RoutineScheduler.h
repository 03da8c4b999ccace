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
  void Finish(Entry& e);

  // Stopping the routine that is running right now is deferred until its step returns.
  bool StopOrDefer(Entry& e);

  World& world_;
  std::vector<Entry> entries_;
  std::uint64_t runningId_ = 0;
  const Behaviour* runningOwner_ = nullptr;
  bool stopRunning_ = false;
  std::uint64_t nextId_ = 1;
};

}  // namespace engine
