// The game in a real X window (Xvfb), played with the mouse through xdotool: a click on a
// bottle's button and one on the OK button take the game from the bottle pick to the flavour
// pick, and the window's title names the level; what a recording window writes replays headless
// to the window's trace.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Window, MouseClicksPickABottleAndStartTheFlavourPick) {
  if (!OnPath("xvfb-run") || !OnPath("xdotool") || !OnPath("xauth") || !OnPath("xprop"))
    GTEST_SKIP() << "needs xvfb-run, xauth, xdotool and xprop (Debian packages xvfb xauth xdotool x11-utils)";
  const fs::path dir = fs::temp_directory_path() / ("sillage-window-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path trace = dir / "trace.jsonl", log = dir / "log.txt";
  const std::string script = std::string(SILLAGE_TEST_DATA_DIR) + "/../window/drive_bottle_pick.sh";
  const std::string command = "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 800x1400x24' bash '" +
                              script + "' '" + SILLAGE_BINARY + "' '" + trace.string() + "' '" +
                              (dir / "data").string() + "' '" + log.string() + "'";
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(log);
  ASSERT_EQ(WEXITSTATUS(status), 0) << command << "\n" << output;

  // The bottle pick ended by the player's clicks and the flavour pick began.
  bool bottleHidden = false, flavorPick = false;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (j.value("kind", "") == "panel" && j.value("name", "") == "BottlePickCanvas" &&
        j.value("op", "") == "hide")
      bottleHidden = true;
    if (j.value("kind", "") == "minigame" && j.value("type", "") == "FlavorPick") flavorPick = true;
  }
  EXPECT_TRUE(bottleHidden) << output;
  EXPECT_TRUE(flavorPick) << output;
  // Both title properties name the level, in the same words.
  EXPECT_NE(output.find("WM_NAME(STRING) = \"Sillage - level 1\""), std::string::npos) << output;
  EXPECT_NE(output.find("_NET_WM_NAME(UTF8_STRING) = \"Sillage - level 1\""), std::string::npos) << output;
  EXPECT_NE(output.find("exit: 0"), std::string::npos) << "the game ends cleanly on SIGTERM\n" << output;
  fs::remove_all(dir);
}

// A window run ends its process once the game is over, without tearing the renderer down: what
// the run writes on its way out is all there (the last line on standard output, the trace, the
// analytics of a run too short for the store's writer to have caught up), with the exit code.
TEST(Window, AWindowThatStopsLeavesItsOutputTraceAndAnalyticsWritten) {
  if (!OnPath("xvfb-run") || !OnPath("xauth"))
    GTEST_SKIP() << "needs xvfb-run and xauth (Debian packages xvfb xauth)";
  const fs::path dir = fs::temp_directory_path() / ("sillage-window-stop-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "out.txt", trace = dir / "trace.jsonl", report = dir / "analytics.json";
  const std::string bin = std::string("'") + SILLAGE_BINARY + "'";
  const int status = std::system(("env -u SDL_VIDEODRIVER xvfb-run -a " + bin + " --max-seconds 0.05 --trace '" +
                                  trace.string() + "' --data-dir '" + (dir / "data").string() + "' >'" +
                                  out.string() + "' 2>'" + (dir / "err.txt").string() + "'")
                                     .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 3) << ReadAll(dir / "err.txt");
  EXPECT_NE(ReadAll(out).find("stopped after"), std::string::npos) << ReadAll(out) << ReadAll(dir / "err.txt");
  const std::string lines = ReadAll(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), '\n');
  EXPECT_FALSE(nlohmann::json::parse(lines.substr(lines.rfind('\n', lines.size() - 2) + 1), nullptr, false).is_discarded());
  ASSERT_EQ(std::system((bin + " analytics --json --data-dir '" + (dir / "data").string() + "' >'" + report.string() + "'")
                            .c_str()),
            0);
  const auto analytics = nlohmann::json::parse(ReadAll(report), nullptr, false);
  ASSERT_FALSE(analytics.is_discarded()) << ReadAll(report);
  EXPECT_EQ(analytics.value("sessions", 0), 1) << analytics.dump();
  ASSERT_TRUE(analytics.contains("levels") && !analytics["levels"].empty()) << analytics.dump();
  EXPECT_EQ(analytics["levels"][0].value("starts", 0), 1) << analytics.dump();
  fs::remove_all(dir);
}

// The mouse's presses and releases in a recording window, on the interface and in the 3D scene
// (where they reach the game a frame later), come back as script lines which the
// headless runner replays to the window's trace, frame for frame, up to the frame it closed in.
TEST(Window, ARecordedWindowRunReplaysHeadlessToTheSameTrace) {
  if (!OnPath("xvfb-run") || !OnPath("xdotool") || !OnPath("xauth") || !OnPath("xprop"))
    GTEST_SKIP() << "needs xvfb-run, xauth, xdotool and xprop (Debian packages xvfb xauth xdotool x11-utils)";
  const fs::path dir =
      fs::temp_directory_path() / ("sillage-window-record-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path trace = dir / "window.jsonl", log = dir / "log.txt", input = dir / "input.txt";
  const std::string script = std::string(SILLAGE_TEST_DATA_DIR) + "/../window/drive_record.sh";
  const std::string command = "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 800x1400x24' bash '" +
                              script + "' '" + SILLAGE_BINARY + "' '" + trace.string() + "' '" +
                              (dir / "window-data").string() + "' '" + log.string() + "' '" + input.string() +
                              "'";
  const int status = std::system(command.c_str());
  ASSERT_EQ(WEXITSTATUS(status), 0) << command << "\n" << ReadAll(log);

  const std::string recording = ReadAll(input);
  // Interface presses, a press on a bottle in the scene and the one let go off it.
  for (const char* line :
       {"\npress BottleButton#", "\nrelease Complete#", "\npress FlavorBottle", "\nrelease\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << "\n" << recording;
  const auto end = recording.rfind("# ends at frame ");
  ASSERT_NE(end, std::string::npos) << recording;
  const long long lastFrame = std::stoll(recording.substr(end + 16));

  const fs::path replay = dir / "replay.jsonl";
  const std::string replayCommand = std::string("'") + SILLAGE_BINARY + "' --headless --script '" +
                                    input.string() + "' --trace '" + replay.string() + "' --data-dir '" +
                                    (dir / "replay-data").string() + "' --max-seconds " +
                                    std::to_string(lastFrame / 60 + 1) + " >/dev/null 2>&1";
  std::system(replayCommand.c_str());
  auto upTo = [&](const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("frame", -1LL) <= lastFrame) lines.push_back(line);
    }
    return lines;
  };
  const auto window = upTo(trace), headless = upTo(replay);
  ASSERT_FALSE(window.empty());
  EXPECT_NE(ReadAll(trace).find("\"op\":\"press\""), std::string::npos);
  ASSERT_EQ(headless.size(), window.size()) << recording;
  for (std::size_t i = 0; i < window.size(); ++i) ASSERT_EQ(headless[i], window[i]) << "trace line " << i + 1;
  fs::remove_all(dir);
}

}  // namespace
