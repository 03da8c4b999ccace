#pragma once
// Playing in a window and taking screenshots, on top of the headless runner (its hooks):
//   - the window: frames paced at 60 per second on real time, pointer presses to the interface
//     first and then to 3D taps, resize and close handled, the level in the title;
//   - the screenshot: SDL's offscreen driver, frames stepped on the virtual clock at the runner's
//     fps as --autoplay or --script play, one picture rendered after `at` seconds of game time
//     and written as a PNG.
// A window that cannot be opened falls back to the headless runner with a message; a screenshot
// that cannot be made is an error.

#include <iosfwd>

#include "app/WindowRun.h"

namespace sillage {

// What a window run does once the game has ended and everything it writes is written (the
// progress saved, the analytics store closed, the trace and recording finished, the streams
// flushed): free the renderer, the window and SDL and return (what tests need), or end the
// process there and leave all that to the system, as games do on quit.
enum class WindowExit { Return, EndProcess };

ExitCode RunWithWindow(HeadlessOptions options, const WindowRequest& request, std::ostream& out,
                       std::ostream& err, WindowExit exit = WindowExit::Return);

// Makes RunWithWindow the command line's window runner.
void InstallWindowRunner(WindowExit exit = WindowExit::Return);

}  // namespace sillage
