#pragma once
// Sends the analytics store's rows to a collector, oldest first, in batches: one JSON POST
//
//   {"session": "<this run>", "events": [{"id": 7, "time": "2026-12-23T10:15:30.123Z",
//     "session": "<the run that recorded it>", "sdk": "publisher", "event": "level_started",
//     "values": {"level": 0}}, ...]}
//
// through the engine's HTTP client. At most one batch is in flight. Rows are deleted only after
// the collector answered it with a 2xx status; when there is no answer or another status, the
// same rows are tried again after a back-off on the world's real (unscaled) clock that doubles
// from `initialBackoff` up to `maxBackoff` and resets on success. So nothing is lost: rows still
// in the store at exit go out in the next run (a batch cut short at exit may reach the collector
// twice; its ids tell the copies apart).
//
// All work happens in a frame hook of the world (input step) and in the client's completions on
// the main thread; a frame never waits for the network. The collector going down is logged once
// as a warning and its return once as info; request bodies are never logged.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/AnalyticsStore.h"
#include "engine/services/HttpClient.h"

namespace engine {

class World;

struct AnalyticsForwarderOptions {
  std::size_t batchSize = 50;
  // Real seconds a new event waits for others to join its batch (a full batch goes at once).
  double flushDelay = 2.0;
  double initialBackoff = 1.0;
  double maxBackoff = 60.0;
};

// Empty when `url` is a collector address the game sends to: http://host[:port][/path], no
// user name or password, no fragment, no spaces or control characters. Otherwise what is wrong.
std::string CheckCollectorUrl(const std::string& url);
// The URL for messages: its query (which may carry a key) is left out.
std::string CollectorUrlForMessages(const std::string& url);

class AnalyticsForwarder : public std::enable_shared_from_this<AnalyticsForwarder> {
 public:
  // A forwarder that works in every frame of `world` while the returned pointer is held. `store`
  // and `http` must outlive it; `url` must pass CheckCollectorUrl. Rows already in the store go
  // out in the first frame.
  static std::shared_ptr<AnalyticsForwarder> Install(World& world, AnalyticsStore& store, HttpClient& http,
                                                     std::string url, std::string session,
                                                     AnalyticsForwarderOptions options = {});

  // Rows were appended: they go out after the flush delay (or sooner with a full batch).
  void Wake(std::size_t rows = 1);
  // One frame's work: sends the next batch when one is due and none is in flight.
  void Tick();

  bool inFlight() const { return inFlight_; }
  bool collectorDown() const { return down_; }
  // The wait after the last failure (0 while the collector answers).
  double backoff() const { return backoff_; }
  // Real time at which the next batch may go.
  double nextAttempt() const { return nextAttempt_; }
  std::uint64_t rowsDelivered() const { return rowsDelivered_; }
  std::uint64_t batchesDelivered() const { return batchesDelivered_; }

  AnalyticsForwarder(World& world, AnalyticsStore& store, HttpClient& http, std::string url,
                     std::string session, AnalyticsForwarderOptions options);

 private:
  void Done(const std::vector<std::int64_t>& ids, const HttpResult& result);
  // The collector did not take the batch: wait, and warn when it was answering until now.
  void Failed(const std::string& why);
  void BackOff();

  World& world_;
  AnalyticsStore& store_;
  HttpClient& http_;
  std::string url_;
  std::string session_;
  AnalyticsForwarderOptions options_;

  // Rows above this id have not been delivered in this run (ids of delivered rows whose
  // deletion failed are not sent again until the next run).
  std::int64_t deliveredThrough_ = 0;
  bool pending_ = true;       // the store may hold rows not yet delivered
  std::size_t appended_ = 0;  // rows appended since the last batch was read
  bool inFlight_ = false;
  bool down_ = false;
  bool storeWarned_ = false;
  double backoff_ = 0;
  double nextAttempt_ = 0;
  std::uint64_t rowsDelivered_ = 0;
  std::uint64_t batchesDelivered_ = 0;
};

}  // namespace engine
