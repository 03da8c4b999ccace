/*
 * Runs the `gamesense` command from option parsing to exit code, using a bare world with no
 * content or scene. The address read from the config file goes into `TapticQuor`'s static state,
 * and a background HTTP client becomes the world's `HttpClient` service. Only then are the events
 * registered and three sends put on the tween system, which advances as the loop steps the world.
 * Two observers on the client count requests and outcomes, and those counts decide both when the
 * loop stops and what is returned.
 */
#include "app/GameSenseCommand.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "backends/BackgroundHttpClient.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "haptics/TapticQuor.h"

namespace sillage {

namespace {

constexpr const char* kUsage = R"(Usage: sillage gamesense [--config PATH]

Makes a SteelSeries mouse vibrate through the GameSense server of SteelSeries Engine 3:
registers the game's LIGHT, MEDIUM and HEAVY events, then sends one of each.

Options:
  --config PATH   the server's coreProps.json (default: where the game looks for it)
  --help          show this help
)";

using TapticQuor = game::TapticQuor;

// The three events go out this far apart (real seconds), well past the 20 ms send guard.
constexpr float kEventSpacing = 0.05f;
constexpr double kFrame = 1.0 / 60.0;
constexpr auto kGiveUpAfter = std::chrono::seconds(5);
// Must equal the registrations plus the sends below: the loop leaves early only on exactly this
// count, and success is measured against it.
constexpr int kRequests = 6;  // three registrations, three events

}  // namespace

int RunGameSense(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> configPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      out << kUsage;
      return 0;
    }
    if (a == "--config") {
      if (i + 1 >= args.size()) {
        err << "sillage gamesense: --config needs a value (see --help)\n";
        return 1;
      }
      configPath = args[++i];
    } else if (a.rfind("--config=", 0) == 0) {
      // 9 is the length of "--config=", so "--config=a.json" yields "a.json"; a bare "--config="
      // yields an empty path, refused after the loop.
      configPath = a.substr(9);
    } else {
      err << "sillage gamesense: unknown option '" << a << "' (see --help)\n";
      return 1;
    }
  }
  if (configPath && configPath->empty()) {
    err << "sillage gamesense: --config needs a file path\n";
    return 1;
  }

  int handedOver = 0, answered = 0, failed = 0;
  engine::World world;
  world.platform() = engine::Platform::Detect();
  world.log().AddSink([&err](engine::LogLevel level, const std::string& text) {
    if (level != engine::LogLevel::Info) err << "sillage gamesense: " << text << "\n";
  });

  // The state is static and outlives this call, so it is cleared here and again after the loop.
  TapticQuor::ResetState();
  const std::string path = configPath ? *configPath : TapticQuor::ConfigPath(world.platform());
  const std::string address = TapticQuor::ReadConfigAddress(path);
  if (address.empty()) {
    err << "sillage gamesense: no GameSense server to talk to\n";
    return 1;
  }
  TapticQuor::SetAddress(address);
  out << "GameSense server at " << address << " (from " << path << ")\n";

  auto http = std::make_shared<engine::BackgroundHttpClient>(world);
  http->SetRequestObserver([&](const engine::HttpRequest& r) {
    ++handedOver;
    out << "POST " << r.url << " " << r.body << "\n" << std::flush;
  });
  http->SetResultObserver([&](const engine::HttpRequest& r, const engine::HttpResult& result) {
    if (result.ok()) {
      ++answered;
      out << "  " << r.url << " answered " << result.status << "\n" << std::flush;
    } else {
      ++failed;
      out << "  " << r.url
          << " failed: " << (result.responded ? "status " + std::to_string(result.status) : result.error)
          << "\n"
          << std::flush;
    }
  });
  world.services().Set<engine::HttpClient>(http);

  TapticQuor::RegisterEvents();
  const char* events[] = {"light", "medium", "heavy"};
  for (int i = 0; i < 3; ++i) {
    // Delays come to 0.05, 0.10 and 0.15 s, so even the first event keeps its distance from the
    // registrations.
    world.tweens().DelayedCall(
        kEventSpacing * static_cast<float>(i + 1), [name = events[i]] { TapticQuor::SendEvent(name); },
        /*ignoreTimeScale=*/true);
  }

  // Frames at the usual rate until every request has had its answer, or we give up.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < kGiveUpAfter) {
    const auto frameStart = std::chrono::steady_clock::now();
    world.Step(kFrame);
    // An empty queue alone is not the end: it can also be empty between two delayed events, so all
    // six requests must have been handed over too.
    if (handedOver == kRequests && http->Pending() == 0) break;
    // Counted from the start of the frame, so time spent in `Step` shortens the sleep.
    std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(kFrame));
  }

  TapticQuor::ResetState();
  out << "sent " << handedOver << " of " << kRequests << " requests: " << answered << " answered, " << failed
      << " failed\n";
  // A failed request ends the wait as well, but five answered and one failed still returns 2.
  if (answered == kRequests) return 0;
  err << "sillage gamesense: the server at " << address << " did not answer every request\n";
  return 2;
}

}  // namespace sillage
