#include "backends/BackgroundHttpClient.h"

#include <httplib.h>

#include <charconv>
#include <string_view>

#include "engine/core/World.h"

namespace engine {

namespace {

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
  for (char c : t.host)
    if (c == '@' || c == '?' || c == '#' || c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x21 ||
        (c == ':' && authority.front() != '['))
      return "bad host";
  if (!portText.empty()) {
    int port = 0;
    auto [p, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (ec != std::errc() || p != portText.data() + portText.size() || port < 1 || port > 65535)
      return "bad port";
    t.port = port;
  }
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

template <class Rep, class Period>
std::pair<time_t, time_t> SecondsAndMicros(std::chrono::duration<Rep, Period> d) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  if (us < 0) us = 0;
  return {static_cast<time_t>(us / 1000000), static_cast<time_t>(us % 1000000)};
}

}  // namespace

BackgroundHttpClient::BackgroundHttpClient(World& world, BackgroundHttpOptions options)
    : options_(options),
      mailbox_(MainThreadMailbox::AttachTo(world)),
      outstanding_(std::make_shared<std::atomic<std::size_t>>(0)) {
  worker_ = std::thread([this] { Work(); });
}

BackgroundHttpClient::~BackgroundHttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    // Shuts the socket of the exchange in progress, which then ends at once with an error.
    if (current_) current_->stop();
  }
  wake_.notify_all();
  worker_.join();
  mailbox_->Close();
}

std::size_t BackgroundHttpClient::Pending() const { return outstanding_->load(); }

std::size_t BackgroundHttpClient::Queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void BackgroundHttpClient::Send(HttpRequest request, HttpCompletion done) {
  outstanding_->fetch_add(1);
  {
    std::lock_guard lock(mutex_);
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
      if (stopping_) return;
    }
    Finish(std::move(job.done), std::move(result));
  }
}

HttpResult BackgroundHttpClient::Perform(const HttpRequest& request) {
  Target target;
  if (std::string error = ParseHttpUrl(request.url, target); !error.empty())
    return Failure(error + ": " + request.url);

  httplib::Request req;
  req.method = request.method;
  req.path = target.path;
  req.body = request.body;
  for (const auto& [name, value] : request.headers) {
    if (!SafeHeader(name, value)) return Failure("header '" + name + "' is not allowed");
    req.headers.emplace(name, value);
  }
  std::string body;
  bool tooLong = false;
  req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
    if (body.size() + n > options_.maxResponseBytes) {
      tooLong = true;
      return false;
    }
    body.append(data, n);
    return true;
  };

  httplib::ClientImpl client(target.host, target.port);
  auto [cs, cu] = SecondsAndMicros(options_.connectTimeout);
  auto [rs, ru] = SecondsAndMicros(options_.readTimeout);
  auto [ws, wu] = SecondsAndMicros(options_.writeTimeout);
  client.set_connection_timeout(cs, cu);
  client.set_read_timeout(rs, ru);
  client.set_write_timeout(ws, wu);
  client.set_keep_alive(false);
  client.set_follow_location(false);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return Failure("client stopped");
    current_ = &client;
  }
  httplib::Response res;
  httplib::Error error = httplib::Error::Success;
  bool sent = client.send(req, res, error);
  {
    std::lock_guard lock(mutex_);
    current_ = nullptr;
  }
  if (tooLong) return Failure("answer longer than " + std::to_string(options_.maxResponseBytes) + " bytes");
  if (!sent) return Failure(httplib::to_string(error));
  HttpResult result;
  result.responded = true;
  result.status = res.status;
  result.body = std::move(body);
  return result;
}

}  // namespace engine
