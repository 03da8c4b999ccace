#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/FileSettingsStorage.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;
using engine::FileSettingsStorage;
using Values = std::map<std::string, int>;

namespace {

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << p;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every entry under `root` with the content of regular files, to show that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[e.path().string()] = e.is_regular_file() ? "file:" + ReadText(e.path()) : "dir";
  return out;
}

class FileSettingsStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sillage-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dataDir_ = root_ / "data";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path dataDir_;
};

TEST_F(FileSettingsStorageTest, RoundTripCreatesDirectoriesAndWritesAJsonObject) {
  FileSettingsStorage storage(root_ / "nested" / "deeper" / "sillage");
  std::string error;
  const Values values{{"LevelIndex", 3}, {"Lowest", INT_MIN}, {"Highest", INT_MAX}};
  ASSERT_TRUE(storage.Store(values, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_FALSE(fs::exists(storage.temporaryPath()));
  EXPECT_EQ(nlohmann::json::parse(ReadText(storage.path())),
            nlohmann::json({{"LevelIndex", 3}, {"Lowest", INT_MIN}, {"Highest", INT_MAX}}));

  std::string warning = "stale";
  EXPECT_EQ(storage.Load(warning), values);
  EXPECT_EQ(warning, "");

  // A later save replaces the whole set, dropped keys included.
  ASSERT_TRUE(storage.Store({{"LevelIndex", 4}}, error)) << error;
  EXPECT_EQ(FileSettingsStorage(storage.directory()).Load(warning), (Values{{"LevelIndex", 4}}));
  EXPECT_EQ(warning, "");
}

TEST_F(FileSettingsStorageTest, MissingFileIsEmptyWithoutWarning) {
  std::string warning;
  EXPECT_TRUE(FileSettingsStorage(dataDir_).Load(warning).empty());
  EXPECT_EQ(warning, "");
  EXPECT_FALSE(fs::exists(dataDir_)) << "loading must not create the directory";
}

TEST_F(FileSettingsStorageTest, BadFilesGiveWhatIsValidAndAWarningNamingTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nullopt: a directory stands where the file should be
    Values expected;
    std::vector<std::string> mentioned;     // fragments the warning must contain
    std::vector<std::string> notMentioned;  // fragments it must not
  };
  const std::vector<Case> cases = {
      {"empty", "", {}, {"empty"}, {}},
      {"blank", " \n\t\n", {}, {"empty"}, {}},
      {"truncated", R"({"LevelIndex": 3)", {}, {"not valid JSON"}, {}},
      {"binary", std::string("\0\xff\x01", 3), {}, {"not valid JSON"}, {}},
      {"array", "[1, 2]", {}, {"array, not an object"}, {}},
      {"number", "3", {}, {"number, not an object"}, {}},
      {"non-integer values",
       R"({"LevelIndex": 4, "Name": "abc", "Ratio": 1.5, "Flag": true, "Huge": 99999999999, "Gone": null})",
       {{"LevelIndex", 4}},
       {"not integers", "\"Name\"", "\"Ratio\"", "\"Flag\"", "\"Huge\"", "\"Gone\""},
       {"LevelIndex"}},
      {"unreadable", std::nullopt, {}, {"cannot be read"}, {}},
      // Numbers beyond double's range and deep nesting: a warning and a fresh start, not an abort.
      {"number too large", R"({"LevelIndex": 1e999})", {}, {"number out of range (1e999) at /LevelIndex"}, {}},
      {"number too small", R"({"LevelIndex": -1e999})", {}, {"number out of range (-1e999)"}, {}},
      {"400 digits", R"({"Other": 1, "LevelIndex": )" + std::string(400, '7') + "}", {}, {"number out of range"},
       {std::string(30, '7')}},
      {"nested 100000 deep", R"({"LevelIndex": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
       {}, {"nested deeper than", "at /LevelIndex/0/0"}, {}},
      {"long value", R"({"LevelIndex": 2, "Note": ")" + std::string(100000, 'x') + R"("})", {{"LevelIndex", 2}},
       {"\"Note\" (\"xxxx", "...)"}, {std::string(100, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataDir_);
    fs::create_directories(dataDir_);
    FileSettingsStorage storage(dataDir_);
    if (c.content) {
      WriteText(storage.path(), *c.content);
    } else {
      fs::create_directory(storage.path());
    }

    std::string warning;
    EXPECT_EQ(storage.Load(warning), c.expected);
    EXPECT_NE(warning.find(storage.path().string()), std::string::npos) << warning;
    for (const auto& m : c.mentioned) EXPECT_NE(warning.find(m), std::string::npos) << m << " in " << warning;
    for (const auto& m : c.notMentioned)
      EXPECT_EQ(warning.find(m), std::string::npos) << m << " in " << warning;
  }
}

TEST_F(FileSettingsStorageTest, LeftoverTemporaryFromACrashedSaveIsIgnored) {
  FileSettingsStorage storage(dataDir_);
  std::string error, warning;
  ASSERT_TRUE(storage.Store({{"LevelIndex", 5}}, error)) << error;
  // Saves that died between writing their temporary and the rename: one of a process that is
  // gone, and one under the single name an older version used, long ago.
  const fs::path deadProcess = dataDir_ / "settings.json.tmp-999999999-3";
  const fs::path olderVersion = dataDir_ / "settings.json.tmp";
  WriteText(deadProcess, R"({"LevelIndex": 9)");
  WriteText(olderVersion, R"({"LevelIndex": 9)");
  fs::last_write_time(olderVersion, fs::file_time_type::clock::now() - std::chrono::hours(1));

  EXPECT_EQ(storage.Load(warning), (Values{{"LevelIndex", 5}}));
  EXPECT_EQ(warning, "");

  // The next save is not hindered by the stale temporaries and cleans them away.
  ASSERT_TRUE(storage.Store({{"LevelIndex", 6}}, error)) << error;
  EXPECT_EQ(storage.Load(warning), (Values{{"LevelIndex", 6}}));
  EXPECT_FALSE(fs::exists(deadProcess));
  EXPECT_FALSE(fs::exists(olderVersion));
}

TEST_F(FileSettingsStorageTest, SavingWhatTheFileHoldsAlreadyLeavesItAlone) {
  FileSettingsStorage storage(dataDir_);
  std::string error, warning;
  auto inode = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(storage.path().c_str(), &st), 0);
    return st.st_ino;
  };
  ASSERT_TRUE(storage.Store({{"LevelIndex", 5}, {"SoundOn", 1}}, error)) << error;
  const auto written = inode();
  // The same values again: the file is not replaced (a rename would give it a new inode).
  ASSERT_TRUE(storage.Store({{"SoundOn", 1}, {"LevelIndex", 5}}, error)) << error;
  EXPECT_EQ(inode(), written);
  // A changed value is written, and so is the file again when it was changed by hand.
  ASSERT_TRUE(storage.Store({{"LevelIndex", 6}, {"SoundOn", 1}}, error)) << error;
  EXPECT_NE(inode(), written);
  EXPECT_EQ(storage.Load(warning), (Values{{"LevelIndex", 6}, {"SoundOn", 1}}));
  WriteText(storage.path(), R"({"LevelIndex": 9})");
  ASSERT_TRUE(storage.Store({{"LevelIndex", 6}, {"SoundOn", 1}}, error)) << error;
  EXPECT_EQ(storage.Load(warning), (Values{{"LevelIndex", 6}, {"SoundOn", 1}}));
}

// Root ignores permission bits, so each case blocks the write with something in the way instead.
TEST_F(FileSettingsStorageTest, FailedStoreReportsTheFileAndLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    std::function<void(FileSettingsStorage&)> block;
  };
  // Each case starts from an empty root; the data directory is <root>/parent/data.
  const std::vector<Case> cases = {
      {"settings path taken by a directory",
       [](FileSettingsStorage& s) { fs::create_directories(s.path() / "inside"); }},
      {"data directory path taken by a file",
       [](FileSettingsStorage& s) {
         fs::create_directories(s.directory().parent_path());
         WriteText(s.directory(), R"({"LevelIndex": 2})");
       }},
      {"parent of the data directory is a file",
       [](FileSettingsStorage& s) { WriteText(s.directory().parent_path(), "not a directory"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    FileSettingsStorage storage(root_ / "parent" / "data");
    c.block(storage);
    const auto before = Snapshot(root_);

    std::string error;
    EXPECT_FALSE(storage.Store({{"LevelIndex", 3}}, error));
    EXPECT_NE(error.find(storage.path().string()), std::string::npos) << error;
    EXPECT_EQ(Snapshot(root_), before);
  }
}

TEST_F(FileSettingsStorageTest, ThroughStoredSettingsACorruptFileWarnsOnceAndASaveRepairsIt) {
  auto storage = std::make_shared<FileSettingsStorage>(dataDir_);
  fs::create_directories(dataDir_);
  WriteText(storage->path(), R"({"LevelIndex": )");
  {
    engine::World world;
    engine::LogCapture log(world.log());
    world.settings().UseStorage(storage);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, storage->path().string()), 1);
    EXPECT_EQ(world.settings().GetInt("LevelIndex", -1), -1);

    world.settings().SetInt("LevelIndex", 7);
    world.settings().Save();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  }
  engine::World world;
  engine::LogCapture log(world.log());
  world.settings().UseStorage(std::make_shared<FileSettingsStorage>(dataDir_));
  EXPECT_EQ(world.settings().GetInt("LevelIndex"), 7);
  EXPECT_EQ(log.Entries().size(), 0u);

  // A save that cannot be written is logged as an error naming the file; the values stay.
  fs::remove(storage->path());
  fs::create_directories(storage->path() / "inside");
  world.settings().SetInt("LevelIndex", 8);
  world.settings().Save();
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, storage->path().string()), 1);
  EXPECT_EQ(world.settings().GetInt("LevelIndex"), 8);
  EXPECT_TRUE(world.settings().savePending());
}

