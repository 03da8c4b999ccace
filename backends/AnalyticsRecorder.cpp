/*
 * Moves analytics events from the calling thread to a store through an in-memory queue and one
 * writer thread. Record appends to the queue and wakes Run, which copies up to kBatch rows, hands
 * them to Write without the lock, and erases them only when that succeeded. The queue, the
 * counters and the flags are guarded by mutex_, while store_ belongs to the writer. Flush and
 * Settle wait on idle_ for the queue to drain, and Close stops and joins the writer before
 * counting what is left.
 */
#include "backends/AnalyticsRecorder.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

namespace {
// Rows per transaction: a long backlog goes in a few commits rather than one huge one.
constexpr std::size_t kBatch = 500;
}  // namespace

AnalyticsRecorder::AnalyticsRecorder(std::filesystem::path dataDirectory, std::unique_ptr<AnalyticsStore> store,
                                     std::string session, AnalyticsRecorderOptions options, Report report,
                                     Written written)
    : dataDirectory_(std::move(dataDirectory)),
      store_(std::move(store)),
      session_(std::move(session)),
      options_(options),
      report_(std::move(report)),
      written_(std::move(written)) {
  // Set before the thread starts, since Run reads them. Starting as failing suppresses the first
  // warning, yet retryAt_ is still at its default, so the first write is not delayed.
  failing_ = lastFailureLocked_ = options_.knownLocked;
  thread_ = std::thread([this] { Run(); });
}

AnalyticsRecorder::~AnalyticsRecorder() { Close(); }

void AnalyticsRecorder::Record(const AnalyticsEvent& event, std::chrono::system_clock::time_point when) {
  bool warn = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    if (queue_.size() >= std::max<std::size_t>(options_.maxQueued, 1)) {
      // The oldest that the writer has not taken goes (or, with all of them taken, this one).
      ++dropped_;
      warn = !dropWarned_;
      dropWarned_ = true;
      // With a limit of 3 and 2 rows taken, the third goes and the new event takes its place. With
      // all 3 taken nothing is erased, and the size check below leaves the new event out.
      if (inFlight_ < queue_.size()) queue_.erase(queue_.begin() + static_cast<long>(inFlight_));
    }
    if (queue_.size() < std::max<std::size_t>(options_.maxQueued, 1)) queue_.push_back({event, when});
  }
  wake_.notify_one();
  if (warn)
    Tell(LogLevel::Warning, "More than " + std::to_string(options_.maxQueued) +
                                " analytics events wait for the store; the oldest are dropped");
}

bool AnalyticsRecorder::Flush(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Cuts a running back-off short, so that the writer tries now instead of at retryAt_.
  retryNow_ = true;
  wake_.notify_one();
  return idle_.wait_for(lock, timeout, [&] { return (queue_.empty() && !delivering_) || closed_; }) &&
         queue_.empty();
}

bool AnalyticsRecorder::Settle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queue_.empty() && !delivering_) return true;
  if (failing_) return false;
  return idle_.wait_for(lock, timeout,
                        [&] { return (queue_.empty() && !delivering_) || failing_ || closed_; }) &&
         queue_.empty();
}

// Joins the writer, so neither the report nor the written callback may call it. Events recorded
// before closed_ is set still enter the queue and, if not written, count as lost.
std::size_t AnalyticsRecorder::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || stopping_) return 0;
    stopping_ = true;
    retryNow_ = true;
    stopBy_ = std::chrono::steady_clock::now() + options_.closeWait;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  const std::size_t lost = queue_.size();
  queue_.clear();
  idle_.notify_all();
  return lost;
}

std::size_t AnalyticsRecorder::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

std::uint64_t AnalyticsRecorder::acknowledged() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return acknowledged_;
}

