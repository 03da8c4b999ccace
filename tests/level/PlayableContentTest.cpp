// Content that reads well but that the game cannot play is refused when it loads, naming the
// file and the field: empty lists the game draws from, too few flavours, a level without
// mini-games, without a template, or whose template has no sequencer or no mini-game it finds.

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "level/GameTestSupport.h"

namespace game_test {
namespace {

namespace fs = std::filesystem;

// Each row is a small content tree: the fixture writes it into a temporary directory, a
// ContentLibrary opened there loads one record, and the ContentError thrown is compared with the
// file, field and message fragment of the row. The record loaded and the file blamed are separate
// fields because the fault may sit in a record that the loaded one refers to. A last test loads
// the shipped lists with the same set of types, so the rules that refuse the rows must also accept
// the real content.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // content path -> text
  std::string target;                                      // the record loaded
  std::string file;                                        // content path of the file the error names
  // Compared whole with the error's path. List entries are named by an index from zero, so
  // "/LevelSos/1" is the second level of the list.
  std::string pointer;
  // Only searched for inside the message, so the wording around it can change without touching the
  // row.
  std::string fragment;
};

// GoogleTest prints a parameter through this operator when a row fails; without it the struct
// would come out as a dump of bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

std::string Flavour(const char* type, bool allergic = false) {
  return std::string(R"({"FlavorType": ")") + type + R"(", "IsAllergic": )" + (allergic ? "true" : "false") + "}";
}
// `kinds` is a whole JSON member, key included, and `prefab` is a JSON value that brings its own
// quotes. An empty `prefab` drops the key altogether, which is how LevelWithoutATemplate gets a
// level with no "Prefab" field.
std::string Level(const std::string& kinds, const std::string& prefab = R"("prefabs/level")") {
  return R"({"type": "LevelSo", )" + kinds + (prefab.empty() ? "" : R"(, "Prefab": )" + prefab) + "}";
}
// A level template with a sequencer and one mini-game of each kind in `kinds` below it.
std::pair<std::string, std::string> LevelTemplate(const std::string& children) {
  // `children` is pasted between the brackets of the Game object's child list, so it has to be one
  // JSON object or several separated by commas.
  return {"prefabs/level", R"({"name": "Level", "children": [{"name": "Game",
            "components": [{"type": "GameStatesManager"}], "children": [)" + children + "]}]}"};
}
// Must stay above kCases, which copies it while being initialised: objects at namespace scope are
// initialised in the order they are defined in the source file.
const std::string kArm = R"({"name": "Arm", "components": [{"type": "ScriptedMiniGame", "Type": "Arm"}]})";

