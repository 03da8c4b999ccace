// The command line and the headless runner, in-process on the shipped content and on small
// content folders made by the tests.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/AppTestSupport.h"
#include "app/Cli.h"
#include "app/Headless.h"
#include "app/WindowLauncher.h"
#include "app/WindowRun.h"
#include "engine/core/Sanitizers.h"

namespace {

namespace fs = std::filesystem;

using app_test::Outcome;
using app_test::Sillage;

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = app_test::ScratchDir("headless");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  std::string Data() { return (dir_ / "data").string(); }

  fs::path dir_;
};

TEST_F(HeadlessTest, HelpAndVersion) {
  Outcome help = Sillage({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--max-seconds"), std::string::npos);
  Outcome version = Sillage({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("sillage ", 0), 0u);
}

TEST_F(HeadlessTest, UsageErrorsExitOneNamingTheFlag) {
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--levels", "0"}, "--levels"},
      {{"--levels=abc"}, "--levels"},
      {{"--fps"}, "--fps needs a value"},
      {{"--autoplay", "sometimes"}, "--autoplay"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--max-seconds", "-1"}, "--max-seconds"},
      {{"--max-seconds", "inf"}, "--max-seconds needs a finite number"},
      {{"--max-seconds", "nan"}, "--max-seconds"},
      {{"--data-dir", ""}, "--data-dir needs a folder name"},
      {{"--content", "/nonexistent/sillage"}, "--content"},
  };
  for (const Case& c : cases) {
    Outcome r = Sillage(c.args);
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
  }
}

TEST_F(HeadlessTest, ShippedContentSetsUpLevelZeroWithoutErrors) {
  std::string trace = (dir_ / "trace.jsonl").string();
  Outcome r = Sillage({"--headless", "--trace", trace, "--data-dir", Data(), "--max-seconds", "3"});
  // Nobody plays the mini-games, so the level cannot end and the run stops at the limit.
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_NE(r.out.find("level 0 (record 0) has not ended"), std::string::npos) << r.out;
  for (auto& line : ReadTrace(trace)) {
    ASSERT_TRUE(line.contains("frame") && line.contains("time") && line.contains("real") &&
                line.contains("kind"));
    if (line["kind"] == "log") {
      EXPECT_NE(line["level"], "error") << line.dump();
    }
  }
}

TEST_F(HeadlessTest, TheWalkInRunsBeforeTheMiniGamesStart) {
  std::string trace = (dir_ / "trace.jsonl").string();
  Sillage({"--headless", "--trace", trace, "--data-dir", Data(), "--max-seconds", "4"});
  std::int64_t startFrame = -1, playFrame = -1;
  for (auto& line : ReadTrace(trace)) {
    if (line["kind"] == "level" && line["op"] == "start" && startFrame < 0) {
      startFrame = line["frame"];
      EXPECT_EQ(line["level"], 0);
    }
    if (line["kind"] == "minigame" && playFrame < 0) playFrame = line["frame"];
  }
  ASSERT_GE(startFrame, 0);
  ASSERT_GE(playFrame, 0);
  EXPECT_EQ(playFrame - startFrame, 135);  // 2.25 s at 60 frames per second
}

TEST_F(HeadlessTest, BrokenContentExitsOneNamingFileAndPath) {
  fs::copy(SILLAGE_CONTENT_DIR, dir_ / "content", fs::copy_options::recursive);
  Write("content/records/levels/Level0.json",
        R"({"type": "LevelSo", "MiniGameTypes": ["Arm"], "Prefab": 7})");
  Outcome r = Sillage({"--headless", "--content", (dir_ / "content").string(), "--data-dir", Data()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Level0.json: /Prefab: expected a template path"), std::string::npos) << r.err;
}

// Input a user may have damaged: a content file is refused naming the file and the JSON path;
// a settings file is set aside (a fresh start, not an abort); a folder is not a script.
TEST_F(HeadlessTest, DamagedFilesAreRefusedOrSetAsideWithoutAborting) {
  std::string deep, deepAt;
  for (int i = 0; i < 20000; ++i) deep += R"({"name": "N", "children": [)";
  deep += "{}";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  for (int i = 0; i < 50; ++i) deepAt += "/children/0";  // where the 101st level opens
  struct Case {
    const char* name;
    std::string file;  // under the data folder ("data/...") or the content copy ("content/...")
    std::string text;
    int code;
    std::string fragment;  // in standard error
  } cases[] = {
      {"waypoint beyond double range", "content/records/waypoints/FlavorPick.json",
       R"({"type": "WaypointSO", "Position": [0, 1e400, -2.2], "Rotation": [15, 0, 0], "FieldOfView": 60})",
       1, "FlavorPick.json: /Position/1: malformed JSON: number out of range (1e400)"},
      {"waypoint beyond float range", "content/records/waypoints/FlavorPick.json",
       R"({"type": "WaypointSO", "Position": [0, 1.6, -2.2], "Rotation": [15, 0, 0], "FieldOfView": 1e39})",
       1, "FlavorPick.json: /FieldOfView: number out of range"},
      {"template nested 20000 deep", "content/prefabs/ui/FlavorIcon.json", deep, 1,
       "FlavorIcon.json: " + deepAt + ": malformed JSON: nested deeper than 100 levels"},
      {"empty level list", "content/records/levels/LevelList.json",
       R"({"type": "LevelListSo", "LevelSos": []})", 1,
       "LevelList.json: /LevelSos: the level list needs at least one level"},
      {"settings beyond double range", "data/settings.json", R"({"LevelIndex": 1e999})", 3, ""},
      {"settings nested 100000 deep", "data/settings.json",
       R"({"LevelIndex": )" + std::string(100000, '[') + std::string(100000, ']') + "}", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "content");
    fs::remove_all(Data());
    fs::copy(SILLAGE_CONTENT_DIR, dir_ / "content", fs::copy_options::recursive);
    Write(c.file, c.text);
    Outcome r = Sillage(
        {"--headless", "--content", (dir_ / "content").string(), "--data-dir", Data(), "--max-seconds", "1"});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err.substr(0, 2000);
  }

  fs::create_directories(dir_ / "scripts");
  Outcome folder = Sillage(
      {"--headless", "--script", (dir_ / "scripts").string(), "--data-dir", Data(), "--max-seconds", "1"});
  EXPECT_EQ(folder.code, 1);
  EXPECT_NE(folder.err.find((dir_ / "scripts").string() + ": it is a folder"), std::string::npos)
      << folder.err;
}

// Whole runs of the built-in player on the shipped content: each level's ending in the trace,
// the summary lines, the stored index at the end, and no error on the way.
TEST_F(HeadlessTest, AutoplayEndsLevelsAsItsPolicyNames) {
  struct Case {
    const char* policy;
    int levels;
    const char* seed;
  } cases[] = {{"success", 4, "1"}, {"fail", 2, "1"}, {"random", 5, "4"}};  // success: every shipped level
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    fs::remove_all(Data());
    std::string trace = (dir_ / "trace.jsonl").string();
    Outcome r = Sillage({"--headless", "--autoplay", c.policy, "--levels", std::to_string(c.levels), "--seed",
                         c.seed, "--trace", trace, "--data-dir", Data()});
    ASSERT_EQ(r.code, 0) << r.err;

    std::vector<std::string> endings;
    int expectedIndex = 0;
    for (auto& line : ReadTrace(trace)) {
      if (line["kind"] == "log") {
        EXPECT_NE(line["level"], "error") << line.dump();
      }
      if (line["kind"] != "level" || line["op"] == "start") continue;
      // A completion's listeners already read the advanced index; a failure's the same one.
      const bool success = line["op"] == "complete";
      if (success) ++expectedIndex;
      EXPECT_EQ(line["level"], expectedIndex) << line.dump();
      endings.push_back(success ? "success" : line["op"].get<std::string>());
    }
    ASSERT_EQ(endings.size(), static_cast<std::size_t>(c.levels));
    if (std::string(c.policy) != "random") {
      for (const auto& e : endings) EXPECT_EQ(e, std::string(c.policy));
    }
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.levels) << r.out;

    std::ifstream stored(fs::path(Data()) / "settings.json");
    ASSERT_TRUE(stored) << "the level index is stored";
    EXPECT_EQ(nlohmann::json::parse(stored)["LevelIndex"], expectedIndex);
  }
}

// `--levels N` ends the run once the N-th level has ended and the next one was loaded: after a
// failure that is after the fail screen has shown and its button was pressed.
TEST_F(HeadlessTest, TheRunStopsOnlyOnceTheLevelAfterTheLastEndingHasLoaded) {
  struct Case {
    const char* policy;
    int levels;
  } cases[] = {{"success", 1}, {"success", 2}, {"success", 3}, {"fail", 1}, {"fail", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.policy << ", --levels " << c.levels);
    fs::remove_all(Data());
    std::string trace = (dir_ / "trace.jsonl").string();
    Outcome r = Sillage({"--headless", "--autoplay", c.policy, "--levels", std::to_string(c.levels),
                         "--trace", trace, "--data-dir", Data()});
    ASSERT_EQ(r.code, 0) << r.err;

    // The level events in order ('s' a start, 'e' an ending) and the screen's shows after each
    // ending (a success shows it once for each man whose ring box opens).
    std::string events;
    std::vector<int> screenShows;
    std::optional<int> lastStarted;
    for (auto& line : ReadTrace(trace)) {
      if (line["kind"] == "level") {
        const bool start = line["op"] == "start";
        events += start ? 's' : 'e';
        if (start) lastStarted = line["level"].get<int>();
        if (!start) screenShows.push_back(0);
      }
      if (line["kind"] == "panel" && line["name"] == "LevelCompleteCanvas" && line["op"] == "show") {
        ASSERT_FALSE(screenShows.empty()) << "a screen before any ending";
        ++screenShows.back();
      }
    }
    std::string expected;
    for (int i = 0; i < c.levels; ++i) expected += "se";
    EXPECT_EQ(events, expected + "s") << "each level ended, then the next one was loaded";
    const bool success = std::string(c.policy) == "success";
    EXPECT_EQ(lastStarted, success ? c.levels : 0) << "the level the stored index names";
    for (std::size_t i = 0; i < screenShows.size(); ++i)
      EXPECT_GE(screenShows[i], 1) << "the level-complete screen after ending " << i + 1;
  }
}

TEST_F(HeadlessTest, WithoutAWindowTheBuiltInPlayerPlaysUnlessTold) {
  Outcome played = Sillage({"--data-dir", Data()});
  EXPECT_EQ(played.code, 0) << played.err;
  EXPECT_NE(played.err.find("--autoplay success"), std::string::npos) << played.err;
  EXPECT_NE(played.out.find("level 0 (record 0): success after"), std::string::npos) << played.out;

  Outcome told = Sillage({"--autoplay", "fail", "--data-dir", Data()});
  EXPECT_EQ(told.err.find("--autoplay success"), std::string::npos) << told.err;
  EXPECT_NE(told.out.find("level 1 (record 1): fail after"), std::string::npos) << told.out;
}

// The launcher's runner when `sillage-window` cannot be started: a window request plays headless
// with the built-in player, a screenshot is an error; neither leaves the process.
TEST_F(HeadlessTest, AMissingWindowExecutableFallsBackToHeadless) {
  char arg0[] = "sillage";
  char* argv[] = {arg0, nullptr};
  sillage::InstallWindowLauncher(dir_ / "no-such-dir" / sillage::kWindowExecutable, argv);
  Outcome played = Sillage({"--data-dir", Data()});
  Outcome shot = Sillage({"--data-dir", Data(), "--screenshot", (dir_ / "a.png").string()});
  sillage::SetWindowRunner({});
  EXPECT_EQ(played.code, 0) << played.err;
  EXPECT_NE(played.err.find("no-such-dir"), std::string::npos) << played.err;
  EXPECT_NE(played.err.find("--autoplay success"), std::string::npos) << played.err;
  EXPECT_NE(played.out.find("level 0 (record 0): success after"), std::string::npos) << played.out;
  EXPECT_EQ(shot.code, 1);
  EXPECT_NE(shot.err.find("no renderer"), std::string::npos) << shot.err;
  EXPECT_FALSE(fs::exists(dir_ / "a.png"));
}

constexpr bool kSanitized = engine::kAddressSanitizer;

// The shipped `sillage` launcher loads the C library alone, and `sillage-headless` no window,
// sound or GL library: they come with `sillage-window`. Neither executable starts with the HTTP
// library and its TLS and compression libraries, which come with the first request.
TEST_F(HeadlessTest, TheExecutablesStartWithoutTheLibrariesTheyDoNotNeedYet) {
  const fs::path bin = fs::path(SILLAGE_BINARY).parent_path();
  // A sanitizer's runtime brings the C++ runtime into every executable it is linked into.
  std::vector<const char*> launcherNever = {"libsqlite3", "libssl", "libSDL2", "libGL", "libX11"};
  if (!kSanitized) launcherNever.push_back("libstdc++");
  const struct {
    const char* executable;
    const char* loads;  // one library it does load, so that an empty listing cannot pass
    std::vector<const char*> never;
  } cases[] = {
      {"sillage", "libc.so", launcherNever},
      {"sillage-headless", "libstdc++",
       {"libSDL2", "libGLES", "libEGL", "libGL.", "libX11", "libasound", "httplib", "libssl", "libcrypto",
        "libbrotli"}},
      {"sillage-window", "libSDL2", {"httplib", "libssl", "libcrypto", "libbrotli"}},
  };
  for (const auto& c : cases) {
    const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + (bin / c.executable).string() + "' 2>&1";
    std::string libs;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, p)) libs += buffer;
      pclose(p);
    }
    ASSERT_NE(libs.find(c.loads), std::string::npos) << c.executable << ":\n" << libs;
    for (const char* name : c.never)
      EXPECT_EQ(libs.find(name), std::string::npos) << name << " in " << c.executable << ":\n" << libs;
  }
  EXPECT_TRUE(fs::exists(bin / sillage::kWindowExecutable));
}

