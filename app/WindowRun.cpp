/*
 * Keeps one process-wide runner, created empty on first use and replaced by each set.
 */
#include "app/WindowRun.h"

namespace sillage {

namespace {
WindowRunner& Runner() {
  static WindowRunner runner;
  return runner;
}
}  // namespace

void SetWindowRunner(WindowRunner runner) { Runner() = std::move(runner); }
const WindowRunner& InstalledWindowRunner() { return Runner(); }

}  // namespace sillage