std::uint64_t AnalyticsRecorder::dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void AnalyticsRecorder::Run() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<AnalyticsStore::Row> batch;
  for (;;) {
    if (queue_.empty()) {
      idle_.notify_all();
      if (stopping_) break;
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      continue;
    }
    const auto now = Clock::now();
    // Close sets retryNow_, so a failing store gets one more try before this can end the loop.
    // After that a locked store is retried until stopBy_, and any other failure gives up at once.
    if (stopping_ && failing_ && (now >= stopBy_ || !lastFailureLocked_) && !retryNow_) break;
    if (failing_ && !retryNow_ && now < retryAt_) {
      wake_.wait_until(lock, stopping_ ? std::min(retryAt_, stopBy_) : retryAt_);
      continue;
    }
    retryNow_ = false;
    const std::size_t n = std::min(queue_.size(), kBatch);
    batch.assign(queue_.begin(), queue_.begin() + static_cast<long>(n));
    inFlight_ = n;
    lock.unlock();
    std::string error;
    bool locked = false;
    const bool ok = Write(batch, error, locked);
    lock.lock();
    inFlight_ = 0;
    if (ok) {
      // The taken rows are still the first n: Record never drops a row the writer has taken.
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
      acknowledged_ += n;
      backoff_ = std::chrono::milliseconds(0);
      const bool recovered = failing_;
      failing_ = false;
      // The callbacks run without the lock, so they may call queued() or Record(). The flag keeps
      // Flush and Settle waiting until they have returned, although the queue may already be
      // empty.
      delivering_ = true;
      lock.unlock();
      if (recovered) Tell(LogLevel::Info, "The analytics store takes events again; the waiting ones are written");
      if (written_) written_(n);
      lock.lock();
      delivering_ = false;
      continue;
    }
    // With the defaults the waits are 100, 200, 400 ms and so on to 3200, then 5000.
    backoff_ = backoff_.count() == 0 ? options_.firstRetry : std::min(backoff_ * 2, options_.maxRetry);
    retryAt_ = Clock::now() + backoff_;
    lastFailureLocked_ = locked;
    if (!failing_) {
      // Told before the spell shows as failing, so that whoever sees it failing has the report.
      lock.unlock();
      Tell(LogLevel::Warning, error + "; the events are kept in memory and written when the store takes them");
      lock.lock();
    }
    failing_ = true;
    idle_.notify_all();  // a Settle waiting gives up while the store fails
  }
  idle_.notify_all();
}

bool AnalyticsRecorder::Write(const std::vector<AnalyticsStore::Row>& rows, std::string& error, bool& locked) {
  if (!store_) {
    AnalyticsStore::Opened opened = AnalyticsStore::Open(dataDirectory_);
    if (!opened.store) {
      // This prefix would contradict the warning built in Run, which says that the events are kept
      // and written later.
      const std::string notRecorded = "Analytics events are not recorded this run: ";
      error = opened.warning.rfind(notRecorded, 0) == 0 ? opened.warning.substr(notRecorded.size())
                                                          : opened.warning;
      locked = opened.locked;
      return false;
    }
    if (!opened.warning.empty()) Tell(LogLevel::Warning, opened.warning);
    store_ = std::move(opened.store);
  }
  if (!store_->AppendAll(session_, rows, error)) {
    // The error text is the only sign of a lock here, and Run uses the result to decide whether
    // closing goes on waiting.
    locked = error.find("locked") != std::string::npos;
    return false;
  }
  std::int64_t pruned = 0;
  std::string pruneError;
  // The rows are already appended, so a failed prune must not return false: they would stay queued
  // and be appended again. Prune comes before the pruneWarned_ test because pruning has to go on
  // after the single warning. A maxRows of 0 or less turns it off.
  if (options_.maxRows > 0 && store_->Prune(options_.maxRows, pruned, pruneError) && pruned > 0 &&
      !pruneWarned_) {
    pruneWarned_ = true;
    Tell(LogLevel::Warning, "The analytics store '" + store_->path().string() + "' has reached its limit of " +
                                std::to_string(options_.maxRows) + " events; the oldest " +
                                std::to_string(pruned) + " were dropped to make room");
  }
  return true;
}

}  // namespace engine
