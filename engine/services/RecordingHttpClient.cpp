/*
 * Records each request with the world's clock times and, when a completion was given, works out
 * the answer at once but posts its delivery to a mailbox. Destruction closes the mailbox, which
 * drops completions still waiting.
 */
#include "engine/services/RecordingHttpClient.h"

#include "engine/core/World.h"

namespace engine {

RecordingHttpClient::RecordingHttpClient(World& world)
    : world_(world), mailbox_(MainThreadMailbox::AttachTo(world)) {}

RecordingHttpClient::~RecordingHttpClient() { mailbox_->Close(); }

std::vector<std::string> RecordingHttpClient::Bodies() const {
  std::vector<std::string> out;
  out.reserve(requests_.size());
  for (const auto& r : requests_) out.push_back(r.request.body);
  return out;
}

void RecordingHttpClient::Send(HttpRequest request, HttpCompletion done) {
  const Clock& clock = world_.clock();
  requests_.push_back(RecordedHttpRequest{request, clock.frame(), clock.time(), clock.realTime()});
  // Without a completion the responder is not asked and Pending does not rise.
  if (!done) return;
  HttpResult result;
  if (responder_) {
    result = responder_(requests_.back().request);
  } else {
    result.responded = true;
    result.status = 200;
  }
  mailbox_->Post([done = std::move(done), result = std::move(result)] { done(result); });
}

}  // namespace engine