// ThreeFlavours includes an allergic flavour so that only its count is refused, while
// NoAllergicFlavour lists four so that the count passes and the other rule is reached.
// BadLevelInAList loads the list but expects the level's own file to be named; InlineLevelInAList
// has its level written inside the list, so the list's file is named and the pointer runs through
// entry 0.
const std::vector<Case> kCases = {
    {"EmptyLevelList",
     {{"records/levels", R"({"type": "LevelListSo", "LevelSos": []})"}},
     "records/levels", "records/levels", "/LevelSos", "at least one level"},
    {"LevelListWithoutItsList",
     {{"records/levels", R"({"type": "LevelListSo"})"}},
     "records/levels", "records/levels", "/LevelSos", "at least one level"},
    {"NullInTheLevelList",
     {LevelTemplate(kArm), {"records/level", Level(R"("MiniGameTypes": ["Arm"])")},
      {"records/levels", R"({"type": "LevelListSo", "LevelSos": ["records/level", null]})"}},
     "records/levels", "records/levels", "/LevelSos/1", "not null"},
    {"EmptyLabelList",
     {{"records/labels", R"({"type": "LabelListSo", "LabelSos": []})"}},
     "records/labels", "records/labels", "/LabelSos", "at least one label"},
    {"ThreeFlavours",
     {{"records/flavours", R"({"type": "FlavorBottleListSo", "FlavorBottleSos": [)" + Flavour("Cactus", true) +
                               ", " + Flavour("Rose") + ", " + Flavour("Wood") + "]}"}},
     "records/flavours", "records/flavours", "/FlavorBottleSos", "(the list has 3)"},
    {"NoAllergicFlavour",
     {{"records/flavours", R"({"type": "FlavorBottleListSo", "FlavorBottleSos": [)" + Flavour("Cactus") + ", " +
                               Flavour("Rose") + ", " + Flavour("Wood") + ", " + Flavour("Peach") + "]}"}},
     "records/flavours", "records/flavours", "/FlavorBottleSos", "one allergic flavour"},
    {"LevelWithAnEmptyListOfMiniGames",
     {LevelTemplate(kArm), {"records/level", Level(R"("MiniGameTypes": [])")}},
     "records/level", "records/level", "/MiniGameTypes", "at least one mini-game"},
    {"LevelWithoutMiniGameTypes",
     {LevelTemplate(kArm), {"records/level", R"({"type": "LevelSo", "Prefab": "prefabs/level"})"}},
     "records/level", "records/level", "/MiniGameTypes", "at least one mini-game"},
    {"LevelWithoutATemplate",
     {{"records/level", Level(R"("MiniGameTypes": ["Arm"])", "")}},
     "records/level", "records/level", "/Prefab", "needs a scene template"},
    {"LevelTemplateWithoutASequencer",
     {{"prefabs/level", R"({"name": "Level", "children": [)" + kArm + "]}"},
      {"records/level", Level(R"("MiniGameTypes": ["Arm"])")}},
     "records/level", "records/level", "/Prefab", "no GameStatesManager"},
    {"SequencerOnAnInactiveObject",
     {{"prefabs/level", R"({"name": "Level", "children": [{"name": "Game", "active": false,
         "components": [{"type": "GameStatesManager"}], "children": [)" + kArm + "]}]}"},
      {"records/level", Level(R"("MiniGameTypes": ["Arm"])")}},
     "records/level", "records/level", "/Prefab", "no GameStatesManager"},
    {"LevelTemplateWithNoChildren",
     {{"prefabs/level", R"({"name": "Level", "components": [{"type": "GameStatesManager"}]})"},
      {"records/level", Level(R"("MiniGameTypes": ["PerfumeBottlePick", "Arm"])")}},
     "records/level", "records/level", "/MiniGameTypes", "would never start"},
    {"NoMiniGameOfTheListedKinds",
     {LevelTemplate(kArm), {"records/level", Level(R"("MiniGameTypes": ["Chest", "LabelPick"])")}},
     "records/level", "records/level", "/MiniGameTypes", "would never start"},
    {"MiniGameOnAnInactiveObject",
     {LevelTemplate(R"({"name": "Arm", "active": false, "components": [{"type": "ScriptedMiniGame", "Type": "Arm"}]})"),
      {"records/level", Level(R"("MiniGameTypes": ["Arm"])")}},
     "records/level", "records/level", "/MiniGameTypes", "would never start"},
    {"BadLevelInAList",
     {{"prefabs/level", R"({"name": "Level"})"},
      {"records/level", Level(R"("MiniGameTypes": ["Arm"])")},
      {"records/levels", R"({"type": "LevelListSo", "LevelSos": ["records/level"]})"}},
     "records/levels", "records/level", "/Prefab", "no GameStatesManager"},
    {"InlineLevelInAList",
     {{"records/levels", R"({"type": "LevelListSo", "LevelSos": [{"MiniGameTypes": []}]})"}},
     "records/levels", "records/levels", "/LevelSos/0/MiniGameTypes", "at least one mini-game"},
};

class PlayableContent : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs this writable string, and `root` can be
    // set only after the call.
    std::string pattern = (fs::temp_directory_path() / "sillage-playable-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // With an error_code, a clean-up that fails is reported here instead of thrown, and does not
    // fail the row.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void Write(const std::string& path, const std::string& text) {
    // "records/level" becomes records/level.json under the root. The test builds the expected file
    // name in the same way, so the two must change together.
    fs::path file = root / (path + ".json");
    fs::create_directories(file.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // library reads the file.
    std::ofstream(file, std::ios::binary) << text;
  }

  engine::World world;
  fs::path root;
};

TEST_P(PlayableContent, IsRefusedNamingTheFileAndTheField) {
  const Case& c = GetParam();
  for (const auto& [path, text] : c.files) Write(path, text);
  engine::ContentLibrary library(root, GameTestTypes());
  try {
    library.LoadRecord(c.target);
    // Reached only when the load succeeds. Without it, content wrongly accepted would pass, as the
    // other checks on the error sit in the handler.
    ADD_FAILURE() << "no ContentError";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(e.file(), (root / (c.file + ".json")).string()) << e.what();
    EXPECT_EQ(e.jsonPath(), c.pointer) << e.what();
    EXPECT_NE(e.message().find(c.fragment), std::string::npos) << e.what();
  }
  EXPECT_TRUE(world.roots().empty()) << "the look at a level's template leaves nothing behind";
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlayableContent, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PlayableContentShipped, EveryShippedLevelAndListLoads) {
  engine::World world;
  engine::ContentLibrary library(SILLAGE_CONTENT_DIR, GameTestTypes());
  for (const char* path : {"records/levels/LevelList", "records/labels/LabelList", "records/flavors/FlavorList"})
    EXPECT_NO_THROW(library.LoadRecord(path)) << path;
}

}  // namespace
}  // namespace game_test
