#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

namespace routine_detail {
std::int64_t Frame() { return World::Current().clock().frame(); }
double Now(bool real) { return World::Current().clock().Now(real); }
bool StartChild(Routine::Handle child) {
  child.resume();
  return child.done();
}
}  // namespace routine_detail

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  std::uint64_t id = nextId_++;
  Entry e{id, h, &owner, owner.life()};
  bool done = true;
  auto prevId = std::exchange(runningId_, id);
  auto prevOwner = std::exchange(runningOwner_, &owner);
  auto prevStop = std::exchange(stopRunning_, false);
  world_.Guard(&owner, "routine", [&] { done = Step(h); });
  bool stopped = std::exchange(stopRunning_, prevStop);
  runningId_ = prevId;
  runningOwner_ = prevOwner;
  if (stopped) {
    h.destroy();
    return {id};
  }
  if (done || h.done()) {
    Finish(e);
    return {id};
  }
  entries_.push_back(e);
  return {id};
}

bool RoutineScheduler::StopOrDefer(Entry& e) {
  if (!e.handle) return false;
  if (e.id == runningId_) {
    stopRunning_ = true;
    return true;
  }
  e.handle.destroy();
  e.handle = {};
  return true;
}

void RoutineScheduler::Finish(Entry& e) {
  if (!e.handle) return;
  std::exception_ptr err = e.handle.promise().error;
  Routine::Handle h = e.handle;
  e.handle = {};
  h.destroy();
  if (err && e.ownerLife->alive) {
    world_.Guard(e.owner, "routine", [&] { std::rethrow_exception(err); });
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (handle.id == runningId_ && handle.id != 0) {
    stopRunning_ = true;
    return;
  }
  for (auto& e : entries_)
    if (e.id == handle.id) StopOrDefer(e);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
  for (auto& e : entries_)
    if (e.owner == &owner) StopOrDefer(e);
  // A routine still in its first synchronous run is not in the list yet.
  if (runningId_ != 0 && runningOwner_ == &owner) stopRunning_ = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.id == handle.id && e.handle; });
}

std::size_t RoutineScheduler::Count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.handle); }));
}

bool RoutineScheduler::Ready(const Routine::promise_type& p) const {
  const Clock& c = world_.clock();
  switch (p.wait) {
    case Routine::Wait::None: return true;
    case Routine::Wait::Frame: return c.frame() > p.waitFrame;
    case Routine::Wait::Seconds:
      return c.frame() > p.waitFrame && c.time() >= p.due - kTimeEpsilon;
    case Routine::Wait::RealSeconds:
      return c.frame() > p.waitFrame && c.realTime() >= p.due - kTimeEpsilon;
    case Routine::Wait::Until: return c.frame() > p.waitFrame && p.predicate && p.predicate();
    case Routine::Wait::Child: return false;
  }
  return false;
}

bool RoutineScheduler::Step(Routine::Handle h) {
  auto& p = h.promise();
  if (p.wait == Routine::Wait::Child) {
    if (!Step(p.child)) return false;
    // The child finished: the parent resumes in the same step.
  } else if (!Ready(p)) {
    return false;
  }
  p.wait = Routine::Wait::None;
  h.resume();
  return h.done();
}

void RoutineScheduler::Resume() {
  // Routines started during this step ran to their first wait already; skip them until next frame.
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry e = entries_[i];
    if (!e.handle) continue;
    if (!e.ownerLife->alive) {
      e.handle.destroy();
      entries_[i].handle = {};
      continue;
    }
    bool done = false;
    runningId_ = e.id;
    runningOwner_ = e.owner;
    stopRunning_ = false;
    world_.Guard(e.owner, "routine", [&] { done = Step(e.handle); });
    runningId_ = 0;
    runningOwner_ = nullptr;
    if (std::exchange(stopRunning_, false)) {
      entries_[i].handle.destroy();
      entries_[i].handle = {};
      continue;
    }
    if (done || e.handle.done()) Finish(entries_[i]);
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace engine
