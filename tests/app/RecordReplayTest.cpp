// --record writes the input of a run as a script; --script replays it to the same trace, line
// for line and frame for frame (input lines included: both name the object as NAME#k).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppTestSupport.h"
#include "app/Cli.h"
#include "app/Headless.h"

namespace {

namespace fs = std::filesystem;

using app_test::Outcome;
using app_test::Sillage;

std::vector<std::string> Lines(const fs::path& p, bool commandsOnly = false) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);)
    if (!commandsOnly || (!line.empty() && line[0] != '#')) lines.push_back(line);
  return lines;
}

// The input lines of a trace as the script commands they stand for.
std::vector<std::string> InputsOf(const std::vector<std::string>& trace) {
  std::vector<std::string> out;
  for (const std::string& text : trace) {
    auto j = nlohmann::json::parse(text);
    if (j["kind"] != "input") continue;
    std::string line = j["op"].get<std::string>();
    if (j.contains("name"))
      line += " " + j["name"].get<std::string>() + "#" + std::to_string(j["index"].get<int>());
    out.push_back(line);
  }
  return out;
}

class RecordReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = app_test::ScratchDir("record");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(RecordReplayTest, AnAutoplayedRunReplaysToTheSameTrace) {
  struct Case {
    const char* policy;
    const char* seed;
    const char* levels;
  } cases[] = {{"success", "1", "1"}, {"fail", "3", "2"}, {"random", "5", "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    fs::remove_all(Path("played"));
    fs::remove_all(Path("replayed"));
    Outcome played =
        Sillage({"--headless", "--autoplay", c.policy, "--seed", c.seed, "--levels", c.levels, "--record",
                 Path("input.txt"), "--trace", Path("played.jsonl"), "--data-dir", Path("played")});
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_EQ(played.err, "");
    // Each stored setting starts as the recording's did: a fresh data folder.
    Outcome replayed = Sillage({"--headless", "--script", Path("input.txt"), "--seed", c.seed, "--levels",
                                c.levels, "--trace", Path("replayed.jsonl"), "--record", Path("again.txt"),
                                "--data-dir", Path("replayed")});
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.out, played.out);

    const auto original = Lines(Path("played.jsonl")), replay = Lines(Path("replayed.jsonl"));
    ASSERT_EQ(replay.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
      ASSERT_EQ(replay[i], original[i]) << "trace line " << i + 1;

    // The script holds each of the player's actions, named as its trace line names it.
    const auto commands = Lines(Path("input.txt"), true);
    std::vector<std::string> actions;
    for (const auto& line : commands)
      if (line.rfind("wait ", 0) != 0) actions.push_back(line);
    EXPECT_GE(actions.size(), 8u);
    EXPECT_EQ(actions, InputsOf(original));
    // A replay recorded again gives the same script.
    EXPECT_EQ(Lines(Path("again.txt"), true), commands);
  }
}

// Presses and releases on frames of their own, a press let go off its button and a press and
// release in one frame: the recording of such a script is the script, and it replays exactly.
TEST_F(RecordReplayTest, PressesAndReleasesKeepTheirFrames) {
  // Seed 1 shows the bottle pick's buttons after 3 s and the flavour bottles after about 5 s.
  const std::string script =
      "wait 3.066667\n"
      "press BottleButton#1\n"
      "wait 0.2\n"
      "release\n"  // let go off the button: no pick
      "wait 0.5\n"
      "press BottleButton#1\n"
      "wait 0.1\n"
      "release BottleButton#1\n"
      "wait 0.633333\n"
      "press Complete#1\n"
      "release Complete#1\n"
      "wait 1.5\n"
      "press FlavorBottle1#0\n"
      "wait 0.25\n"
      "release FlavorBottle1#0\n"
      "wait 2\n";
  std::ofstream(Path("script.txt")) << script;
  Outcome played =
      Sillage({"--headless", "--script", Path("script.txt"), "--record", Path("input.txt"), "--trace",
               Path("played.jsonl"), "--data-dir", Path("played"), "--max-seconds", "9"});
  ASSERT_EQ(played.code, 3) << played.err;
  Outcome replayed = Sillage({"--headless", "--script", Path("input.txt"), "--trace", Path("replayed.jsonl"),
                              "--data-dir", Path("replayed"), "--max-seconds", "9"});
  ASSERT_EQ(replayed.code, 3) << replayed.err;

  // The last wait runs to where the run stopped, 9 s in.
  std::istringstream in(script);
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) expected.push_back(line.substr(0, line.find("  #")));
  expected.back() = "wait 2.75";
  EXPECT_EQ(Lines(Path("input.txt"), true), expected);
  const auto original = Lines(Path("played.jsonl"));
  EXPECT_EQ(Lines(Path("replayed.jsonl")), original);

  // The presses reached the game when they were made: the first release, off its button, picks
  // nothing; the second picks (a pulse), the OK starts the flavour pick, the bottle pours (a pulse).
  std::vector<std::pair<long long, std::string>> events;
  for (const std::string& text : original) {
    auto j = nlohmann::json::parse(text);
    if (j["kind"] == "input" || j["kind"] == "haptic" ||
        (j["kind"] == "minigame" && j["type"] == "FlavorPick"))
      events.emplace_back(j["frame"].get<long long>(),
                          j["kind"] == "input" ? j["op"].get<std::string>() + " " + j.value("name", "")
                                               : j["kind"].get<std::string>());
  }
  const std::vector<std::pair<long long, std::string>> want = {{185, "press BottleButton"},
                                                               {197, "release "},
                                                               {227, "press BottleButton"},
                                                               {233, "haptic"},
                                                               {233, "release BottleButton"},
                                                               {271, "press Complete"},
                                                               {271, "minigame"},
                                                               {271, "release Complete"},
                                                               {361, "press FlavorBottle1"},
                                                               {376, "release FlavorBottle1"},
                                                               {376, "haptic"}};
  ASSERT_GE(events.size(), want.size());
  EXPECT_EQ(std::vector(events.begin(), events.begin() + static_cast<long>(want.size())), want);
}

TEST_F(RecordReplayTest, PressAndReleaseInScripts) {
  std::istringstream ok("press Bottle#2\nrelease\nrelease Bottle#2\n");
  auto cmds = sillage::ParseScript(ok, "s.txt");
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].kind, sillage::ScriptCommand::Kind::Press);
  EXPECT_EQ(cmds[0].index, 2);
  EXPECT_EQ(cmds[1].kind, sillage::ScriptCommand::Kind::Release);
  EXPECT_EQ(cmds[1].name, "");
  EXPECT_EQ(cmds[2].name, "Bottle");
  for (const char* bad : {"press", "release a b"}) {
    std::istringstream in(bad);
    EXPECT_THROW(sillage::ParseScript(in, "s.txt"), std::runtime_error) << bad;
  }

  // A press on what has no collider and is no interface element fails, naming the line.
  std::ofstream(Path("script.txt")) << "wait 0.5\npress LevelManager\n";
  Outcome r = Sillage({"--headless", "--script", Path("script.txt"), "--data-dir", Path("data")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("script.txt:2"), std::string::npos) << r.err;
  Outcome unwritable = Sillage({"--headless", "--autoplay", "success", "--record",
                                Path("no/such/dir/input.txt"), "--data-dir", Path("data")});
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_NE(unwritable.err.find("no/such/dir/input.txt"), std::string::npos) << unwritable.err;
}

}  // namespace
