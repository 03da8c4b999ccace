#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Sanitizers.h"
#include "engine/core/World.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

namespace {

// Ended routines' frames, kept by size (in steps of kFrameStep bytes, up to kPooledFrames) for
// the next routine of that size, a few dozen of each at most; larger frames, and any beyond
// those, go back to the heap. One pool a thread, as routines run on their world's thread. Under
// AddressSanitizer every frame goes back to the heap, so that a frame used after its routine
// ended is still caught.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kPooledFrames = 4096;
constexpr int kKeptPerSize = 32;

// Trivial, so that it stays usable to the thread's very end: a routine whose world outlives the
// thread's other objects (a static one) still finds it. The closer empties it as the thread ends,
// and later frames then go back to the heap.
struct FramePool {
  struct Free {
    Free* next;
  };
  Free* lists[kPooledFrames / kFrameStep];
  int kept[kPooledFrames / kFrameStep];
  bool closed;
};
thread_local FramePool pool{};

struct PoolCloser {
  ~PoolCloser() {
    pool.closed = true;
    for (FramePool::Free*& list : pool.lists)
      while (list) ::operator delete(std::exchange(list, list->next));
  }
};
thread_local PoolCloser closer;

constexpr bool kPoolFrames = !kAddressSanitizer;

// The size class of a frame of `size` bytes, or -1 when it is not pooled.
int SizeClass(std::size_t size) {
  if (!kPoolFrames || size == 0 || size > kPooledFrames) return -1;
  return static_cast<int>((size - 1) / kFrameStep);
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const int c = SizeClass(size);
  if (c < 0) return ::operator new(size);
  if (FramePool::Free* f = pool.lists[c]) {
    pool.lists[c] = f->next;
    --pool.kept[c];
    return f;
  }
  return ::operator new((static_cast<std::size_t>(c) + 1) * kFrameStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const int c = SizeClass(size);
  if (c < 0 || pool.closed || pool.kept[c] >= kKeptPerSize) {
    ::operator delete(frame);
    return;
  }
  (void)&closer;  // made, on this thread, once the pool holds something
  auto* f = static_cast<FramePool::Free*>(frame);
  f->next = pool.lists[c];
  pool.lists[c] = f;
  ++pool.kept[c];
}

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

RoutineScheduler::Running* RoutineScheduler::FindRunning(std::uint64_t id) {
  for (auto& r : running_)
    if (r.id == id) return &r;
  return nullptr;
}

bool RoutineScheduler::RunStep(std::uint64_t id, Behaviour* owner, Routine::Handle h, bool first) {
  running_.push_back(Running{id, owner, false});
  const std::size_t slot = running_.size() - 1;  // nested steps push and pop above it
  bool ok = world_.Guard(owner, "routine", [&] {
    if (first) {
      h.resume();
    } else {
      Step(h);
    }
  });
  bool stop = running_[slot].stop;
  running_.pop_back();
  return ok && !stop;
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  std::uint64_t id = nextId_++;
  Entry e{id, h, &owner, owner.life()};
  if (!RunStep(id, &owner, h, true)) {
    h.destroy();
  } else if (h.done()) {
    Finish(e);
  } else {
    entries_.push_back(e);
  }
  return {id};
}

void RoutineScheduler::StopOrDefer(Entry& e) {
  if (!e.handle) return;
  if (Running* r = FindRunning(e.id)) {
    r->stop = true;
    return;
  }
  e.handle.destroy();
  e.handle = {};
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
  if (!handle) return;
  if (Running* r = FindRunning(handle.id)) {
    r->stop = true;
    return;
  }
  for (auto& e : entries_)
    if (e.id == handle.id) StopOrDefer(e);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
  for (auto& e : entries_)
    if (e.owner == &owner) StopOrDefer(e);
  // Routines still in their first synchronous run are not in the list yet.
  for (auto& r : running_)
    if (r.owner == &owner) r.stop = true;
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
    case Routine::Wait::None:
      return true;
    case Routine::Wait::Frame:
      return c.frame() > p.waitFrame;
    case Routine::Wait::Seconds:
      return c.frame() > p.waitFrame && c.time() >= p.due - kTimeEpsilon;
    case Routine::Wait::RealSeconds:
      return c.frame() > p.waitFrame && c.realTime() >= p.due - kTimeEpsilon;
    case Routine::Wait::Until:
      return c.frame() > p.waitFrame && p.predicate && p.predicate();
    case Routine::Wait::Child:
      return false;
  }
  return false;
}

bool RoutineScheduler::WaitsOnClock(const Routine::promise_type& p) {
  return p.wait == Routine::Wait::Frame || p.wait == Routine::Wait::Seconds ||
         p.wait == Routine::Wait::RealSeconds;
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
  // Routines started during this step ran to their first wait already; they wait for next frame.
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // By value: a step may start routines, which moves the list. The owner's liveness token
    // is read in place, not copied.
    const std::uint64_t id = entries_[i].id;
    Routine::Handle h = entries_[i].handle;  // not const: the browser toolchain's destroy() is not const
    Behaviour* owner = entries_[i].owner;
    if (!h) continue;
    if (!entries_[i].ownerLife->alive) {
      h.destroy();
      entries_[i].handle = {};
      continue;
    }
    // A wait on the clock that is not over yet runs no code: no step to set up.
    if (WaitsOnClock(h.promise()) && !Ready(h.promise())) continue;
    if (!RunStep(id, owner, h, false)) {
      h.destroy();
      entries_[i].handle = {};
    } else if (h.done()) {
      Finish(entries_[i]);
    }
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace engine
