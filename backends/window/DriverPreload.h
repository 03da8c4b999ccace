#pragma once
// Loading the GL driver is the longest part of opening a window: Mesa's driver links LLVM, and
// relocating it takes a few tens of milliseconds before SDL can make a context. PreloadGlDriver
// loads the same libraries on a thread of its own, started before SDL's video part, so that by the
// time SDL asks for them the work is done (the dynamic loader hands back the libraries already in
// the process). Nothing changes when a library is missing or another driver is picked: the
// preload only warms what SDL would load anyway.

#include <future>
#include <string>
#include <vector>

namespace window {

// The files loaded: the GL dispatch library SDL opens for this kind of window (GLX on a display,
// EGL offscreen), then the DRI driver from LIBGL_DRIVERS_PATH or the system's driver folder.
std::vector<std::string> DriverPreloadFiles(bool offscreen);

// Starts loading them; the future is ready when all are loaded (or found missing). The
// libraries stay loaded for the life of the process.
std::future<void> PreloadGlDriver(bool offscreen);

}  // namespace window
