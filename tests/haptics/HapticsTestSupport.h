#pragma once
// Shared pieces of the haptics tests: a world with recording haptics and a recording HTTP client
// in its services, stepped on the virtual clock; the facade's static state is reset around each
// test. And small loopback helpers for the tests that use the real network.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/RecordingHaptics.h"
#include "engine/services/RecordingHttpClient.h"
#include "haptics/TapticQuor.h"

namespace haptics_test {

inline constexpr double kFrame = 1.0 / 60.0;
using engine::HapticStrength;

// A behaviour with nothing of its own, to run routines on.
class RoutineHost : public engine::Behaviour {};

class HapticsWorld : public ::testing::Test {
 protected:
  HapticsWorld() {
    game::TapticQuor::ResetState();
    world.services().Set<engine::Haptics>(haptics);
    world.services().Set<engine::HttpClient>(http);
  }
  ~HapticsWorld() override { game::TapticQuor::ResetState(); }

  void Frames(int n, double delta = kFrame) {
    for (int i = 0; i < n; ++i) world.Step(delta);
  }
  // Steps until the game clock reaches `seconds` (to the engine's rounding slack).
  void RunUntil(double seconds, double delta = kFrame) {
    while (world.clock().time() < seconds - engine::kTimeEpsilon) world.Step(delta);
  }
  RoutineHost& Host() { return world.CreateObject("Host").AddComponent<RoutineHost>(); }

  engine::World world;
  engine::LogCapture log{world.log()};
  std::shared_ptr<engine::RecordingHaptics> haptics =
      std::make_shared<engine::RecordingHaptics>(world.clock());
  std::shared_ptr<engine::RecordingHttpClient> http = std::make_shared<engine::RecordingHttpClient>(world);
};

// Steps `world` (with a short real pause per frame, as the real network needs) until `done` holds
// or `limit` of real time has passed. Returns whether `done` held.
inline bool StepUntil(engine::World& world, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    world.Step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A TCP socket on 127.0.0.1 with a port of its own. With `listening` it accepts connections into
// its backlog and never answers them (a server that hangs); without, it refuses them (a server
// that is down), while still holding the port so nobody else takes it.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    socklen_t len = sizeof a;
    ok_ = ok_ && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    if (ok_ && listening) ok_ = ::listen(fd_, 8) == 0;
    port_ = ntohs(a.sin_port);
  }
  ~LoopbackSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  bool ok() const { return ok_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  bool ok_ = false;
};

}  // namespace haptics_test
