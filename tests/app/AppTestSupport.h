#pragma once
// Runs the command line in-process, as the app tests do, and keeps what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace app_test {

struct Outcome {
  int code;
  std::string out, err;
};

inline Outcome Sillage(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = sillage::RunCommandLine(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace app_test
