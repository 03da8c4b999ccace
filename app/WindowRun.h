#pragma once
// The runs that need a window and a renderer: playing in a window, and a screenshot rendered
// offscreen. They live in their own library (app/window/, linked into the `sillage` executable)
// so that the command line and the headless runner build and test without SDL or GL; the
// executable installs them at start-up, and without them the command line says so and runs
// headless.

#include <functional>
#include <iosfwd>
#include <string>

#include "app/Headless.h"

namespace sillage {

struct WindowRequest {
  // Where to write the PNG; "" to open a window to play in.
  std::string screenshotFile;
  // Seconds of game time before the picture is taken.
  double at = 0;
  // Window size in points (the framebuffer may have more pixels on a high-DPI screen).
  int width = 720, height = 1280;
  // What a window that cannot be opened runs headless with (a window itself plays on).
  int headlessLevels = 1;
  double headlessMaxSeconds = 600;
};

using WindowRunner = std::function<ExitCode(HeadlessOptions options, const WindowRequest& request,
                                            std::ostream& out, std::ostream& err)>;

void SetWindowRunner(WindowRunner runner);
// Empty when the executable has no renderer.
const WindowRunner& InstalledWindowRunner();

}  // namespace sillage
