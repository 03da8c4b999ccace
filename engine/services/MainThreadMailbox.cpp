/*
 * Passes tasks from any thread to the world's input stage, with one mutex guarding the shared
 * state. Post appends to the list; Deliver swaps the whole list out and runs it without holding
 * the lock, so a task may itself post or close. Once closed, a mailbox stays closed.
 */
#include "engine/services/MainThreadMailbox.h"

#include "engine/core/World.h"

namespace engine {

std::shared_ptr<MainThreadMailbox> MainThreadMailbox::AttachTo(World& world) {
  auto mailbox = std::make_shared<MainThreadMailbox>(world);
  std::weak_ptr<MainThreadMailbox> weak = mailbox;
  world.AddStageHook(FrameStage::Input, [weak] {
    if (auto m = weak.lock()) m->Deliver();
  });
  return mailbox;
}

void MainThreadMailbox::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  tasks_.push_back(std::move(task));
}

std::size_t MainThreadMailbox::Waiting() const {
  std::lock_guard lock(mutex_);
  return tasks_.size() + running_;
}

void MainThreadMailbox::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  tasks_.clear();
}

bool MainThreadMailbox::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void MainThreadMailbox::Deliver() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    batch.swap(tasks_);
    // Taken tasks still count in Waiting: with three taken, one finished and one newly posted, it
    // returns 2 + 1 = 3.
    running_ = batch.size();
  }
  for (auto& task : batch) {
    {
      // A task may close the mailbox (its owner went away): the rest are dropped.
      std::lock_guard lock(mutex_);
      if (closed_) {
        running_ = 0;
        return;
      }
    }
    world_.Guard(nullptr, "completion", task);
    std::lock_guard lock(mutex_);
    if (running_ > 0) --running_;
  }
}

}  // namespace engine
