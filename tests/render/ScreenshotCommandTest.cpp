// `sillage --screenshot`: the executable renders offscreen after some game time and writes a
// PNG of the size asked for, on an OpenGL ES context and on the desktop core fallback alike;
// bad flags are usage errors naming the flag.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "RenderTestSupport.h"
#include "app/Cli.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenshotCommand, WritesThePictureOnEitherKindOfContext) {
  const fs::path dir =
      fs::temp_directory_path() / ("sillage-screenshot-command-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  render::Picture pictures[2];
  const char* kinds[] = {"es", "core"};
  // The same picture asked for in pixels, and as a half-size screen at pixel ratio 2.
  const std::string sizes[] = {"--size 180x320", "--size 90x160 --ratio 2"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kinds[i]);
    const fs::path png = dir / (std::string(kinds[i]) + ".png");
    const std::string command = std::string("env -u DISPLAY SILLAGE_GL=") + kinds[i] + " '" + SILLAGE_BINARY +
                                "' --autoplay success --screenshot '" + png.string() + "' --at 4 " +
                                sizes[i] + " --data-dir '" + (dir / kinds[i]).string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    ASSERT_TRUE(render::ReadPng(png.string(), pictures[i], error)) << error;
    EXPECT_EQ(pictures[i].width, 180);
    EXPECT_EQ(pictures[i].height, 320);
    EXPECT_GT(rendertest::DistinctColours(pictures[i]), 12);
  }
  // The same moment, whichever context drew it.
  EXPECT_LT(rendertest::MeanDifference(pictures[0], pictures[1]), 3.0);
  fs::remove_all(dir);
}

TEST(ScreenshotCommand, BadFlagsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  } cases[] = {
      {{"--at", "3"}, "--at, --size and --ratio go with --screenshot"},
      {{"--size", "100x100"}, "--at, --size and --ratio go with --screenshot"},
      {{"--ratio", "2"}, "--at, --size and --ratio go with --screenshot"},
      {{"--screenshot", "x.png", "--ratio", "0"}, "--ratio"},
      {{"--screenshot", "x.png", "--size", "4000x4000", "--ratio", "3"}, "--ratio"},
      {{"--screenshot", "x.png", "--size", "100"}, "--size"},
      {{"--screenshot", "x.png", "--size", "0x100"}, "--size"},
      {{"--screenshot", "x.png", "--at", "-1"}, "--at"},
      {{"--screenshot", "x.png", "--at", "30", "--max-seconds", "20"}, "--at"},
      {{"--screenshot", ""}, "--screenshot"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(sillage::RunCommandLine(c.args, out, err), 1) << c.fragment;
    EXPECT_NE(err.str().find(c.fragment), std::string::npos) << err.str();
  }
}

}  // namespace
