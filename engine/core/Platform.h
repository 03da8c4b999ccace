#pragma once
// Facts about where the game runs. Several behaviours branch on them, so tests set them.

#include <string>

namespace engine {

enum class RuntimePlatform {
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  Android,
  IPhonePlayer,
  WebGLPlayer,
  Editor
};

struct Platform {
  bool isEditor = false;
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  // The common application-data folder (where desktop tools keep shared files).
  std::string commonApplicationData;

  static Platform Detect();
  // The facts of the current world.
  static Platform& Current();
};

}  // namespace engine
