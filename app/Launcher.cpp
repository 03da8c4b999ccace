// `sillage`: picks which of the two executables built beside it serves the command line, before
// any library is loaded, and replaces itself with it. `sillage-headless` has the command line
// and the headless runner and links no window, sound or GL library; `sillage-window` has the
// same command line with the renderer. Either reaches the same result from any arguments (the
// headless one execs the window one when a window is asked for, the window one runs headless
// with --headless), so the choice here only saves the other's loading: the headless one for
// --headless, --help, --version and the subcommands, the window one for the rest.
//
// Written against the C library alone, so that it starts in well under a millisecond.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kSubcommands[] = {"gamesense", "analytics", "sounds"};
constexpr const char* kHeadlessFlags[] = {"--headless", "--help", "--version"};

bool Headless(int argc, char** argv) {
  if (argc > 1) {
    for (const char* sub : kSubcommands)
      if (std::strcmp(argv[1], sub) == 0) return true;
  }
  for (int i = 1; i < argc; ++i)
    for (const char* flag : kHeadlessFlags) {
      const std::size_t n = std::strlen(flag);
      if (std::strncmp(argv[i], flag, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '=')) return true;
    }
  return false;
}

// `name` in the folder of the running executable; false when that cannot be found.
bool Beside(const char* name, char (&path)[PATH_MAX]) {
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash || static_cast<std::size_t>(slash + 1 - path) + std::strlen(name) >= sizeof path) return false;
  std::strcpy(slash + 1, name);
  return true;
}

}  // namespace

#ifndef SILLAGE_VERSION
#define SILLAGE_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  // The one answer that needs neither executable, as sillage-headless would give it.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("sillage %s\n", SILLAGE_VERSION);
    return 0;
  }
  // The headless executable serves everything when the window one is missing (it says so).
  const char* const tries[] = {Headless(argc, argv) ? "sillage-headless" : "sillage-window", "sillage-headless"};
  char path[PATH_MAX];
  for (const char* name : tries)
    if (Beside(name, path)) execv(path, argv);
  std::fprintf(stderr, "sillage: cannot start sillage-headless next to this executable: %s\n", std::strerror(errno));
  return 1;
}