// The launcher without `sillage-window` beside it hands the command line to `sillage-headless`,
// which says there is no window and plays headless.
TEST_F(HeadlessTest, TheLauncherWithoutTheWindowExecutableRunsHeadless) {
  const fs::path bin = dir_ / "bin", from = fs::path(SILLAGE_BINARY).parent_path();
  fs::create_directories(bin);
  for (const char* name : {"sillage", "sillage-headless"}) fs::copy_file(from / name, bin / name);
  auto run = [](const std::string& command) {
    std::string output;
    int status = -1;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, p)) output += buffer;
      status = pclose(p);
    }
    return std::pair{WEXITSTATUS(status), output};
  };
  const auto [code, output] = run("env -u DISPLAY '" + (bin / "sillage").string() +
                                  "' --max-seconds 0.5 --data-dir '" + Data() + "'");
  EXPECT_EQ(code, 3) << output;
  EXPECT_NE(output.find("sillage-window"), std::string::npos) << output;
  EXPECT_NE(output.find("running the headless runner"), std::string::npos) << output;
  // The launcher answers --version itself, in the headless executable's words.
  const auto own = run("'" + (bin / "sillage").string() + "' --version");
  EXPECT_EQ(own, run("'" + (bin / "sillage-headless").string() + "' --version"));
  EXPECT_EQ(own.second.rfind("sillage ", 0), 0u) << own.second;
}

