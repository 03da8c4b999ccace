#pragma once
// Runs the command line in-process, as the app tests do, and keeps what it printed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

// A scratch folder of this process for the running test: two test runs on one machine (two
// checkouts, or CI beside a developer) never share one.
inline std::filesystem::path ScratchDir(const std::string& what) {
  return std::filesystem::temp_directory_path() /
         ("sillage-" + what + "-" + std::to_string(::getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace app_test
