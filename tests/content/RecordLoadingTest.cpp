// Records from content files: type and name, every kind of field value, inline records and
// references to records and templates.

#include <cmath>
#include <functional>

#include "ContentTestSupport.h"

namespace content_test {
namespace {

using engine::Color;
using engine::Quat;
using engine::Vec3;

// Checks how JSON text becomes typed records. The tests write files into the fixture's temporary
// folder, load them through the library, and compare field values, object identities or the
// ContentError that comes back. Comparing pointers from separate loads shows that one path yields
// one shared record. Errors are caught by hand because the file and message they carry are checked
// too, so an ADD_FAILURE after a load marks the case where nothing was thrown.
class RecordLoading : public ContentFixture {};

// Both quaternions must have unit length, or the dot product would be scaled. It is then the
// cosine of half the angle between the rotations, so a tolerance of 1e-5 lets through a difference
// of about half a degree.
void ExpectNear(Quat a, Quat b) {
  // q and -q are the same rotation.
  float d = std::fabs(Quat::Dot(a, b));
  EXPECT_NEAR(d, 1.0f, 1e-5f) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                              << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

TEST_F(RecordLoading, RecordByPathHasItsTypeAndTheFileStemAsName) {
  Write("records/levels/Alpha", R"({"type": "Sample", "Count": 3})");
  Write("records/Beta", R"({"type": "Sample", "name": "Gamma"})");

  // Held for the whole test, so the pointer comparisons below are made against a live record and
  // not against an address that was freed and reused.
  auto alpha = library->Load<Sample>("records/levels/Alpha");
  EXPECT_EQ(alpha->name, "Alpha");
  EXPECT_EQ(alpha->path, "records/levels/Alpha");
  EXPECT_EQ(types.NameOf(*alpha), "Sample");
  EXPECT_EQ(alpha->Count, 3);
  // The suffix is optional in a path, and both spellings lead to the same object.
  EXPECT_EQ(library->Load<Sample>("records/levels/Alpha.json").get(), alpha.get()) << "loaded once";
  EXPECT_EQ(library->LoadRecord("records/levels/Alpha").get(), alpha.get());

  EXPECT_EQ(library->Load<Sample>("records/Beta")->name, "Gamma") << "\"name\" overrides the file stem";

  // The record is already loaded as a Sample here, so the failure comes from the requested type
  // and not from the text of the file. It still has to name that file.
  try {
    library->Load<Other>("records/levels/Alpha");
    ADD_FAILURE() << "loaded a Sample as an Other";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(e.file(), FileOf("records/levels/Alpha"));
    EXPECT_NE(e.message().find("not a Other record"), std::string::npos) << e.what();
  }
}

// One row of the value table. The fields text is placed right after the type member, so it must be
// a valid list of JSON members with no comma at either end. The check is a std::function because
// one of the lambdas captures a value.
struct ValueCase {
  const char* name;
  const char* fields;  // the record's fields, without braces
  std::function<void(const Sample&)> check;
};

TEST_F(RecordLoading, FieldValuesOfEveryKind) {
  // The quaternion [0, 0, 2, 2] has length sqrt(8), about 2.828, so its last two components become
  // 2 / 2.828 = 0.7071, which is sqrt(0.5).
  const float h = std::sqrt(0.5f);
  const std::vector<ValueCase> cases = {
      {"bool", R"("Flag": true)", [](const Sample& s) { EXPECT_TRUE(s.Flag); }},
      {"int", R"("Count": -12)", [](const Sample& s) { EXPECT_EQ(s.Count, -12); }},
      {"float from a whole number", R"("Speed": 2)", [](const Sample& s) { EXPECT_FLOAT_EQ(s.Speed, 2.0f); }},
      {"float", R"("Speed": 0.25)", [](const Sample& s) { EXPECT_FLOAT_EQ(s.Speed, 0.25f); }},
      {"string", R"("Label": "Rose water")", [](const Sample& s) { EXPECT_EQ(s.Label, "Rose water"); }},
      {"vector", R"("Offset": [1, -2.5, 3])",
       [](const Sample& s) {
         EXPECT_EQ(s.Offset, (Vec3{1, -2.5f, 3}));
       }},
      {"quaternion is normalised", R"("Turn": [0, 0, 2, 2])",
       [h](const Sample& s) {
         EXPECT_FLOAT_EQ(s.Turn.z, h);
         EXPECT_FLOAT_EQ(s.Turn.w, h);
         EXPECT_FLOAT_EQ(s.Turn.x, 0);
       }},
      {"euler angles", R"("Turn": {"euler": [30, 90, 10]})",
       [](const Sample& s) { ExpectNear(s.Turn, Quat::Euler(30, 90, 10)); }},
      {"colour #rrggbb is opaque", R"("Tint": "#FF8000")",
       [](const Sample& s) {
         // Channels are divided by 255: FF gives 1, and 80 is 128, which gives about 0.502 and not
         // exactly 0.5.
         EXPECT_EQ(s.Tint, (Color{1, 128 / 255.0f, 0, 1}));
       }},
      {"colour #rrggbbaa", R"("Tint": "#00ff0080")",
       [](const Sample& s) {
         // The fourth pair of digits is alpha. Lower-case digits are read as well.
         EXPECT_EQ(s.Tint, (Color{0, 1, 0, 128 / 255.0f}));
       }},
      {"colour [r, g, b] is opaque", R"("Tint": [0.5, 0.25, 0])",
       [](const Sample& s) {
         EXPECT_EQ(s.Tint, (Color{0.5f, 0.25f, 0, 1}));
       }},
      {"colour [r, g, b, a]", R"("Tint": [0, 0, 1, 0.5])",
       [](const Sample& s) {
         EXPECT_EQ(s.Tint, (Color{0, 0, 1, 0.5f}));
       }},
      {"enumerator by name", R"("Hue": "Blue")", [](const Sample& s) { EXPECT_EQ(s.Hue, Shade::Blue); }},
      {"list of numbers", R"("Numbers": [3, 1, 2])",
       [](const Sample& s) {
         EXPECT_EQ(s.Numbers, (engine::List<int>{3, 1, 2}));
       }},
      {"empty list", R"("Numbers": [])", [](const Sample& s) { EXPECT_TRUE(s.Numbers.Empty()); }},
      {"list of enumerators", R"("Hues": ["Green", "Red", "Green"])",
       [](const Sample& s) {
         EXPECT_EQ(s.Hues, (engine::List<Shade>{Shade::Green, Shade::Red, Shade::Green}));
       }},
      {"list of tuples", R"("Steps": [{"Count": 1, "Seconds": 0.5}, {"Count": 2}])",
       [](const Sample& s) {
         // ASSERT_EQ returns from this lambda alone. That keeps the indexing below in range, and
         // the loop goes on with the next case.
         ASSERT_EQ(s.Steps.Count(), 2);
         EXPECT_EQ(s.Steps[0].Count, 1);
         EXPECT_FLOAT_EQ(s.Steps[0].Seconds, 0.5f);
         EXPECT_EQ(s.Steps[1].Count, 2);
         EXPECT_FLOAT_EQ(s.Steps[1].Seconds, 0) << "a field the tuple leaves out keeps its default";
       }},
      {"null record", R"("Next": null)", [](const Sample& s) { EXPECT_FALSE(s.Next); }},
      {"fields left out keep their defaults", R"("Label": "x")",
       [](const Sample& s) {
         EXPECT_EQ(s.Count, 0);
         EXPECT_EQ(s.Tint, Color::White());
         EXPECT_EQ(s.Turn, Quat{});
         EXPECT_EQ(s.Hue, Shade::Red);
       }},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A path of its own for every case (Case0, Case1 and so on), because the library shares one
    // record per path and a reused path could give back the record of an earlier case.
    std::string path = "records/values/Case" + std::to_string(i++);
    Write(path, std::string(R"({"type": "Sample", )") + c.fields + "}");
    // Caught inside the loop, so a case that fails to load is reported under its name and the
    // remaining cases still run.
    try {
      // The temporary reference returned by Load lives until check has returned, so the Sample
      // stays valid throughout the call.
      c.check(*library->Load<Sample>(path));
    } catch (const engine::ContentError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_F(RecordLoading, InlineRecordsAndReferencesToRecordsAndTemplates) {
  Write("records/Shared", R"({"type": "Sample", "Count": 9})");
  Write("prefabs/Thing", R"({"name": "Thing", "components": [{"type": "Probe", "Number": 5}]})");
  // The inline record in Next leaves out its type and takes that of the field, while the one in
  // Others states it. The null has to keep its place in the list, which makes three entries.
  Write("records/Holder", R"({
    "type": "Sample",
    "Next": {"name": "Inline", "Count": 2, "Next": "records/Shared"},
    "Others": ["records/Shared", {"type": "Sample", "Count": 3}, null],
    "Prefab": "prefabs/Thing"
  })");

  auto holder = library->Load<Sample>("records/Holder");
  // Loaded by path after Holder has already pulled it in through two references; all three must be
  // the same object.
  auto shared = library->Load<Sample>("records/Shared");
  ASSERT_TRUE(holder->Next);
  EXPECT_EQ(holder->Next->name, "Inline");
  EXPECT_EQ(holder->Next->path, "") << "an inline record has no path of its own";
  EXPECT_EQ(holder->Next->Count, 2);
  EXPECT_EQ(holder->Next->Next.get(), shared.get()) << "a path names the one shared record";

  ASSERT_EQ(holder->Others.Count(), 3);
  EXPECT_EQ(holder->Others[0].get(), shared.get());
  EXPECT_EQ(holder->Others[1]->Count, 3);
  // Without a "name" there is no file stem to fall back on, so the name stays empty.
  EXPECT_EQ(holder->Others[1]->name, "");
  EXPECT_FALSE(holder->Others[2]);

  ASSERT_TRUE(holder->Prefab);
  EXPECT_EQ(holder->Prefab.get(), library->LoadTemplate("prefabs/Thing").get());
  auto copy = engine::Instantiate(holder->Prefab);
  EXPECT_EQ(copy->name(), "Thing");
  EXPECT_EQ(copy->GetComponent<Probe>()->Number, 5);
}

TEST_F(RecordLoading, RecordsMayReferToEachOtherInACycle) {
  // Loading A leads to B, whose Next names A again before A's own load is done. That reference
  // must lead to the same A, not to a second record or an endless load.
  Write("records/A", R"({"type": "Sample", "Count": 1, "Next": "records/B"})");
  Write("records/B", R"({"type": "Sample", "Count": 2, "Next": "records/A"})");
  auto a = library->Load<Sample>("records/A");
  ASSERT_TRUE(a->Next);
  EXPECT_EQ(a->Next->Count, 2);
  EXPECT_EQ(a->Next->Next.get(), a.get());
  a->Next = {};  // shared records in a cycle outlive their library otherwise
}

TEST_F(RecordLoading, AFolderWhereAFileShouldBeIsMalformedContentNamingIt) {
  // The folder bears the exact name the library looks for, so the path exists but holds no text to
  // parse.
  std::filesystem::create_directories(root / "records/Folder.json");
  try {
    library->LoadRecord("records/Folder");
    ADD_FAILURE() << "no ContentError";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(e.file(), FileOf("records/Folder"));
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
    // message begins with this text.
    EXPECT_EQ(e.message().rfind("malformed JSON", 0), 0u) << e.what();
  }
}

// Read ahead on a thread of their own, the files load as they would when read on demand, a
// broken one fails as it would, and a file the thread never saw (written after it listed the
// folder) is still read.
TEST_F(RecordLoading, FilesReadAheadLoadAsReadAndTheirErrorsNameTheFile) {
  for (int i = 0; i < 40; ++i)
    Write("records/many/R" + std::to_string(i), R"({"type": "Sample", "Count": )" + std::to_string(i) + "}");
  // The text stops where the value should be, so parsing it fails.
  Write("records/Broken", R"({"type": "Sample", "Count": )");
  library->StartPrefetch();
  // The loads run in the reverse of the order of writing, so the results cannot depend on files
  // being asked for in the order they were made.
  for (int i = 39; i >= 0; --i)
    EXPECT_EQ(library->Load<Sample>("records/many/R" + std::to_string(i))->Count, i);
  try {
    library->LoadRecord("records/Broken");
    ADD_FAILURE() << "no ContentError";
  } catch (const engine::ContentError& e) {
    EXPECT_EQ(e.file(), FileOf("records/Broken"));
    EXPECT_EQ(e.message().rfind("malformed JSON", 0), 0u) << e.what();
  }
  // Late is written while the prefetch is still open, and After once it has ended. Both must load
  // with their own values.
  Write("records/Late", R"({"type": "Sample", "Count": 7})");
  EXPECT_EQ(library->Load<Sample>("records/Late")->Count, 7);
  library->EndPrefetch();
  Write("records/After", R"({"type": "Sample", "Count": 8})");
  EXPECT_EQ(library->Load<Sample>("records/After")->Count, 8);
}

}  // namespace
}  // namespace content_test