TEST_F(HeadlessTest, ScriptParsing) {
  std::istringstream ok(
      "# a comment\nwait 1.5\ntap Bottle#2   # the third bottle\nclick Complete\ntimescale 0\n\n");
  auto cmds = sillage::ParseScript(ok, "s.txt");
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].kind, sillage::ScriptCommand::Kind::Wait);
  EXPECT_DOUBLE_EQ(cmds[0].value, 1.5);
  EXPECT_EQ(cmds[1].name, "Bottle");
  EXPECT_EQ(cmds[1].index, 2);
  EXPECT_EQ(cmds[1].line, 3);
  EXPECT_EQ(cmds[2].kind, sillage::ScriptCommand::Kind::Click);
  EXPECT_EQ(cmds[3].kind, sillage::ScriptCommand::Kind::TimeScale);

  for (const char* bad : {"jump 3", "wait", "wait soon", "wait -1", "tap a b",
                          "tap Bottle#99999999999999999999", "click Button#2147483648"}) {
    std::istringstream in(std::string("wait 1\n") + bad + "\n");
    try {
      sillage::ParseScript(in, "s.txt");
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("s.txt:2"), std::string::npos) << e.what();
    }
  }
  std::istringstream largest("tap Bottle#2147483647\n");
  EXPECT_EQ(sillage::ParseScript(largest, "s.txt").at(0).index, 2147483647);
}

