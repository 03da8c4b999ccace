#include "haptics/TapticQuor.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/Haptics.h"
#include "engine/services/HttpClient.h"
#include "engine/tween/TweenSystem.h"

namespace game {

namespace {

bool IsPulseType(TapticQuor::TapType type) {
  return type == TapticQuor::TapType::Light || type == TapticQuor::TapType::Medium ||
         type == TapticQuor::TapType::Heavy;
}

// Upper case of ASCII letters only, so the result does not depend on the locale.
std::string ToUpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The text of a JSON string member without its quotes: an event name with a quote or a
// control character in it still gives a valid body.
std::string JsonEscaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// Endpoint names are plain words; anything else would change the URL's meaning.
bool IsPlainEndpoint(std::string_view endpoint) {
  if (endpoint.empty()) return false;
  for (char c : endpoint)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

// A configuration value as it may appear in a log line: printable ASCII, at most 64 characters.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (out.size() >= 64) {
      out += "...";
      break;
    }
    auto u = static_cast<unsigned char>(c);
    out += (u >= 0x20 && u < 0x7f) ? c : '?';
  }
  return out;
}

void DebugLog(const std::string& text) {
  if constexpr (TapticQuor::EnableDebugLogs) engine::Log::Info("[GameSense] " + text);
}

}  // namespace

// ------------------------------------------------------------------ pulses

void TapticQuor::Pulse(TapType type) {
  if (!_enabled || !IsPulseType(type)) return;
  engine::World* world = engine::World::TryCurrent();
  if (!world) return;
  auto* haptics = world->services().Get<engine::Haptics>();
  if (!haptics) return;  // no plugin on this platform: nothing to render
  switch (type) {
    case TapType::Light:
      haptics->Impact(engine::HapticStrength::Light);
      break;
    case TapType::Medium:
      haptics->Impact(engine::HapticStrength::Medium);
      break;
    case TapType::Heavy:
      haptics->Impact(engine::HapticStrength::Heavy);
      break;
  }
}

void TapticQuor::Light() { Pulse(TapType::Light); }
void TapticQuor::Medium() { Pulse(TapType::Medium); }
void TapticQuor::Heavy() { Pulse(TapType::Heavy); }

engine::Routine TapticQuor::DoubleTap(float delay, TapType type) {
  if (!IsPulseType(type)) co_return;
  Pulse(type);
  co_await engine::WaitSeconds{delay};
  Pulse(type);
}

// ------------------------------------------------------------------ GameSense bridge

void TapticQuor::Initialize() {}

std::string TapticQuor::RegistrationBody(TapType type) {
  const char* event = nullptr;
  const char* key = nullptr;
  // The LIGHT body has no blank after the colon of its "type" member; the server takes both.
  const char* typeColon = ": ";
  switch (type) {
    case TapType::Light:
      event = "LIGHT";
      key = LightKey;
      typeColon = ":";
      break;
    case TapType::Medium:
      event = "MEDIUM";
      key = MediumKey;
      break;
    case TapType::Heavy:
      event = "HEAVY";
      key = HeavyKey;
      break;
    default:
      return {};
  }
  return std::string("{\"game\": \"") + GameKey + "\",\"event\": \"" + event +
         "\",\"min_value\": 0,\"max_value\": 100,\"icon_id\": 1,\"handlers\": [{\"device-type\": \"mouse\","
         "\"zone\": \"one\",\"mode\": \"vibrate\",\"pattern\": [{\"type\"" +
         typeColon + "\"" + key + "\"}]}]}";
}

std::string TapticQuor::EventBody(std::string_view upperName, std::int64_t value) {
  return std::string("{\"game\": \"") + GameKey + "\",\"event\": \"" + JsonEscaped(upperName) +
         "\",\"data\": {\"value\":" + std::to_string(value) + "}}";
}

void TapticQuor::RegisterEvents() {
  SendRequest(RegistrationBody(TapType::Light), RegisterEndpoint);
  SendRequest(RegistrationBody(TapType::Medium), RegisterEndpoint);
  SendRequest(RegistrationBody(TapType::Heavy), RegisterEndpoint);
}

void TapticQuor::SendEvent(std::string type) {
  if (!_initialized) engine::Log::Info("Initializing the mouse server...");
  ++_internalCounter;
  std::string upper = ToUpperAscii(std::move(type));
  SendRequest(EventBody(upper, _internalCounter), EventEndpoint);
}

