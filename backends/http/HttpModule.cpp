// The HTTP module: one exchange over cpp-httplib, built as a library of its own that the client
// loads on its first request (see backends/HttpExchange.h).
#include <httplib.h>

#include "backends/HttpExchange.h"

namespace engine {
namespace {

class HttplibExchange final : public HttpExchange {
 public:
  // Each timeout is split into whole seconds and leftover microseconds, as the client's setters
  // take them: 1,500,000 µs becomes 1 s and 500,000 µs. Redirects are not followed, so a 302 comes
  // back to the caller as the status.
  explicit HttplibExchange(const HttpExchangeRequest& request)
      : request_(request), client_(request.host, request.port) {
    auto seconds = [](std::chrono::microseconds d) { return static_cast<time_t>(d.count() / 1000000); };
    auto micros = [](std::chrono::microseconds d) { return static_cast<time_t>(d.count() % 1000000); };
    client_.set_connection_timeout(seconds(request.connectTimeout), micros(request.connectTimeout));
    client_.set_read_timeout(seconds(request.readTimeout), micros(request.readTimeout));
    client_.set_write_timeout(seconds(request.writeTimeout), micros(request.writeTimeout));
    client_.set_keep_alive(false);
    client_.set_follow_location(false);
  }

  HttpExchangeResult Run() override {
    HttpExchangeResult result;
    httplib::Request req;
    req.method = request_.method;
    req.path = request_.path;
    req.body = request_.body;
    for (const auto& [name, value] : request_.headers) req.headers.emplace(name, value);
    req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
      // Tested before appending, so the body never grows past the limit: with a limit of 100 and
      // 90 bytes held, a chunk of 10 fits, while one of 11 is dropped whole and ends the transfer.
      if (result.body.size() + n > request_.maxResponseBytes) {
        result.tooLong = true;
        return false;
      }
      result.body.append(data, n);
      return true;
    };
    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    // A refusal by the receiver above also fails the send, so `tooLong` comes with an error and
    // perhaps a partial body. A 404 is no failure here: it counts as a response.
    if (!client_.send(req, res, error)) {
      result.error = httplib::to_string(error);
      return result;
    }
    result.responded = true;
    result.status = res.status;
    return result;
  }

  void Stop() override { client_.stop(); }

 private:
  const HttpExchangeRequest request_;
  httplib::ClientImpl client_;
};

}  // namespace
}  // namespace engine

// The C linkage keeps the symbol's name unmangled, so a loader can look it up by that name. The
// caller owns the returned object.
extern "C" __attribute__((visibility("default"))) engine::HttpExchange* sillage_http_exchange(
    const engine::HttpExchangeRequest& request) {
  return new engine::HttplibExchange(request);
}
