#pragma once
// The browser build sends no HTTP: the desktop's client runs on a background thread over
// sockets, which a page does not have, and the analytics collector is a desktop feature. Every
// request is answered as not sent (responded = false), on the main thread in the next frame's
// input step like any client's answer; the first one is logged once as a note.

#include <memory>

#include "engine/services/HttpClient.h"
#include "engine/services/MainThreadMailbox.h"

namespace engine {
class World;
}

namespace web {

class NoHttpClient final : public engine::HttpClient {
 public:
  explicit NoHttpClient(engine::World& world);
  ~NoHttpClient() override;
  NoHttpClient(const NoHttpClient&) = delete;
  NoHttpClient& operator=(const NoHttpClient&) = delete;

  std::size_t Pending() const override { return mailbox_->Waiting(); }

 protected:
  void Send(engine::HttpRequest request, engine::HttpCompletion done) override;

 private:
  engine::World& world_;
  std::shared_ptr<engine::MainThreadMailbox> mailbox_;
  bool noted_ = false;
};

}  // namespace web