TEST_F(HeadlessTest, ScriptTapOnMissingObjectFailsNamingTheLine) {
  std::string script = Write("play.txt", "wait 0.5\ntap NoSuchBottle\n");
  Outcome r = Sillage({"--headless", "--script", script, "--data-dir", Data()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("play.txt:2"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NoSuchBottle"), std::string::npos) << r.err;
}

TEST_F(HeadlessTest, ScriptWaitsRunOnRealTimeAndTapsAreTraced) {
  // The table is a real object of the main scene; a tap on it reaches no handler but is traced.
  std::string script = Write("play.txt", "timescale 0.5\nwait 2\ntap Table\n");
  std::string trace = (dir_ / "trace.jsonl").string();
  Outcome r = Sillage(
      {"--headless", "--script", script, "--trace", trace, "--data-dir", Data(), "--max-seconds", "4"});
  EXPECT_EQ(r.code, 3);
  auto lines = ReadTrace(trace);
  auto tap = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l["kind"] == "input"; });
  ASSERT_NE(tap, lines.end());
  EXPECT_EQ((*tap)["op"], "tap");
  EXPECT_EQ((*tap)["name"], "Table");
  EXPECT_EQ((*tap)["frame"], 120);                       // two real seconds at 60 frames per second
  EXPECT_NEAR((*tap)["time"].get<double>(), 1.0, 1e-9);  // at half speed
  EXPECT_NEAR((*tap)["real"].get<double>(), 2.0, 1e-9);
}

TEST_F(HeadlessTest, SoundsAreTracedInOrderAndTheSameOnEveryRun) {
  // The music from the first frame; the gear's and the switch's clicks; the switch turned off
  // silences everything; turned back on (its own click unheard: the sound was off) the music
  // starts again.
  std::string script = Write("play.txt", "wait 1\nclick Gear\nclick Sound\nclick Sound\n");
  auto soundLines = [&](const std::string& name) {
    fs::remove_all(Data());
    std::string trace = (dir_ / name).string();
    Outcome r = Sillage(
        {"--headless", "--script", script, "--trace", trace, "--data-dir", Data(), "--max-seconds", "2"});
    EXPECT_EQ(r.code, 3) << r.err;
    std::vector<std::string> out;
    for (auto& line : ReadTrace(trace))
      if (line["kind"] == "sound")
        out.push_back(line["op"].get<std::string>() +
                      (line.contains("sound") ? " " + line["sound"].get<std::string>() : "") + " @" +
                      std::to_string(line["frame"].get<int>()));
    return out;
  };
  const auto first = soundLines("first.jsonl");
  EXPECT_EQ(first, (std::vector<std::string>{"play music @1", "play click @61", "play click @62", "stop @62",
                                             "play music @63"}));
  EXPECT_EQ(soundLines("second.jsonl"), first);
}

TEST_F(HeadlessTest, SoundsAreWrittenAsWavFilesOfTheirLength) {
  const fs::path dir = dir_ / "sounds";
  Outcome r = Sillage({"sounds", dir.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name :
       {"click", "pick", "bottle_pick", "pour", "spray", "success", "fail", "ring_box", "music"}) {
    SCOPED_TRACE(name);
    std::ifstream in(dir / (std::string(name) + ".wav"), std::ios::binary);
    ASSERT_TRUE(in);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(b.size(), 44u);
    auto u32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
             static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u) << "sample rate";
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(u32(40), b.size() - 44) << "the data chunk is the rest of the file";
    EXPECT_EQ(u32(4), b.size() - 8);
    if (std::string(name) == "pour") {
      EXPECT_EQ(u32(40), 2u * 44100u * 9u / 2u) << "4.5 s of 16-bit samples";
    }
  }
  EXPECT_EQ(Sillage({"sounds"}).code, 1) << "a folder is needed";
}

TEST_F(HeadlessTest, ZeroTimeScaleStillStops) {
  std::string script = Write("play.txt", "timescale 0\n");
  Outcome r = Sillage({"--headless", "--script", script, "--data-dir", Data(), "--max-seconds", "1"});
  EXPECT_EQ(r.code, 3);
}

}  // namespace

