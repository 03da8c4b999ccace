/*
 * Chooses the platform by compile-time target macros, so a given binary reports the same one on
 * each run.
 */
#include "engine/core/Platform.h"

#include <cstdlib>

#include "engine/core/World.h"

namespace engine {

Platform Platform::Detect() {
  Platform p;
#if defined(__EMSCRIPTEN__)
  p.platform = RuntimePlatform::WebGLPlayer;
#elif defined(_WIN32)
  p.platform = RuntimePlatform::WindowsPlayer;
  // The one fact read at run time; without the variable the folder stays empty, as it does on the
  // web.
  if (const char* pd = std::getenv("PROGRAMDATA")) p.commonApplicationData = pd;
#elif defined(__APPLE__)
  p.platform = RuntimePlatform::OSXPlayer;
  p.commonApplicationData = "/Library/Application Support";
#else
  p.platform = RuntimePlatform::LinuxPlayer;
  p.commonApplicationData = "/usr/share";
#endif
  return p;
}

Platform& Platform::Current() { return World::Current().platform(); }

}  // namespace engine
