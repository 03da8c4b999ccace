#pragma once
// One HTTP exchange, as BackgroundHttpClient's worker hands it to the HTTP module
// (sillage-http.so, which holds cpp-httplib with its TLS and compression libraries). The worker
// loads the module on its first request, so a run that sends nothing never loads those libraries
// and starts without them.

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpExchangeRequest {
  std::string method;
  std::string host;
  int port = 80;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::microseconds connectTimeout{0};
  std::chrono::microseconds readTimeout{0};
  std::chrono::microseconds writeTimeout{0};
  // A longer answer is cut off: `tooLong` is set and the exchange fails.
  std::size_t maxResponseBytes = 0;
};

struct HttpExchangeResult {
  bool responded = false;
  bool tooLong = false;
  int status = 0;
  std::string body;
  std::string error;  // why there was no answer
};

class HttpExchange {
 public:
  virtual ~HttpExchange() = default;
  // Sends the request and waits for the answer (or a timeout, or Stop).
  virtual HttpExchangeResult Run() = 0;
  // From another thread: ends Run at once, with an error.
  virtual void Stop() = 0;
};

}  // namespace engine

// The module's entry point: a new exchange for the request, which the caller deletes.
extern "C" engine::HttpExchange* sillage_http_exchange(const engine::HttpExchangeRequest& request);
// Its type, for the loader.
using SillageHttpExchangeFn = decltype(&sillage_http_exchange);
