/*
 * Drains stored analytics events to an HTTP collector from the frame loop, one POST at a time. The
 * hook set by Install runs Tick, which reads a batch from the store and posts it; the completion
 * returns through Done, which deletes the rows or passes to Failed and BackOff. Wake only marks
 * work as pending and moves the time of the next attempt. Whether a frame sends depends on
 * pending_, inFlight_ and nextAttempt_ together.
 */
#include "backends/AnalyticsForwarder.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "engine/core/World.h"

namespace engine {

namespace {

constexpr std::size_t kMaxUrlLength = 2048;

bool HostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

}  // namespace

// Returns the first problem found, worded without a subject ("has no host").
std::string CheckCollectorUrl(const std::string& url) {
  constexpr std::string_view kScheme = "http://";
  if (url.empty()) return "is empty";
  if (url.size() > kMaxUrlLength) return "is longer than " + std::to_string(kMaxUrlLength) + " characters";
  // Without the cast, bytes from 0x80 up would be negative where char is signed and be taken for
  // control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return "holds a space or a control character";
  if (std::string_view(url).substr(0, kScheme.size()) != kScheme)
    return "must start with http:// (the only scheme the game sends to)";
  std::string_view rest = std::string_view(url).substr(kScheme.size());
  const std::size_t end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  const std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  if (authority.find('@') != std::string_view::npos) return "must not hold a user name or password";
  if (!tail.empty() && tail.front() != '/') return "needs a '/' before its query";
  if (tail.find('#') != std::string_view::npos) return "must not hold a fragment (#)";

  std::string_view host = authority, port;
  // Brackets are handled before the split at a colon, because an IPv6 address holds colons itself:
  // "[::1]:8080" gives host "::1" and port "8080".
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return "has an unclosed IPv6 host";
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return "has a bad host";
      port = after.substr(1);
      if (port.empty()) return "has an empty port";
    }
    if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
      return "has a bad IPv6 host";
  } else {
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return "has an empty port";
    }
    if (host.empty()) return "has no host";
    if (!std::all_of(host.begin(), host.end(), HostCharacter)) return "has a bad host";
  }
  // An empty port here means that none was given. The whole text must be consumed, so "80x" fails,
  // as does a number too large for an int.
  if (!port.empty()) {
    int number = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (ec != std::errc() || p != port.data() + port.size() || number < 1 || number > 65535)
      return "has a bad port (1 to 65535)";
  }
  return {};
}

std::string CollectorUrlForMessages(const std::string& url) {
  const std::size_t query = url.find('?');
  return query == std::string::npos ? url : url.substr(0, query) + "?...";
}

std::shared_ptr<AnalyticsForwarder> AnalyticsForwarder::Install(World& world, AnalyticsStore& store,
                                                                HttpClient& http, std::string url,
                                                                std::string session,
                                                                AnalyticsForwarderOptions options) {
  auto forwarder =
      std::make_shared<AnalyticsForwarder>(world, store, http, std::move(url), std::move(session), options);
  // The hook holds a weak pointer, so dropping the returned one ends the work instead of the world
  // keeping the forwarder alive.
  std::weak_ptr<AnalyticsForwarder> weak = forwarder;
  world.AddStageHook(FrameStage::Input, [weak] {
    if (auto f = weak.lock()) f->Tick();
  });
  return forwarder;
}

AnalyticsForwarder::AnalyticsForwarder(World& world, AnalyticsStore& store, HttpClient& http, std::string url,
                                       std::string session, AnalyticsForwarderOptions options)
    : world_(world),
      store_(store),
      http_(http),
      url_(std::move(url)),
      session_(std::move(session)),
      options_(options) {
  // With 0, Wake would take any append for a full batch and Tick would ask the store for no rows.
  if (options_.batchSize == 0) options_.batchSize = 1;
  nextAttempt_ = world_.clock().realTime();
}

// Only the append that ends an idle spell starts the flush delay; later ones do not push it back.
// With a delay of 2 s, rows at 10 s and 11 s both go at 12 s.
void AnalyticsForwarder::Wake(std::size_t rows) {
  const double now = world_.clock().realTime();
  appended_ += rows;
  if (!pending_) {
    pending_ = true;
    nextAttempt_ = std::max(nextAttempt_, now + options_.flushDelay);
  }
  // Enough for a whole batch: no need to wait for more (unless the collector is being waited for).
  if (appended_ >= options_.batchSize && backoff_ <= 0) nextAttempt_ = std::min(nextAttempt_, now);
}