namespace {

// What the player is told about their progress, on standard error and in the trace: a damaged
// settings file before anything else happens, and a save that cannot be written.
TEST_F(HeadlessTest, ProgressProblemsReachStandardErrorAndTheTrace) {
  const std::string trace = (dir_ / "trace.jsonl").string();
  Write("data/settings.json", R"({"LevelIndex": )");
  Outcome damaged = Sillage({"--headless", "--trace", trace, "--data-dir", Data(), "--max-seconds", "1"});
  EXPECT_EQ(damaged.code, 3) << damaged.err;
  EXPECT_NE(
      damaged.err.find("warning: Your saved progress cannot be read; the game starts from the beginning "
                       "(Ignoring stored settings in '" +
                       Data() + "/settings.json'"),
      std::string::npos)
      << damaged.err;
  int traced = 0;
  for (auto& line : ReadTrace(trace))
    if (line["kind"] == "log" && line["text"].get<std::string>().find("settings.json") != std::string::npos)
      ++traced;
  EXPECT_EQ(traced, 1) << "the warning is traced too";

  // A directory where the settings file goes: every level's save fails. The player hears it once,
  // the run tries again at each save and at the end, and ends with an error.
  fs::remove_all(dir_ / "data");
  fs::create_directories(dir_ / "data" / "settings.json" / "inside");
  Outcome unsaved = Sillage({"--headless", "--autoplay", "success", "--levels", "2", "--data-dir", Data()});
  EXPECT_EQ(unsaved.code, 1) << unsaved.err;
  EXPECT_NE(unsaved.out.find("success"), std::string::npos) << "the levels were played: " << unsaved.out;
  std::size_t told = 0;
  for (std::size_t at = unsaved.err.find("Your progress is not saved"); at != std::string::npos;
       at = unsaved.err.find("Your progress is not saved", at + 1))
    ++told;
  EXPECT_EQ(told, 1u) << unsaved.err;
  EXPECT_NE(unsaved.err.find("the progress of this run is not saved"), std::string::npos) << unsaved.err;
}

TEST_F(HeadlessTest, ATraceThatCannotBeWrittenIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Outcome r = Sillage({"--headless", "--trace", "/dev/full", "--data-dir", Data(), "--max-seconds", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write the trace file /dev/full"), std::string::npos) << r.err;
}

}  // namespace
