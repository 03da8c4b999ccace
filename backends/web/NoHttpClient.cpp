/*
 * Answers requests without sending them: the first leaves a note in the log, and each one with a
 * completion gets an error result through the world's mailbox.
 */
#include "web/NoHttpClient.h"

#include "engine/core/World.h"

namespace web {

NoHttpClient::NoHttpClient(engine::World& world)
    : world_(world), mailbox_(engine::MainThreadMailbox::AttachTo(world)) {}

NoHttpClient::~NoHttpClient() { mailbox_->Close(); }

void NoHttpClient::Send(engine::HttpRequest request, engine::HttpCompletion done) {
  if (!noted_) {
    noted_ = true;
    world_.log().Write(engine::LogLevel::Info,
                       "The browser build sends no HTTP requests; dropped a POST to " + request.url +
                           " (and any later ones)");
  }
  if (!done) return;
  // Posted rather than called here, so the completion does not run inside Send.
  mailbox_->Post([done = std::move(done)] {
    engine::HttpResult result;
    result.error = "the browser build sends no HTTP requests";
    done(result);
  });
}

}  // namespace web