bool TapticQuor::GuardHeldIn(const engine::World& world) {
  if (_guardWorld != &world) return false;
  // On the clock, not on the release of the guard's delay: that comes in the tween step of the
  // first frame at or after 20 ms, after the updates and routines of that frame have run. A time
  // before the guard was taken is another world's clock: no guard.
  const double held = world.clock().realTime() - _guardTakenAt;
  return held >= 0 && held < static_cast<double>(GuardDelay) - engine::kTimeEpsilon;
}

bool TapticQuor::IsGuardHeld() {
  engine::World* world = engine::World::TryCurrent();
  return world && GuardHeldIn(*world);
}

void TapticQuor::SendRequest(std::string data, std::string endpoint) {
  engine::World* world = engine::World::TryCurrent();
  const bool held = world && GuardHeldIn(*world);
  if (held && endpoint != RegisterEndpoint) {
    DebugLog("dropped a request to " + endpoint + " inside the 20 ms guard");
    return;
  }
  if (!IsPlainEndpoint(endpoint)) {
    engine::Log::Warning("GameSense endpoint '" + Printable(endpoint) +
                         "' is not a plain name; request not sent");
    return;
  }
  if (!world) return;  // no frame loop to wait on
  // A registration passing a held guard leaves it as it is: it ends 20 ms after it was taken.
  if (!held) {
    _guardWorld = world;
    _guardTakenAt = world->clock().realTime();
  }
  // Real time: the guard spaces requests for the mouse, which the game's time scale does not slow.
  world->tweens().DelayedCall(
      GuardDelay,
      [data = std::move(data), endpoint = std::move(endpoint)]() mutable {
        if (_address.empty()) return;  // no server known: desktop haptics are off
        engine::World* w = engine::World::TryCurrent();
        auto* http = w ? w->services().Get<engine::HttpClient>() : nullptr;
        if (!http) return;
        std::string url = "http://" + _address + "/" + endpoint;
        DebugLog("POST " + url);
        // Fire and forget: neither the status nor the answer is looked at.
        http->PostAsync(std::move(url), {{"Content-Type", "application/json"}}, std::move(data));
      },
      /*ignoreTimeScale=*/true);
}

std::string TapticQuor::ConfigPath(const engine::Platform& platform) {
  if (platform.isEditor && platform.platform == engine::RuntimePlatform::WindowsPlayer)
    return platform.commonApplicationData + ConfigPathWindows;
  return ConfigPathMacOs;
}

std::string TapticQuor::ReadConfigAddress() {
  return ReadConfigAddress(ConfigPath(engine::Platform::Current()));
}

std::string TapticQuor::ReadConfigAddress(const std::string& path) {
  auto off = [&](const std::string& why) {
    engine::Log::Warning("GameSense config '" + path + "' " + why + "; desktop haptics are off");
    return std::string();
  };
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return off("was not found");
  if (!fs::is_regular_file(status)) return off("is not a file");
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return off("could not be read");
  if (size > MaxConfigBytes) return off("is larger than " + std::to_string(MaxConfigBytes) + " bytes");

  std::ifstream in(path, std::ios::binary);
  if (!in) return off("could not be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return off("could not be read");

  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return off("is not valid JSON");
  if (!json.is_object()) return off("is not a JSON object");
  ConfigData config;
  if (auto it = json.find("address"); it != json.end()) {
    if (!it->is_string()) return off("has an \"address\" that is not a string");
    config.address = it->get<std::string>();
  }
  if (config.address.empty()) return off("gives no \"address\"");
  if (!IsSafeAddress(config.address))
    return off("gives the address \"" + Printable(config.address) + "\", which is not a loopback host:port");
  return config.address;
}

bool TapticQuor::IsSafeAddress(std::string_view address) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = address.substr(0, colon);
  std::string_view port = address.substr(colon + 1);
  if (host != "127.0.0.1" && host != "localhost" && host != "[::1]") return false;
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool TapticQuor::SetAddress(const std::string& address) {
  if (!IsSafeAddress(address)) return false;
  _address = address;
  return true;
}

void TapticQuor::ResetState() {
  _internalCounter = 0;
  _initialized = false;
  _guardWorld = nullptr;
  _guardTakenAt = 0;
  _address.clear();
  _enabled = true;
}

}  // namespace game
