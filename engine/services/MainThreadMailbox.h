#pragma once
// Work handed from any thread to the main thread: tasks posted here run in the input step of
// the world the mailbox is attached to (after the queued input events), inside the engine's
// error boundary. Services whose results come from a background thread (the HTTP client) deliver
// their completions this way, so game code only ever runs on the main thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class World;

class MainThreadMailbox {
 public:
  // A mailbox delivered by `world`. The world's hook holds it weakly, so the mailbox may be
  // dropped before the world; after that the hook does nothing.
  static std::shared_ptr<MainThreadMailbox> AttachTo(World& world);

  // Any thread. Ignored once the mailbox is closed.
  void Post(std::function<void()> task);
  // Tasks posted and not yet run.
  std::size_t Waiting() const;
  // Drops what waits and refuses everything after (its owner is going away). Main thread.
  void Close();
  bool closed() const;

  // Runs the waiting tasks in the order they were posted; tasks posted meanwhile wait for the
  // next delivery. Called by the world's input step; tests may call it too (main thread).
  void Deliver();

  explicit MainThreadMailbox(World& world) : world_(world) {}

 private:
  World& world_;
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
  std::size_t running_ = 0;  // tasks taken by the current delivery and not yet run
  bool closed_ = false;
};

}  // namespace engine
