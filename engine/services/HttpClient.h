#pragma once
// Web requests behind an interface. PostAsync hands a request over and returns at once; the
// exchange runs elsewhere (a background worker in the real client) and never blocks a frame.
// A completion, when given, runs later on the main thread, in the input step of a frame of the
// client's world, never inside PostAsync.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string url;
  HttpHeaders headers;
  std::string body;
};

struct HttpResult {
  // A response came back (whatever its status). False for a refused connection, a timeout, a
  // request the client could not take, a malformed request.
  bool responded = false;
  int status = 0;
  std::string body;
  // What went wrong when there was no response.
  std::string error;

  bool ok() const { return responded && status >= 200 && status < 300; }
};

using HttpCompletion = std::function<void(const HttpResult&)>;

class HttpClient {
 public:
  using RequestObserver = std::function<void(const HttpRequest&)>;
  using ResultObserver = std::function<void(const HttpRequest&, const HttpResult&)>;

  virtual ~HttpClient() = default;

  // Sends `body` with a POST to `url` ("http://host:port/path"). Returns at once.
  void PostAsync(std::string url, HttpHeaders headers, std::string body, HttpCompletion done = {});

  // Requests handed over whose exchange or completion has not finished yet.
  virtual std::size_t Pending() const = 0;

  // Sees every request as it is handed over, on the caller's thread (the trace's `http` lines).
  void SetRequestObserver(RequestObserver observer) { requestObserver_ = std::move(observer); }
  // Sees every result on the main thread, before the request's own completion.
  void SetResultObserver(ResultObserver observer) { resultObserver_ = std::move(observer); }

 protected:
  // Takes the request over. `done` may be empty; when set, the implementation runs it exactly
  // once on the main thread, and only while the client is alive.
  virtual void Send(HttpRequest request, HttpCompletion done) = 0;

 private:
  RequestObserver requestObserver_;
  ResultObserver resultObserver_;
};

}  // namespace engine
