#pragma once
// The single entry point for haptic pulses. Light, Medium and Heavy each become one impact of
// the engine's Haptics service (the phone's haptic plugin); the whole facade can be switched off.
//
// Beside the pulses it carries a bridge to the SteelSeries GameSense server of a desktop computer
// (the local HTTP service of SteelSeries Engine 3), which makes a SteelSeries mouse vibrate:
// read the server's address from its coreProps.json, register the LIGHT, MEDIUM and HEAVY game
// events, send game events. The game itself never starts the bridge (Initialize is empty and the
// pulses reach the plugin only); `sillage gamesense` drives it for desktop users. Its requests go
// through the engine's HttpClient service and are never waited for.
//
// Everything here is static state touched from the main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Platform.h"
#include "engine/routine/Routine.h"

namespace engine {
class World;
}

namespace game {

class TapticQuor {
 public:
  enum class TapType { Light = 0, Medium = 1, Heavy = 2 };

  // The server's coreProps.json, as far as the bridge reads it.
  struct ConfigData {
    std::string address;
  };

  // Relative to the common application-data folder (Windows).
  static constexpr const char* ConfigPathWindows = "/SteelSeries/SteelSeries Engine 3/coreProps.json";
  static constexpr const char* ConfigPathMacOs =
      "/Library/Application Support/SteelSeries Engine 3/coreProps.json";
  static constexpr const char* LightKey = "ti_predefined_softbump_30";
  static constexpr const char* MediumKey = "ti_predefined_mediumclick1_100";
  static constexpr const char* HeavyKey = "ti_predefined_strongclick_100";
  static constexpr const char* GameKey = "QUOR";
  static constexpr bool EnableDebugLogs = false;

  // The registration endpoint passes the send guard; every other one is subject to it.
  static constexpr const char* RegisterEndpoint = "bind_game_event";
  static constexpr const char* EventEndpoint = "game_event";
  // How long a request holds the send guard before it goes out (real seconds).
  static constexpr float GuardDelay = 0.02f;
  // A configuration file larger than this is refused unread.
  static constexpr std::uintmax_t MaxConfigBytes = 1 << 20;

  // --- pulses ---
  static void Light();
  static void Medium();
  static void Heavy();
  static bool IsEnabled() { return _enabled; }
  static void SetEnabled(bool value) { _enabled = value; }
  // A routine for the caller to start: two pulses of `type`, `delay` seconds apart. Any other
  // type value ends it at once without a pulse.
  static engine::Routine DoubleTap(float delay, TapType type);

  // --- GameSense bridge ---
  // The place for the bridge's set-up; empty, so the game never talks to the server by itself.
  static void Initialize();
  // Binds LIGHT, MEDIUM and HEAVY to their mouse patterns, in that order.
  static void RegisterEvents();
  // Sends one game event named `type` (upper-cased) with the next counter value.
  static void SendEvent(std::string type);
  // POSTs `data` to http://<address>/<endpoint> 20 ms after it took the send guard. The guard is
  // held for 20 ms of the world's real time from the request that took it, whatever the order of
  // the frame's steps; while it is held, requests other than registrations are dropped silently,
  // and a registration passes without taking it anew. Nothing goes out without an address, or
  // when the world has no HttpClient.
  static void SendRequest(std::string data, std::string endpoint);

  // Where coreProps.json lives: in the Windows editor the common application-data folder with
  // ConfigPathWindows appended, everywhere else ConfigPathMacOs.
  static std::string ConfigPath(const engine::Platform& platform);
  // The server's address from the configuration file at ConfigPath(current platform), or from
  // `path`. Only a loopback "host:port" (see IsSafeAddress) is returned: for anything else, and
  // for a missing, unreadable or non-JSON file, one warning naming the file and an empty result
  // (no desktop haptics; the game carries on).
  static std::string ReadConfigAddress();
  static std::string ReadConfigAddress(const std::string& path);
  // "host:port" with a host of 127.0.0.1, localhost or [::1] and a decimal port from 1 to 65535.
  // The address ends up inside a URL, so nothing else may reach it.
  static bool IsSafeAddress(std::string_view address);
  // Sets the server address; refuses (and keeps the old one) when it is not IsSafeAddress.
  static bool SetAddress(const std::string& address);
  static const std::string& Address() { return _address; }

  // The bodies the bridge sends, byte for byte.
  static std::string RegistrationBody(TapType type);
  static std::string EventBody(std::string_view upperName, std::int64_t value);

  // Whether the send guard is held in the current world, now.
  static bool IsGuardHeld();
  // Back to the start values of a run: enabled, counter 0, guard free, no address.
  static void ResetState();

 private:
  static void Pulse(TapType type);
  static bool GuardHeldIn(const engine::World& world);

  // Value of the last game event, incremented before every event (dropped ones included).
  inline static std::int64_t _internalCounter = 0;
  // Set-up flag of the bridge; nothing sets it.
  inline static bool _initialized = false;
  // The send guard: the world and the real time of the request that took it; held for GuardDelay.
  inline static const engine::World* _guardWorld = nullptr;
  inline static double _guardTakenAt = 0;
  inline static std::string _address;
  inline static bool _enabled = true;
};

}  // namespace game
