#pragma once
// The `sillage` executable carries no window or GL libraries, so that headless runs and
// --version start without loading them. A run that needs a window or a screenshot replaces the
// process with `sillage-window` (the same command line, built next to it), which links the
// renderer. Without that executable the command line says so and runs headless.

#include <filesystem>

namespace sillage {

// The name of the executable with the renderer, looked up next to the running one.
inline constexpr const char* kWindowExecutable = "sillage-window";
// The art baked at build time, beside the executables.
inline constexpr const char* kArtPack = "art.pack";

// Installs a window runner that execs `windowExe` with `argv`; `argv` must stay alive (main's).
void InstallWindowLauncher(std::filesystem::path windowExe, char** argv);

// `sillage-window` next to the running executable ("" when /proc/self/exe cannot be read).
std::filesystem::path WindowExecutableNextToSelf();

}  // namespace sillage
