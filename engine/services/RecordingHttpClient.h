#pragma once
// An HTTP client that sends nothing: it keeps every request with the frame and times it was
// handed over, and answers each through its responder (200 with an empty body unless told
// otherwise). Answers reach their completions like the real client's do: on the main thread,
// in the input step of the next frame, never inside PostAsync.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/HttpClient.h"
#include "engine/services/MainThreadMailbox.h"

namespace engine {

class World;

struct RecordedHttpRequest {
  HttpRequest request;
  std::int64_t frame;
  double time;      // scaled game seconds
  double realTime;  // unscaled seconds
};

class RecordingHttpClient final : public HttpClient {
 public:
  using Responder = std::function<HttpResult(const HttpRequest&)>;

  explicit RecordingHttpClient(World& world);
  ~RecordingHttpClient() override;

  std::size_t Pending() const override { return mailbox_->Waiting(); }

  const std::vector<RecordedHttpRequest>& requests() const { return requests_; }
  // The bodies in the order they were handed over.
  std::vector<std::string> Bodies() const;
  void Clear() { requests_.clear(); }
  void SetResponder(Responder responder) { responder_ = std::move(responder); }

 protected:
  void Send(HttpRequest request, HttpCompletion done) override;

 private:
  World& world_;
  std::shared_ptr<MainThreadMailbox> mailbox_;
  std::vector<RecordedHttpRequest> requests_;
  Responder responder_;
};

}  // namespace engine