// The player is told once when their progress cannot be saved and once when it is saved again;
// each save in between tries again, and the first that can stores what is in memory.
TEST_F(FileSettingsStorageTest, AFailedSaveIsToldOnceAndTheNextSaveTriesAgain) {
  auto storage = std::make_shared<FileSettingsStorage>(dataDir_);
  engine::World world;
  engine::LogCapture log(world.log());
  std::vector<std::pair<bool, std::string>> notices;  // problem, detail
  world.settings().SetNoticeHandler(
      [&](const engine::StoredSettings::Notice& n) { notices.push_back({n.problem(), n.detail}); });
  world.settings().UseStorage(storage);
  fs::create_directories(storage->path() / "inside");  // something in the way of the file

  world.settings().SetInt("LevelIndex", 1);
  EXPECT_FALSE(world.settings().Save());
  world.settings().SetInt("LevelIndex", 2);
  EXPECT_FALSE(world.settings().Save());
  ASSERT_EQ(notices.size(), 1u) << "one notice for the spell, not one a save";
  EXPECT_TRUE(notices[0].first);
  EXPECT_NE(notices[0].second.find(storage->path().string()), std::string::npos) << notices[0].second;
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2) << "the log has every failure";

  fs::remove_all(storage->path());
  EXPECT_TRUE(world.settings().Save());
  EXPECT_FALSE(world.settings().savePending());
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_FALSE(notices[1].first);
  std::string warning;
  EXPECT_EQ(storage->Load(warning), (Values{{"LevelIndex", 2}}));
}

