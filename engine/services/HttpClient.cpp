#include "engine/services/HttpClient.h"

#include <memory>

namespace engine {

void HttpClient::PostAsync(std::string url, HttpHeaders headers, std::string body, HttpCompletion done) {
  HttpRequest request{"POST", std::move(url), std::move(headers), std::move(body)};
  if (requestObserver_) requestObserver_(request);
  if (resultObserver_) {
    // Completions run only while the client is alive, so `this` is safe here.
    auto seen = std::make_shared<HttpRequest>(request);
    done = [this, seen, next = std::move(done)](const HttpResult& result) {
      if (resultObserver_) resultObserver_(*seen, result);
      if (next) next(result);
    };
  }
  Send(std::move(request), std::move(done));
}

}  // namespace engine
