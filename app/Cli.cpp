#include "app/Cli.h"

#include <cstdio>

namespace sillage {
int RunCommandLine(int, char**) {
  std::puts("sillage");
  return 0;
}
}  // namespace sillage