// A save's temporary has a name of its own: something at the name another save used (a directory
// left there, another game's temporary) neither stops it nor is touched by it.
TEST_F(FileSettingsStorageTest, ASaveNeverTouchesAnotherSavesTemporary) {
  FileSettingsStorage storage(dataDir_);
  std::string error;
  ASSERT_TRUE(storage.Store({{"LevelIndex", 1}}, error)) << error;
  const fs::path taken = storage.temporaryPath();
  fs::create_directories(taken / "inside");
  const fs::path otherGame = dataDir_ / (std::string(FileSettingsStorage::kTemporaryFileName) + "-" +
                                         std::to_string(::getppid()) + "-7");
  WriteText(otherGame, R"({"LevelIndex": 40})");

  ASSERT_TRUE(storage.Store({{"LevelIndex", 2}}, error)) << error;
  EXPECT_TRUE(fs::exists(taken / "inside"));
  EXPECT_TRUE(fs::exists(otherGame)) << "a live process's temporary stays";
  std::string warning;
  EXPECT_EQ(storage.Load(warning), (Values{{"LevelIndex", 2}}));
}

// Two games on one folder: a save that happens while another is between writing its temporary and
// renaming it leaves that save whole, and the last rename wins with all of its bytes.
TEST_F(FileSettingsStorageTest, TwoGamesSavingAtOnceBothSucceedAndTheLastRenameWins) {
  FileSettingsStorage first(dataDir_), second(dataDir_);
  std::string error, secondError;
  bool secondStored = false;
  first.SetBeforeRename([&] { secondStored = second.Store({{"LevelIndex", 20}}, secondError); });
  EXPECT_TRUE(first.Store({{"LevelIndex", 10}}, error)) << error;
  EXPECT_TRUE(secondStored) << secondError;
  std::string warning;
  EXPECT_EQ(first.Load(warning), (Values{{"LevelIndex", 10}})) << "the first renamed last";
  EXPECT_EQ(warning, "");
  for (const auto& entry : fs::directory_iterator(dataDir_))
    EXPECT_EQ(entry.path().filename(), "settings.json") << "no temporary left behind";
}

// Sets or unsets an environment variable for the scope, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataDirectory, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"/srv/xdg", "/home/p", "/srv/xdg/sillage"},
      {nullptr, "/home/p", "/home/p/.local/share/sillage"},
      {"", "/home/p", "/home/p/.local/share/sillage"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/sillage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(engine::DefaultDataDirectory(), fs::path(c.expected));
  }
}

}  // namespace
