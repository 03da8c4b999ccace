/*
 * Runs HTTP requests one at a time on a worker thread and hands each result back through a mailbox
 * attached to the World. Send queues a job or refuses it when the queue is full; Work takes jobs
 * in order, Perform checks and runs each one, and Finish posts the completion. The network code is
 * in a module loaded at run time, so a module that fails to load becomes a failed result. One
 * mutex guards the queue, the stop flag and the pointer to the running exchange, and it is not
 * held while an exchange runs.
 */
#include "backends/BackgroundHttpClient.h"

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <vector>

#include "backends/HttpExchange.h"
#include "engine/core/World.h"

namespace engine {

namespace {

#ifndef SILLAGE_HTTP_MODULE
// With no slash in the name, dlopen looks it up on the loader's search path.
#define SILLAGE_HTTP_MODULE "sillage-http.so"
#endif
constexpr const char* kHttpModuleName = "sillage-http.so";

// The port stays 80 when the URL names none.
struct Target {
  std::string host;
  int port = 80;
  std::string path;
};

// "http://host[:port][/path]"; host may be a bracketed IPv6 literal. Empty error when it parses.
std::string ParseHttpUrl(std::string_view url, Target& t) {
  constexpr std::string_view kScheme = "http://";
  if (url.substr(0, kScheme.size()) != kScheme) return "only http:// URLs are sent";
  std::string_view rest = url.substr(kScheme.size());
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  t.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  std::string_view portText;
  // "[::1]:8080" gives host "::1" and port text "8080"; the brackets keep the address's own colons
  // apart from the port's.
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return "unclosed IPv6 host";
    t.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return "bad host";
      portText = after.substr(1);
      if (portText.empty()) return "empty port";
    }
  } else {
    std::size_t colon = authority.rfind(':');
    t.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return "empty port";
    }
  }
  if (t.host.empty()) return "no host";
  // A colon is accepted only from a bracketed host: "a:b:80" splits at its last colon into "a:b"
  // and "80", and is refused here.
  for (char c : t.host)
    if (c == '@' || c == '?' || c == '#' || c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x21 ||
        (c == ':' && authority.front() != '['))
      return "bad host";
  if (!portText.empty()) {
    int port = 0;
    auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // Parsing must consume the whole text, so "80x" fails, as do 0 and 65536.
    if (ec != std::errc() || p != portText.data() + portText.size() || port < 1 || port > 65535)
      return "bad port";
    t.port = port;
  }
  // A space or line break would end the path early in the request line. The cast lets bytes from
  // 0x80 up through where char is signed.
  for (char c : t.path)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return "bad path";
  return {};
}

// Names and values that would let a header break out of its line are refused.
bool SafeHeader(const std::string& name, const std::string& value) {
  if (name.empty()) return false;
  for (char c : name)
    if (c == ':' || static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;
  for (char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

HttpResult Failure(std::string error) {
  HttpResult r;
  r.error = std::move(error);
  return r;
}

std::chrono::microseconds NotNegative(std::chrono::milliseconds d) {
  return std::max(std::chrono::microseconds(0), std::chrono::duration_cast<std::chrono::microseconds>(d));
}

// The HTTP module, loaded once, on the first request: from beside the executable, else from where
// the build put it. Null with `error` set when it cannot be loaded.
SillageHttpExchangeFn HttpModule(std::string& error) {
  static std::once_flag once;
  static SillageHttpExchangeFn entry = nullptr;
  static std::string failure;
  // The outcome is kept either way: after a failed load, later requests get the same error without
  // another try.
  std::call_once(once, [] {
    std::vector<std::string> places;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) places.push_back((self.parent_path() / kHttpModuleName).string());
    places.push_back(SILLAGE_HTTP_MODULE);
    for (const std::string& place : places) {
      void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        if (failure.empty()) failure = ::dlerror();
        continue;
      }
      if ((entry = reinterpret_cast<SillageHttpExchangeFn>(::dlsym(module, "sillage_http_exchange")))) return;
      failure = place + " has no HTTP exchange";
    }
    failure = "the HTTP module cannot be loaded (" + failure + ")";
  });
  // An earlier place may have left text in `failure` although a later one worked, so `entry`
  // decides.
  if (!entry) error = failure;
  return entry;
}

}  // namespace

