// Where the bridge finds the GameSense server's coreProps.json, and what it accepts from it: only
// a loopback host:port, since the address goes into a URL. Anything else, and a file that is
// missing, unreadable or not JSON, leaves desktop haptics off with one warning naming the file.

#include <filesystem>
#include <fstream>

#include "HapticsTestSupport.h"

namespace haptics_test {
namespace {

using engine::RuntimePlatform;
using game::TapticQuor;
namespace fs = std::filesystem;

// Exercises how the haptics facade finds and reads the server address, in three layers. ConfigPath
// picks a path from a plain Platform value, IsSafeAddress judges a host:port string, and
// ReadConfigAddress reads a file and returns either an accepted address or an empty string with a
// warning. The first two need no world and run as plain tests. The file tests use this fixture,
// which gives each test a temporary folder of its own and, from HapticsWorld, the log in which the
// warnings are counted.
class GameSenseConfigTest : public HapticsWorld {
 protected:
  // The process id and the test's name together keep the folders apart when several test processes
  // run at once.
  GameSenseConfigTest() {
    dir = fs::temp_directory_path() / ("sillage-gamesense-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run that had the same process id would otherwise stay, and a case
    // that expects a missing file could find one.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~GameSenseConfigTest() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    // The name may hold subfolders, as in "SteelSeries/SteelSeries Engine 3/coreProps.json", and
    // ofstream does not create them.
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned. Binary mode keeps the bytes exactly as given.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path dir;
};

TEST(GameSenseConfigPath, OnlyTheWindowsEditorLooksInTheCommonApplicationDataFolder) {
  const std::string mac = "/Library/Application Support/SteelSeries Engine 3/coreProps.json";
  struct Case {
    bool isEditor;
    RuntimePlatform platform;
    std::string expected;
  };
  // Both conditions are needed for the Windows folder: the editor flag and WindowsPlayer. The rows
  // break one or both of them, and each then gives the fixed path.
  for (const Case& c : {
           Case{true, RuntimePlatform::WindowsPlayer,
                "C:\\ProgramData/SteelSeries/SteelSeries Engine 3/coreProps.json"},
           Case{false, RuntimePlatform::WindowsPlayer, mac},
           Case{true, RuntimePlatform::OSXPlayer, mac},
           Case{false, RuntimePlatform::OSXPlayer, mac},
           Case{true, RuntimePlatform::LinuxPlayer, mac},
           Case{false, RuntimePlatform::Android, mac},
           Case{true, RuntimePlatform::Editor, mac},
       }) {
    engine::Platform p;
    p.isEditor = c.isEditor;
    p.platform = c.platform;
    // Filled in for every row, so a row that expects the fixed path shows that this folder was
    // ignored and not just empty.
    p.commonApplicationData = "C:\\ProgramData";
    EXPECT_EQ(TapticQuor::ConfigPath(p), c.expected)
        << "editor " << c.isEditor << ", platform " << static_cast<int>(c.platform);
  }
}

TEST(GameSenseAddress, OnlyALoopbackHostWithANumericPortIsAccepted) {
  struct Case {
    const char* address;
    bool accepted;
  };
  for (Case c : {
           Case{"127.0.0.1:51248", true},
           Case{"localhost:1", true},
           Case{"[::1]:65535", true},
           Case{"127.0.0.1:00080", true},
           Case{"", false},
           Case{"127.0.0.1", false},
           Case{"127.0.0.1:", false},
           Case{"127.0.0.1:0", false},
           Case{"127.0.0.1:65536", false},
           Case{"127.0.0.1:999999", false},
           Case{"127.0.0.1:-1", false},
           Case{"127.0.0.1:+80", false},
           Case{"127.0.0.1:8o", false},
           Case{"127.0.0.1:80/evil", false},
           Case{"127.0.0.1:80 ", false},
           Case{" 127.0.0.1:80", false},
           Case{"127.0.0.1:80\r\nHost: x", false},
           Case{":80", false},
           Case{"127.0.0.2:80", false},
           Case{"192.168.1.5:80", false},
           Case{"example.com:80", false},
           Case{"user@127.0.0.1:80", false},
           Case{"127.0.0.1@example.com:80", false},
           Case{"::1:80", false},
           Case{"[::1]", false},
           Case{"LOCALHOST:80", false},
           Case{"localhost.example.com:80", false},
       }) {
    EXPECT_EQ(TapticQuor::IsSafeAddress(c.address), c.accepted) << '"' << c.address << '"';
  }
}

TEST_F(GameSenseConfigTest, ReadsTheAddressMemberAndIgnoresTheRest) {
  // The text opens with a UTF-8 byte order mark, which must be skipped before parsing. The
  // "encrypted_address" key shows that names are matched whole, and the array that other members
  // may have any type.
  std::string path =
      Write("coreProps.json",
            "\xEF\xBB\xBF{\"address\": \"127.0.0.1:51248\", \"encrypted_address\": \"x\", \"n\": [1]}");
  EXPECT_EQ(TapticQuor::ReadConfigAddress(path), "127.0.0.1:51248");
  EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(GameSenseConfigTest, ReadsFromThePlatformsPathInTheWindowsEditor) {
  // All three settings are made before the call because the overload without a path takes it from
  // the world's platform. The path's tail must match what ConfigPath appends, or the file would
  // not be found.
  world.platform().isEditor = true;
  world.platform().platform = RuntimePlatform::WindowsPlayer;
  world.platform().commonApplicationData = dir.string();
  Write("SteelSeries/SteelSeries Engine 3/coreProps.json", R"({"address":"localhost:3000"})");
  EXPECT_EQ(TapticQuor::ReadConfigAddress(), "localhost:3000");
}

TEST_F(GameSenseConfigTest, EveryBadFileGivesNoAddressAndOneWarningNamingIt) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no such file
    const char* reason;
  };
  // The rows follow the stages a file can fail at: it exists, it parses, it is an object, it has a
  // non-empty "address", that is a string, and it is a loopback host:port. An empty string counts
  // as no address, not as a bad one.
  for (Case c : {
           Case{"missing", nullptr, "was not found"},
           Case{"empty", "", "is not valid JSON"},
           Case{"not json", "address=127.0.0.1:80", "is not valid JSON"},
           Case{"cut short", R"({"address": "127.0.0.1:80")", "is not valid JSON"},
           Case{"an array", R"(["127.0.0.1:80"])", "is not a JSON object"},
           Case{"no address", R"({"port": 80})", "gives no \"address\""},
           Case{"empty address", R"({"address": ""})", "gives no \"address\""},
           Case{"a number", R"({"address": 8080})", "not a string"},
           Case{"remote host", R"({"address": "10.0.0.7:51248"})", "not a loopback host:port"},
           Case{"with a path", R"({"address": "127.0.0.1:51248/x"})", "not a loopback host:port"},
       }) {
    SCOPED_TRACE(c.what);
    // The rows share one log, so without this the count of one entry would hold for the first row
    // only.
    log.Clear();
    // Built here and not taken from Write, because the "missing" row writes nothing but still
    // needs a path to ask for.
    std::string path = (dir / (std::string(c.what) + ".json")).string();
    if (c.text) Write(std::string(c.what) + ".json", c.text);
    EXPECT_EQ(TapticQuor::ReadConfigAddress(path), "");
    // Stops the test here if it fails, since the lines below index the first entry.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Warning);
    EXPECT_NE(log.Entries()[0].text.find(path), std::string::npos) << log.Entries()[0].text;
    EXPECT_NE(log.Entries()[0].text.find(c.reason), std::string::npos) << log.Entries()[0].text;
  }
}

TEST_F(GameSenseConfigTest, ADirectoryOrAHugeFileIsRefusedUnread) {
  // A folder with the file's name exists, so a check for existence alone would let it through.
  fs::create_directories(dir / "coreProps.json");
  EXPECT_EQ(TapticQuor::ReadConfigAddress((dir / "coreProps.json").string()), "");
  // One byte over the limit. The spaces are not valid JSON either, so the "is larger than" warning
  // shows that the size is checked before parsing.
  std::string huge = Write("huge.json", std::string(TapticQuor::MaxConfigBytes + 1, ' '));
  EXPECT_EQ(TapticQuor::ReadConfigAddress(huge), "");
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "is not a file"), 1);
  EXPECT_EQ(log.CountContaining(engine::LogLevel::Warning, "is larger than"), 1);
}

TEST_F(GameSenseConfigTest, AWarningNeverEchoesControlCharactersOrALongValue) {
  std::string path = Write("odd.json", "{\"address\": \"\\u001b[31m" + std::string(500, 'a') + "\"}");
  EXPECT_EQ(TapticQuor::ReadConfigAddress(path), "");
  ASSERT_EQ(log.Entries().size(), 1u);
  const std::string& text = log.Entries()[0].text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  // The path is allowed in full, plus 200 characters for the wording. The value alone has over
  // 500, so echoing it whole would break the limit.
  EXPECT_LT(text.size(), path.size() + 200);
}

}  // namespace
}  // namespace haptics_test
