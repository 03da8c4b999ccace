#pragma once

namespace sillage {
// The `sillage` command line; returns the process exit code.
int RunCommandLine(int argc, char** argv);
}