BackgroundHttpClient::BackgroundHttpClient(World& world, BackgroundHttpOptions options)
    : options_(options),
      mailbox_(MainThreadMailbox::AttachTo(world)),
      outstanding_(std::make_shared<std::atomic<std::size_t>>(0)) {
  // Started last, because Work uses the other members at once.
  worker_ = std::thread([this] { Work(); });
}

BackgroundHttpClient::~BackgroundHttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    // Shuts the socket of the exchange in progress, which then ends at once with an error.
    if (current_) current_->Stop();
  }
  wake_.notify_all();
  // Joined with the mutex released, since the worker needs it to see the stop; the mailbox closes
  // after that, when the worker can no longer post.
  worker_.join();
  mailbox_->Close();
}

std::size_t BackgroundHttpClient::Pending() const { return outstanding_->load(); }

std::size_t BackgroundHttpClient::Queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void BackgroundHttpClient::Send(HttpRequest request, HttpCompletion done) {
  // Counted before the job is visible to the worker, which could otherwise finish it and take the
  // unsigned count below zero.
  outstanding_->fetch_add(1);
  {
    std::lock_guard lock(mutex_);
    // The running job has left the queue and does not count: with a capacity of 2, one can run
    // while two wait.
    if (queue_.size() < options_.queueCapacity) {
      queue_.push_back(Job{std::move(request), std::move(done)});
      wake_.notify_one();
      return;
    }
  }
  dropped_.fetch_add(1);
  Finish(std::move(done), Failure("request queue full"));
}

void BackgroundHttpClient::Finish(HttpCompletion done, HttpResult result) {
  if (!done) {
    outstanding_->fetch_sub(1);
    return;
  }
  // Captures the shared counter, not the client, so the posted call never touches the client. The
  // count drops first, so `done` no longer sees its own request as pending.
  mailbox_->Post([done = std::move(done), result = std::move(result), count = outstanding_] {
    count->fetch_sub(1);
    done(result);
  });
}

void BackgroundHttpClient::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    HttpResult result = Perform(job.request);
    {
      std::lock_guard lock(mutex_);
      // After a stop the result is discarded and its completion is not called.
      if (stopping_) return;
    }
    Finish(std::move(job.done), std::move(result));
  }
}

HttpResult BackgroundHttpClient::Perform(const HttpRequest& request) {
  Target target;
  if (std::string error = ParseHttpUrl(request.url, target); !error.empty())
    return Failure(error + ": " + request.url);

  HttpExchangeRequest req;
  req.method = request.method;
  req.host = target.host;
  req.port = target.port;
  req.path = target.path;
  req.body = request.body;
  for (const auto& [name, value] : request.headers) {
    if (!SafeHeader(name, value)) return Failure("header '" + name + "' is not allowed");
    req.headers.emplace_back(name, value);
  }
  req.connectTimeout = NotNegative(options_.connectTimeout);
  req.readTimeout = NotNegative(options_.readTimeout);
  req.writeTimeout = NotNegative(options_.writeTimeout);
  req.maxResponseBytes = options_.maxResponseBytes;

  std::string loadError;
  const SillageHttpExchangeFn make = HttpModule(loadError);
  if (!make) return Failure(loadError);
  std::unique_ptr<HttpExchange> exchange(make(req));
  {
    std::lock_guard lock(mutex_);
    // Checked under the lock that publishes `current_`: the destructor either finds the exchange
    // to stop, or has already set the flag and the exchange never runs.
    if (stopping_) return Failure("client stopped");
    current_ = exchange.get();
  }
  HttpExchangeResult res = exchange->Run();
  {
    std::lock_guard lock(mutex_);
    // Cleared before `exchange` is destroyed, so the destructor cannot call Stop on a dead object.
    current_ = nullptr;
  }
  if (res.tooLong)
    return Failure("answer longer than " + std::to_string(options_.maxResponseBytes) + " bytes");
  if (!res.responded) return Failure(res.error);
  HttpResult result;
  result.responded = true;
  result.status = res.status;
  result.body = std::move(res.body);
  return result;
}

}  // namespace engine
