#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace sillage {
// The `sillage` command line; returns the process exit code.
int RunCommandLine(int argc, char** argv);
// The same with explicit streams, for tests.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}  // namespace sillage