void AnalyticsForwarder::Tick() {
  if (inFlight_ || !pending_) return;
  if (world_.clock().realTime() < nextAttempt_ - kTimeEpsilon) return;

  std::vector<StoredAnalyticsEvent> rows;
  std::string error;
  // A store that cannot be read shares the collector's back-off but has its own warning flag,
  // cleared by the next good read, so each spell of failures is logged once.
  if (!store_.Oldest(options_.batchSize, deliveredThrough_, rows, error)) {
    BackOff();
    if (!storeWarned_) world_.log().Write(LogLevel::Warning, error + "; sending is tried again later");
    storeWarned_ = true;
    return;
  }
  storeWarned_ = false;
  // Reached, for example, when exactly 50 rows were waiting with a batch size of 50: the full
  // batch left pending_ set, and this read finds nothing more.
  if (rows.empty()) {
    pending_ = false;
    return;
  }
  // A full batch may have more behind it; otherwise the next append wakes us.
  pending_ = rows.size() == options_.batchSize;
  appended_ = 0;

  nlohmann::json events = nlohmann::json::array();
  std::vector<std::int64_t> ids;
  ids.reserve(rows.size());
  for (const StoredAnalyticsEvent& row : rows) {
    events.push_back({{"id", row.id},
                      {"time", row.time},
                      {"session", row.session},
                      {"sdk", row.sdk},
                      {"event", row.event},
                      {"values", row.values}});
    ids.push_back(row.id);
  }
  nlohmann::json body = {{"session", session_}, {"events", std::move(events)}};
  inFlight_ = true;
  // Needs a shared_ptr owner: otherwise the weak pointer is empty, Done never runs and inFlight_
  // stays set, which stops all sending.
  std::weak_ptr<AnalyticsForwarder> weak = weak_from_this();
  // The replace handler swaps invalid UTF-8 for a replacement character; the default one would
  // throw.
  http_.PostAsync(url_, {{"Content-Type", "application/json"}},
                  body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  [weak, ids = std::move(ids)](const HttpResult& result) {
                    if (auto self = weak.lock()) self->Done(ids, result);
                  });
}

void AnalyticsForwarder::Done(const std::vector<std::int64_t>& ids, const HttpResult& result) {
  inFlight_ = false;
  if (!result.ok()) {
    Failed(result.responded ? "answered with status " + std::to_string(result.status) : result.error);
    return;
  }
  // Tick never posts an empty batch, so back() exists. This mark moves before the delete is tried,
  // so a failed delete cannot make the next Tick read the same rows.
  deliveredThrough_ = std::max(deliveredThrough_, ids.back());
  rowsDelivered_ += ids.size();
  ++batchesDelivered_;
  if (down_) {
    down_ = false;
    world_.log().Write(LogLevel::Info, "The analytics collector " + CollectorUrlForMessages(url_) +
                                           " answers again; sending the stored events");
  }
  backoff_ = 0;
  std::string error;
  if (!store_.Delete(ids, error)) {
    world_.log().Write(LogLevel::Warning,
                       error + "; the delivered events stay in the store and go out again in the next run");
  }
}

void AnalyticsForwarder::BackOff() {
  // Tick clears pending_ for a batch that was not full, so without this a failed one would wait
  // for the next append. The default waits run 1, 2, 4 and so on to 32, then 60 s.
  pending_ = true;
  backoff_ = backoff_ <= 0 ? options_.initialBackoff : std::min(backoff_ * 2, options_.maxBackoff);
  nextAttempt_ = world_.clock().realTime() + backoff_;
}

void AnalyticsForwarder::Failed(const std::string& why) {
  BackOff();
  if (down_) return;
  down_ = true;
  world_.log().Write(LogLevel::Warning, "The analytics collector " + CollectorUrlForMessages(url_) +
                                            " cannot take events (" + why +
                                            "); they stay in the store and are sent when it answers");
}

}  // namespace engine
