#pragma once
// Routines: step-wise work written as C++20 coroutines.
//
//   engine::Routine Blink() {
//     co_await engine::WaitSeconds{0.2f};   // game time, follows the time scale
//     co_await engine::WaitRealSeconds{1};  // real time, ignores the time scale
//     co_await engine::NextFrame{};
//     co_await OtherRoutine();              // runs the child to its end first
//   }
//   StartRoutine(Blink());
//
// A routine runs synchronously up to its first wait. Waiting routines resume in the routine
// step of the frame loop: a wait that began at clock time t resumes in the first later frame
// whose time is at or past t + seconds (less kTimeEpsilon). A routine belongs to the behaviour
// that started it and stops when that behaviour's object is deactivated or destroyed (disabling
// the behaviour alone does not stop it). A routine may stop itself: the rest of its current step
// runs, and it never resumes. A failure inside a routine (or inside a WaitUntil predicate) is
// logged at error level with the handler name "routine" and ends the routine; a failure in a
// child routine passes to the routine awaiting it.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

struct WaitSeconds {
  double seconds;
};
struct WaitRealSeconds {
  double seconds;
};
struct NextFrame {};
// Resumes in the first frame in which the predicate is true (checked from the next frame on).
struct WaitUntil {
  std::function<bool()> predicate;
};

class Routine {
 public:
  enum class Wait : std::uint8_t { None, Frame, Seconds, RealSeconds, Until, Child };

  struct promise_type {
    Wait wait = Wait::None;
    std::int64_t waitFrame = 0;  // frame in which the wait began
    double due = 0;
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> child;
    std::exception_ptr error;

    // A routine that is stopped while it waits for a child takes the child's frame with it.
    ~promise_type() {
      if (child) child.destroy();
    }

    // Frames come from a per-thread pool of those of ended routines (Routine.cpp), so that a
    // routine that starts a fresh copy of itself each cycle allocates nothing once warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    auto await_transform(WaitSeconds w);
    auto await_transform(WaitRealSeconds w);
    auto await_transform(NextFrame);
    auto await_transform(WaitUntil w);
    auto await_transform(Routine&& child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Clock access for the awaiters; defined in Routine.cpp against the current world.
namespace routine_detail {
std::int64_t Frame();
double Now(bool real);
// Runs a freshly created child up to its first wait; true when it already finished.
bool StartChild(Routine::Handle child);
}  // namespace routine_detail

namespace routine_detail {
struct SimpleAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};
struct ChildAwaiter {
  Routine::promise_type* parent;
  Routine::Handle child;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<>) {
    if (StartChild(child)) return false;  // finished at once: go on without waiting
    parent->wait = Routine::Wait::Child;
    parent->child = child;
    return true;
  }
  void await_resume() {
    // The child is done: take over its failure, then free its frame.
    std::exception_ptr err = child.promise().error;
    parent->child = {};
    parent->wait = Routine::Wait::None;
    child.destroy();
    if (err) std::rethrow_exception(err);
  }
};
}  // namespace routine_detail

inline auto Routine::promise_type::await_transform(WaitSeconds w) {
  wait = Wait::Seconds;
  waitFrame = routine_detail::Frame();
  due = routine_detail::Now(false) + w.seconds;
  return routine_detail::SimpleAwaiter{};
}
inline auto Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = Wait::RealSeconds;
  waitFrame = routine_detail::Frame();
  due = routine_detail::Now(true) + w.seconds;
  return routine_detail::SimpleAwaiter{};
}
inline auto Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  waitFrame = routine_detail::Frame();
  return routine_detail::SimpleAwaiter{};
}
inline auto Routine::promise_type::await_transform(WaitUntil w) {
  wait = Wait::Until;
  waitFrame = routine_detail::Frame();
  predicate = std::move(w.predicate);
  return routine_detail::SimpleAwaiter{};
}
inline auto Routine::promise_type::await_transform(Routine&& c) {
  return routine_detail::ChildAwaiter{this, c.Release()};
}

// Identifies one started routine, for StopRoutine.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine
