#pragma once
// The headless runner: the real game with no window, stepped at a fixed rate on the virtual
// clock, played by a script of taps and clicks, writing a JSON-lines trace.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"

namespace sillage {

// What a run with a window or a screenshot adds to the runner; all empty for a headless run.
struct RunHooks {
  // Once the main scene has loaded.
  std::function<void(engine::World&)> started;
  // The real seconds the next frame lasts (empty: 1 / fps).
  std::function<double()> nextDelta;
  // After each frame; true ends the run with exit code 0.
  std::function<bool(engine::World&)> afterFrame;
};

struct HeadlessOptions {
  SessionOptions session;
  int levels = 1;
  std::string autoplay;  // "", "success", "fail" or "random"
  std::string scriptFile;
  std::string traceFile;
  // Where the input is written as a script (--record); "" for none.
  std::string recordFile;
  // Where analytics events are forwarded to ("" keeps them in the store only).
  std::string analyticsUrl;
  int fps = 60;
  double maxSeconds = 600;
  bool progress = false;  // a progress bar on standard error
  RunHooks hooks;
};

struct ScriptCommand {
  // Press and release act in the next frame's input step and run no frame of their own; a
  // release with no name lets go over nothing.
  enum class Kind { Wait, Tap, Click, TimeScale, Press, Release };
  Kind kind;
  double value = 0;
  std::string name;
  int index = 0;
  int line = 0;
};

// Parses a script; throws std::runtime_error naming the file and line of a bad command.
std::vector<ScriptCommand> ParseScript(std::istream& in, const std::string& file);

enum class ExitCode { Done = 0, Error = 1, TimedOut = 3 };

// Runs the game as `options` say; level lines go to `out`, messages to `err`.
ExitCode RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sillage
