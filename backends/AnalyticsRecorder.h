#pragma once
// Appends a run's analytics events to the local store on a thread of its own, so that no frame
// waits for a disk sync or for another program's lock on the file.
//
// Record() (main thread) only queues the event in memory. The writer thread takes everything
// queued at that moment and appends it in one transaction (full sync). A row is *acknowledged*
// once that transaction has committed: from then on it survives a crash or a power cut, and only
// acknowledged rows are ever forwarded to a collector. Events still queued are in memory only; a
// crash loses them, and the store then lags behind the stored progress (which is saved before a
// level's end is reported), never ahead of it.
//
// When the store cannot take the rows (locked by another program, a full or read-only disk), they
// stay queued and the writer tries again after a back-off that doubles up to `maxRetry`, opening
// the file afresh if it was never open. At most `maxQueued` events wait in memory (the oldest go
// first beyond that), and the store keeps at most `maxRows` rows (the oldest are pruned), so that
// neither memory nor the data folder grows without bound and the settings file always has room.
//
// Reports (a spell of failures starting and ending, pruning, dropping) go to `report` on the
// writer thread; the owner hands them to the main thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backends/AnalyticsStore.h"
#include "engine/core/Log.h"

namespace engine {

struct AnalyticsRecorderOptions {
  std::size_t maxQueued = 10000;
  std::int64_t maxRows = 20000;
  std::chrono::milliseconds firstRetry{100};
  std::chrono::milliseconds maxRetry{5000};
  // How long closing waits for a locked store before the events still queued are given up.
  std::chrono::milliseconds closeWait{2000};
  // The store was found locked already (and that was reported): no second warning for it.
  bool knownLocked = false;
};

class AnalyticsRecorder {
 public:
  using Report = std::function<void(LogLevel level, const std::string& text)>;
  // Rows were acknowledged (writer thread).
  using Written = std::function<void(std::size_t rows)>;

  // `store` may be empty: the writer opens the store of `dataDirectory` itself when it has rows.
  AnalyticsRecorder(std::filesystem::path dataDirectory, std::unique_ptr<AnalyticsStore> store,
                    std::string session, AnalyticsRecorderOptions options, Report report, Written written);
  // Closes (see Close).
  ~AnalyticsRecorder();
  AnalyticsRecorder(const AnalyticsRecorder&) = delete;
  AnalyticsRecorder& operator=(const AnalyticsRecorder&) = delete;

  // Queues the event; never waits for the disk.
  void Record(const AnalyticsEvent& event,
              std::chrono::system_clock::time_point when = std::chrono::system_clock::now());
  // Tries to write what is queued at once and waits until all of it is acknowledged or `timeout`
  // has passed. True when nothing is left queued.
  bool Flush(std::chrono::milliseconds timeout);
  // Like Flush, but returns at once while the store is failing (locked, full): a forwarding run on
  // the virtual clock calls it after each frame, so that its rows are committed frame by frame, in
  // one transaction per frame, and when they are sent does not depend on the disk's speed.
  bool Settle(std::chrono::milliseconds timeout);
  // Writes what is queued (waiting up to closeWait while the store is locked) and stops the
  // writer. Returns how many events could not be written and are lost. Later calls return 0.
  std::size_t Close();

  std::size_t queued() const;
  std::uint64_t acknowledged() const;
  // Events dropped because the memory queue was full.
  std::uint64_t dropped() const;

 private:
  void Run();
  // Writer thread, without the lock held.
  bool Write(const std::vector<AnalyticsStore::Row>& rows, std::string& error, bool& locked);
  void Tell(LogLevel level, const std::string& text) {
    if (report_) report_(level, text);
  }

  const std::filesystem::path dataDirectory_;
  std::unique_ptr<AnalyticsStore> store_;  // the writer thread's
  bool pruneWarned_ = false;               // the writer thread's
  const std::string session_;
  const AnalyticsRecorderOptions options_;
  Report report_;
  Written written_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // for the writer
  std::condition_variable idle_;  // for Flush
  std::deque<AnalyticsStore::Row> queue_;
  std::size_t inFlight_ = 0;  // rows taken by the writer, not yet acknowledged or given back
  std::uint64_t acknowledged_ = 0;
  std::uint64_t dropped_ = 0;
  bool dropWarned_ = false;
  bool failing_ = false;
  bool lastFailureLocked_ = false;
  bool retryNow_ = false;
  bool delivering_ = false;  // rows acknowledged, their report and callback still running
  bool stopping_ = false;
  bool closed_ = false;
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::steady_clock::time_point stopBy_{};
  std::chrono::milliseconds backoff_{0};
  std::thread thread_;
};

}  // namespace engine
