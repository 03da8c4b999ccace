#include "window/DriverPreload.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#ifndef SILLAGE_DRI_DRIVER_DIR
#define SILLAGE_DRI_DRIVER_DIR "/usr/lib/dri"
#endif

namespace window {

std::vector<std::string> DriverPreloadFiles(bool offscreen) {
  // SDL's X11 driver opens GLX through libGL; its offscreen driver uses EGL.
  std::vector<std::string> files{offscreen ? "libEGL.so.1" : "libGL.so.1"};
  // Mesa's gallium drivers are one library under several names (swrast, iris, radeonsi...), so
  // whichever the loader picks, loading one name brings in the shared code and LLVM.
  std::string dirs = SILLAGE_DRI_DRIVER_DIR;
  if (const char* own = std::getenv("LIBGL_DRIVERS_PATH"); own && *own) dirs = own;
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::filesystem::path driver = std::filesystem::path(dirs.substr(at, end - at)) / "swrast_dri.so";
    std::error_code ec;
    if (end > at && std::filesystem::is_regular_file(driver, ec)) {
      files.push_back(driver.string());
      break;
    }
    at = end + 1;
  }
  return files;
}

std::future<void> PreloadGlDriver(bool offscreen) {
  return std::async(std::launch::async, [files = DriverPreloadFiles(offscreen)] {
    // Opened as SDL and Mesa open them (the dispatch library local, the driver global) and never
    // closed: the window's context uses them for the rest of the run.
    for (std::size_t i = 0; i < files.size(); ++i) dlopen(files[i].c_str(), RTLD_NOW | (i == 0 ? RTLD_LOCAL : RTLD_GLOBAL));
  });
}

}  // namespace window
