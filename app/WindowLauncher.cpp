/*
 * Swaps the process for the window executable when the installed runner is called, not at
 * installation. The path lookup feeds the runner, which skips the exec if the path is empty. When
 * no swap happens, a screenshot request ends in an error and a play request becomes a headless
 * run.
 */
#include "app/WindowLauncher.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "app/WindowRun.h"

namespace sillage {

std::filesystem::path WindowExecutableNextToSelf() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path() / kWindowExecutable;
}

void InstallWindowLauncher(std::filesystem::path windowExe, char** argv) {
  SetWindowRunner([windowExe = std::move(windowExe), argv](HeadlessOptions options, const WindowRequest& request,
                                                          std::ostream& out, std::ostream& err) {
    // A successful exec discards this process's memory, so text still buffered in the streams
    // would be lost.
    out.flush();
    err.flush();
    std::cout.flush();
    std::cerr.flush();
    // Only returns when the exec failed.
    if (!windowExe.empty()) execv(windowExe.c_str(), argv);
    const std::string why = windowExe.empty() ? std::string("the running executable cannot be found")
                                              : windowExe.string() + ": " + std::strerror(errno);
    if (!request.screenshotFile.empty()) {
      err << "sillage: no renderer to make a screenshot with (" << why << ")\n";
      return ExitCode::Error;
    }
    // Decided before autoplay is filled in, because the message below still needs the answer.
    const bool player = options.autoplay.empty() && options.scriptFile.empty();
    if (player) options.autoplay = "success";
    options.levels = request.headlessLevels;
    options.maxSeconds = request.headlessMaxSeconds;
    err << "sillage: no window (" << why << "); running the headless runner"
        << (player ? " with the built-in player (--autoplay success)" : "") << " instead\n";
    return RunHeadless(options, out, err);
  });
}

}  // namespace sillage
