#pragma once
// The real HTTP client: POSTs run one after another on a background worker, so a frame never
// waits for the network. The queue is bounded: when it is full a new request is refused at once
// (counted, and its completion told so) instead of blocking the caller. Connect, read and write
// timeouts bound every exchange, so a server that is down or never answers costs nothing but the
// worker's time. Only plain http:// URLs are sent. The worker loads the HTTP library with the
// first request (see HttpExchange.h). Completions run on the main thread, in the input step of
// the world the client was made for. The destructor stops the worker promptly, cutting an
// exchange in progress short; requests still queued then are dropped unanswered.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/services/HttpClient.h"
#include "engine/services/MainThreadMailbox.h"

namespace engine {

class World;
class HttpExchange;

struct BackgroundHttpOptions {
  std::chrono::milliseconds connectTimeout{1000};
  std::chrono::milliseconds readTimeout{2000};
  std::chrono::milliseconds writeTimeout{2000};
  // Requests waiting for the worker, the one in progress not counted.
  std::size_t queueCapacity = 64;
  // A longer answer is cut off and reported as a failure: a local server cannot flood memory.
  std::size_t maxResponseBytes = 1 << 20;
};

class BackgroundHttpClient final : public HttpClient {
 public:
  explicit BackgroundHttpClient(World& world, BackgroundHttpOptions options = {});
  ~BackgroundHttpClient() override;
  BackgroundHttpClient(const BackgroundHttpClient&) = delete;
  BackgroundHttpClient& operator=(const BackgroundHttpClient&) = delete;

  std::size_t Pending() const override;
  // Requests waiting for the worker right now.
  std::size_t Queued() const;
  // Requests refused because the queue was full.
  std::uint64_t DroppedCount() const { return dropped_.load(); }

 protected:
  void Send(HttpRequest request, HttpCompletion done) override;

 private:
  struct Job {
    HttpRequest request;
    HttpCompletion done;
  };
  void Work();
  HttpResult Perform(const HttpRequest& request);
  // Hands a finished job's result to the main thread (or just counts it done).
  void Finish(HttpCompletion done, HttpResult result);

  BackgroundHttpOptions options_;
  std::shared_ptr<MainThreadMailbox> mailbox_;
  // Requests taken and not yet finished (exchange or completion outstanding). Shared with the
  // mailbox's tasks, which count a completion done when it has run.
  std::shared_ptr<std::atomic<std::size_t>> outstanding_;
  std::atomic<std::uint64_t> dropped_{0};

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  // The exchange in progress, so the destructor can cut it short. Guarded by mutex_.
  HttpExchange* current_ = nullptr;
  std::thread worker_;
};

}  // namespace engine
