// Bad content: every failure is a ContentError naming the file at fault and the JSON pointer of
// the bad value; nothing is left in the scene and a failed load is not cached.

#include "ContentTestSupport.h"

namespace content_test {
namespace {

// Runs one table of broken content through one test body. Each row of kCases gives the files to
// write, the loader to call and the error to expect. The test writes the files, calls the loader
// that this enum selects and compares the ContentError it catches. It then loads again from the
// same files and expects the same error, and last steps the world to see that no object turns up
// late. A new kind of failure usually needs just a new row.
enum class Load { Record, Template, Scene };

// Rows fill this by position, and the last four members are all strings, so swapping two of them
// compiles and shows up only as a failing case. `name` also becomes part of the test's name.
struct ErrorCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // content path -> text
  Load load;
  std::string target;    // what is loaded
  // Differs from `target` when the fault lies in a file reached through a reference.
  // ErrorInAReferencedRecord loads records/r, but the error must name records/broken.
  std::string file;      // content path of the file the error names ("!" prefix: the raw path itself)
  // Empty means the whole document, as for malformed JSON. A missing value is reported at the
  // object that lacks it and a wrong one at itself: a component without a type gives
  // /components/0, one whose type is 5 gives /components/0/type. In a key, '~' is written ~0 and
  // '/' is written ~1, so a/b~c becomes a~1b~0c. The '~' has to be replaced first, or the one in
  // ~1 would be escaped again.
  std::string pointer;   // the exact JSON pointer
  // Matched anywhere in the message, so the wording around it may change. An empty fragment would
  // match every message and check nothing.
  std::string fragment;  // a piece of the message
};

// GoogleTest finds this by argument-dependent lookup and prints the case name for a parameter.
// Without it a failure would show the struct as raw bytes.
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.name; }

// A record file holding `fields`.
std::pair<std::string, std::string> SampleFile(const std::string& path, const std::string& fields) {
  // `fields` is JSON text without its outer braces, and it follows a comma, so it must not be
  // empty. The text "Count": 2.5 gives {"type": "Sample", "Count": 2.5}, and its fields sit at the
  // top level of the pointer, here /Count.
  return {path, R"({"type": "Sample", )" + fields + "}"};
}
// A template whose root carries one Probe with `fields`, and a child "A".
std::pair<std::string, std::string> ProbeTemplate(const std::string& path, const std::string& fields) {
  // Fields of the Probe have pointers that start with /components/0. The child gives object paths
  // something to find: 'A/Missing' fails below an existing object, 'B' fails at once, and 'A' as a
  // Peer is found but has no Probe.
  return {path, R"({"name": "T", "components": [{"type": "Probe", )" + fields + R"(}], "children": [{"name": "A"}]})"};
}

// Valid in itself, so a row that refers to it fails on the reference and not on this file. It also
// exists for the row with 'records/other/', which shows that the trailing slash alone is refused.
const auto kOtherRecord = std::pair<std::string, std::string>{"records/other", R"({"type": "Other"})"};
// Valid as well, so an error on an instance of it belongs to the outer template. Both constants
// must stay above kCases: objects in one source file are constructed in order, and the table
// copies them while it is built.
const auto kInner = std::pair<std::string, std::string>{"prefabs/inner", R"({"name": "Inner"})"};

// Some rows also fix the order or scope of checks. SceneWithoutObjects holds the unknown key
// 'roots' too, yet the missing list is what must be reported. In ObjectPathOutsideANestedInstance
// the outer template does have a 'Sibling', but paths inside an instance are looked up from the
// instance's own root, so the inner file is at fault. WholeNumberOutOfRange uses 3000000000
// because it exceeds 2147483647, the largest signed 32-bit value.
const std::vector<ErrorCase> kCases = {
    // Malformed files.
    {"MalformedRecordJson", {{"records/r", R"({"type": "Sample", "Count": })"}}, Load::Record, "records/r",
     "records/r", "", "malformed JSON"},
    {"MalformedTemplateJson", {{"prefabs/t", R"({"name": "T", "children": [})"}}, Load::Template, "prefabs/t",
     "prefabs/t", "", "malformed JSON"},
    {"MalformedSceneJson", {{"scenes/s", R"({"objects": [)"}}, Load::Scene, "scenes/s", "scenes/s", "",
     "malformed JSON"},
    {"RecordFileNotAnObject", {{"records/r", "[1, 2]"}}, Load::Record, "records/r", "records/r", "",
     "one JSON object"},
    {"RecordWithoutType", {{"records/r", R"({"Count": 1})"}}, Load::Record, "records/r", "records/r", "",
     "needs a \"type\""},
    {"RecordTypeNotAString", {{"records/r", R"({"type": 3})"}}, Load::Record, "records/r", "records/r", "/type",
     "record type name"},
    {"UnknownRecordType", {{"records/r", R"({"type": "Sampel"})"}}, Load::Record, "records/r", "records/r",
     "/type", "unknown record type 'Sampel'"},
    {"RecordNameNotAString", {{"records/r", R"({"type": "Sample", "name": 5})"}}, Load::Record, "records/r",
     "records/r", "/name", "expected a string"},
    {"SceneWithoutObjects", {{"scenes/s", R"({"roots": []})"}}, Load::Scene, "scenes/s", "scenes/s", "",
     "\"objects\""},
    {"SceneObjectsNotAList", {{"scenes/s", R"({"objects": {}})"}}, Load::Scene, "scenes/s", "scenes/s",
     "/objects", "\"objects\""},

    // Unknown component types, fields and keys.
    {"UnknownComponentType",
     {{"prefabs/t",
       R"({"name": "T", "children": [{"name": "C", "components": [{"type": "Probe"}, {"type": "Prbe"}]}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/children/0/components/1/type", "unknown component 'Prbe'"},
    {"ComponentTypeNotAString", {{"prefabs/t", R"({"name": "T", "components": [{"type": 5}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/components/0/type", "needs a \"type\""},
    {"ComponentWithoutType", {{"prefabs/t", R"({"name": "T", "components": [{"Number": 5}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/components/0", "needs a \"type\""},
    {"UnknownFieldOfRecord", {SampleFile("records/r", R"("Colour": "#ffffff")")}, Load::Record, "records/r",
     "records/r", "/Colour", "unknown field 'Colour' of Sample"},
    {"UnknownFieldOfComponent", {ProbeTemplate("prefabs/t", R"("Numbr": 3)")}, Load::Template, "prefabs/t",
     "prefabs/t", "/components/0/Numbr", "unknown field 'Numbr' of Probe"},
    {"UnknownFieldNameIsEscapedInThePointer", {SampleFile("records/r", R"("a/b~c": 1)")}, Load::Record,
     "records/r", "records/r", "/a~1b~0c", "unknown field 'a/b~c'"},
    {"UnknownFieldOfTuple", {SampleFile("records/r", R"("Steps": [{"Count": 1}, {"Count": 2, "Extra": 0}])")},
     Load::Record, "records/r", "records/r", "/Steps/1/Extra", "unknown field 'Extra' of Step"},
    {"UnknownKeyOfObject", {{"prefabs/t", R"({"name": "T", "children": [{"name": "C", "colour": 1}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/children/0/colour", "unknown key 'colour'"},
    {"ComponentsOnATemplateInstance",
     {kInner, {"prefabs/t", R"({"name": "T", "children": [{"template": "prefabs/inner", "components": []}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/children/0/components", "unknown key 'components'"},
    {"UnknownKeyOfScene", {{"scenes/s", R"({"objects": [], "lights": []})"}}, Load::Scene, "scenes/s",
     "scenes/s", "/lights", "unknown key 'lights'"},

    // Values of the wrong type.
    {"WordForAWholeNumber", {SampleFile("records/r", R"("Count": "three")")}, Load::Record, "records/r",
     "records/r", "/Count", "expected a whole number"},
    {"FractionForAWholeNumber", {SampleFile("records/r", R"("Count": 2.5)")}, Load::Record, "records/r",
     "records/r", "/Count", "expected a whole number"},
    {"WholeNumberOutOfRange", {SampleFile("records/r", R"("Count": 3000000000)")}, Load::Record, "records/r",
     "records/r", "/Count", "out of range"},
    {"NumberForABool", {SampleFile("records/r", R"("Flag": 1)")}, Load::Record, "records/r", "records/r",
     "/Flag", "expected true or false"},
    {"NumberForAString", {SampleFile("records/r", R"("Label": 1)")}, Load::Record, "records/r", "records/r",
     "/Label", "expected a string"},
    {"WordInAVector", {SampleFile("records/r", R"("Offset": [1, "up", 3])")}, Load::Record, "records/r",
     "records/r", "/Offset/1", "expected a number"},
    {"ShortVector", {SampleFile("records/r", R"("Offset": [1, 2])")}, Load::Record, "records/r", "records/r",
     "/Offset", "expected [x, y, z]"},
    {"WordInEulerAngles", {SampleFile("records/r", R"("Turn": {"euler": [0, "x", 0]})")}, Load::Record,
     "records/r", "records/r", "/Turn/euler/1", "expected a number"},
    {"ZeroQuaternion", {SampleFile("records/r", R"("Turn": [0, 0, 0, 0])")}, Load::Record, "records/r",
     "records/r", "/Turn", "all zeros"},
    {"BadHexColour", {SampleFile("records/r", R"("Tint": "#12345g")")}, Load::Record, "records/r", "records/r",
     "/Tint", "expected a colour"},
    {"ColourChannelAboveOne", {SampleFile("records/r", R"("Tint": [1, 2, 0])")}, Load::Record, "records/r",
     "records/r", "/Tint/1", "0 to 1"},
    {"NumberForAList", {SampleFile("records/r", R"("Numbers": 3)")}, Load::Record, "records/r", "records/r",
     "/Numbers", "expected a list"},
    {"WordInAListOfNumbers", {SampleFile("records/r", R"("Numbers": [1, 2, "3"])")}, Load::Record, "records/r",
     "records/r", "/Numbers/2", "expected a whole number"},
    {"NumberForARecord", {SampleFile("records/r", R"("Next": 5)")}, Load::Record, "records/r", "records/r",
     "/Next", "expected a record path or an inline record"},
    {"NumberForAnObjectPath", {ProbeTemplate("prefabs/t", R"("Target": 3)")}, Load::Template, "prefabs/t",
     "prefabs/t", "/components/0/Target", "expected an object path or null"},
    {"NumberForANodeName", {{"prefabs/t", R"({"name": "T", "children": [{"name": 4}]})"}}, Load::Template,
     "prefabs/t", "prefabs/t", "/children/0/name", "expected a string"},
    {"InlineRecordTypeNotAString", {SampleFile("records/r", R"("Next": {"type": 1})")}, Load::Record,
     "records/r", "records/r", "/Next/type", "record type name"},
    {"InlineRecordNameNotAString", {SampleFile("records/r", R"("Next": {"name": 1})")}, Load::Record,
     "records/r", "records/r", "/Next/name", "expected a string"},
    {"BadFieldOfAnInlineRecordInAList", {SampleFile("records/r", R"("Others": [{"Count": 1}, {"Cont": 2}])")},
     Load::Record, "records/r", "records/r", "/Others/1/Cont", "unknown field 'Cont'"},

    // Enumerations.
    {"UnknownEnumerator", {SampleFile("records/r", R"("Hue": "Purple")")}, Load::Record, "records/r",
     "records/r", "/Hue", "unknown Shade 'Purple' (expected one of Red, Green, Blue)"},
    {"UnknownEnumeratorInAList", {SampleFile("records/r", R"("Hues": ["Red", "Mauve"])")}, Load::Record,
     "records/r", "records/r", "/Hues/1", "unknown Shade 'Mauve'"},
    {"UnknownEnumeratorOfAComponent", {ProbeTemplate("prefabs/t", R"("Hue": "Teal")")}, Load::Template,
     "prefabs/t", "prefabs/t", "/components/0/Hue", "unknown Shade 'Teal'"},
    {"NumberForAnEnumerator", {SampleFile("records/r", R"("Hue": 1)")}, Load::Record, "records/r", "records/r",
     "/Hue", "expected a Shade name"},

    // Dangling references.
    {"DanglingObjectPath", {ProbeTemplate("prefabs/t", R"("Target": "A/Missing")")}, Load::Template,
     "prefabs/t", "prefabs/t", "/components/0/Target", "dangling reference: no object at 'A/Missing'"},
    {"DanglingObjectPathInAList", {ProbeTemplate("prefabs/t", R"("Targets": [".", "A", "B"])")},
     Load::Template, "prefabs/t", "prefabs/t", "/components/0/Targets/2", "no object at 'B'"},
    {"ObjectWithoutTheComponent", {ProbeTemplate("prefabs/t", R"("Peer": "A")")}, Load::Template, "prefabs/t",
     "prefabs/t", "/components/0/Peer", "object 'A' has no Probe"},
    {"ObjectPathOutsideANestedInstance",
     {{"prefabs/inner", R"({"name": "Inner", "components": [{"type": "Probe", "Target": "Sibling"}]})"},
      {"prefabs/outer", R"({"name": "Outer", "children": [{"name": "Sibling"}, {"template": "prefabs/inner"}]})"}},
     Load::Template, "prefabs/outer", "prefabs/inner", "/components/0/Target", "no object at 'Sibling'"},
    {"DanglingObjectPathInAScene",
     {{"scenes/s", R"({"objects": [{"name": "M", "components": [{"type": "Probe", "Target": "Shop"}]}]})"}},
     Load::Scene, "scenes/s", "scenes/s", "/objects/0/components/0/Target", "no object at 'Shop'"},
    {"DanglingRecordPath", {SampleFile("records/r", R"("Next": "records/missing")")}, Load::Record,
     "records/r", "records/r", "/Next", "dangling reference 'records/missing'"},
    {"DanglingRecordPathInAList", {SampleFile("records/r", R"("Others": [null, "records/missing"])")},
     Load::Record, "records/r", "records/r", "/Others/1", "dangling reference 'records/missing'"},
    {"DanglingRecordPathOfAComponent", {ProbeTemplate("prefabs/t", R"("Data": "records/missing")")},
     Load::Template, "prefabs/t", "prefabs/t", "/components/0/Data", "dangling reference 'records/missing'"},
    {"DanglingTemplatePath", {SampleFile("records/r", R"("Prefab": "prefabs/missing")")}, Load::Record,
     "records/r", "records/r", "/Prefab", "dangling reference 'prefabs/missing'"},
    {"DanglingTemplateInstance", {{"prefabs/t", R"({"name": "T", "children": [{"template": "prefabs/missing"}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/children/0/template", "dangling reference 'prefabs/missing'"},
    {"RecordOfTheWrongType", {kOtherRecord, SampleFile("records/r", R"("Next": "records/other")")}, Load::Record,
     "records/r", "records/r", "/Next", "'records/other' is a Other record, expected Sample"},
    {"RecordOfTheWrongTypeForAComponent", {kOtherRecord, ProbeTemplate("prefabs/t", R"("Data": "records/other")")},
     Load::Template, "prefabs/t", "prefabs/t", "/components/0/Data", "is a Other record, expected Sample"},
    {"InlineRecordOfTheWrongType", {SampleFile("records/r", R"("Next": {"type": "Other"})")}, Load::Record,
     "records/r", "records/r", "/Next", "a Other record does not fit here; expected Sample"},
    {"TemplateThatContainsItself", {{"prefabs/t", R"({"name": "T", "children": [{"template": "prefabs/t"}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/children/0/template", "contains itself"},

    // Paths outside the content folder.
    {"RecordPathWithDotDot", {SampleFile("records/r", R"("Next": "../outside")")}, Load::Record, "records/r",
     "records/r", "/Next", "bad content path"},
    {"RecordPathWithDotDotInside", {SampleFile("records/r", R"("Next": "records/../records/r")")},
     Load::Record, "records/r", "records/r", "/Next", "bad content path"},
    {"AbsoluteRecordPath", {SampleFile("records/r", R"("Next": "/etc/passwd")")}, Load::Record, "records/r",
     "records/r", "/Next", "bad content path"},
    {"RecordPathWithATrailingSlash", {kOtherRecord, SampleFile("records/r", R"("Next": "records/other/")")},
     Load::Record, "records/r", "records/r", "/Next", "bad content path"},
    {"TemplatePathWithDotDot", {SampleFile("records/r", R"("Prefab": "prefabs/../../t")")}, Load::Record,
     "records/r", "records/r", "/Prefab", "bad content path"},
    {"TemplateInstanceWithDotDot", {{"prefabs/t", R"({"name": "T", "children": [{"template": "../t"}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/children/0/template", "bad content path"},
    {"LoadingAPathWithDotDot", {}, Load::Record, "records/../../secret", "!records/../../secret", "",
     "bad content path"},

    // The file at fault is the one that holds the bad value.
    {"ErrorInAReferencedRecord",
     {SampleFile("records/r", R"("Next": "records/broken")"), SampleFile("records/broken", R"("Count": "x")")},
     Load::Record, "records/r", "records/broken", "/Count", "expected a whole number"},
    {"DanglingReferenceTwoRecordsDown",
     {SampleFile("records/r", R"("Next": "records/b")"), SampleFile("records/b", R"("Next": "records/missing")")},
     Load::Record, "records/r", "records/b", "/Next", "dangling reference 'records/missing'"},
    {"ErrorInANestedTemplate",
     {ProbeTemplate("prefabs/inner", R"("Numbr": 1)"),
      {"prefabs/t", R"({"name": "T", "children": [{"name": "C", "children": [{"template": "prefabs/inner"}]}]})"}},
     Load::Template, "prefabs/t", "prefabs/inner", "/components/0/Numbr", "unknown field 'Numbr'"},
    {"BadOverrideOfATemplateInstance",
     {kInner, {"prefabs/t", R"({"name": "T", "children": [{"template": "prefabs/inner", "position": [0, "x", 0]}]})"}},
     Load::Template, "prefabs/t", "prefabs/t", "/children/0/position/1", "expected a number"},
    {"ErrorInATemplateOfARecord",
     {SampleFile("records/r", R"("Prefab": "prefabs/t")"), ProbeTemplate("prefabs/t", R"("Hue": "Teal")")},
     Load::Record, "records/r", "prefabs/t", "/components/0/Hue", "unknown Shade 'Teal'"},
    {"ErrorInARecordOfAScene",
     {SampleFile("records/broken", R"("Flag": "yes")"),
      {"scenes/s", R"({"objects": [{"name": "M", "components": [{"type": "Probe", "Data": "records/broken"}]}]})"}},
     Load::Scene, "scenes/s", "records/broken", "/Flag", "expected true or false"},
};

// WithParamInterface adds just the parameter, because the GoogleTest base class already comes in
// through ContentFixture.
class ContentErrors : public ContentFixture, public ::testing::WithParamInterface<ErrorCase> {
 protected:
  // The results are dropped, as a row is expected to throw. The switch has no default, so a new
  // Load value without a case would load nothing and end as "no ContentError".
  void Attempt(const ErrorCase& c) {
    switch (c.load) {
      case Load::Record: library->LoadRecord(c.target); break;
      case Load::Template: library->LoadTemplate(c.target); break;
      case Load::Scene: library->LoadScene(world, c.target); break;
    }
  }
  void ExpectTheError(const ErrorCase& c) {
    try {
      Attempt(c);
      // Reached when the load returns normally. An exception of another type is not caught below,
      // so it leaves the test body and GoogleTest reports it as a failure of its own.
      ADD_FAILURE() << "no ContentError";
    } catch (const engine::ContentError& e) {
      // rfind with position 0 tests for the prefix only. With "!records/../../secret" the error
      // must carry records/../../secret as it was passed in, since a refused path has no content
      // file to name. Other rows go through FileOf to get the file name that errors carry.
      std::string file = c.file.rfind('!', 0) == 0 ? c.file.substr(1) : FileOf(c.file);
      EXPECT_EQ(e.file(), file) << e.what();
      EXPECT_EQ(e.jsonPath(), c.pointer) << e.what();
      EXPECT_NE(e.message().find(c.fragment), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(e.message()), std::string::npos) << "what() carries the message";
    }
  }
};

TEST_P(ContentErrors, NameTheFileAndThePointerOfTheBadValue) {
  const ErrorCase& c = GetParam();
  // All the files are written before the first load, so a row may list them in any order.
  // ErrorInAReferencedRecord puts the referring record ahead of the broken one.
  for (const auto& [path, text] : c.files) Write(path, text);
  ExpectTheError(c);
  // This matters most for the scene rows, as LoadScene is the one loader that is handed the world.
  // An error deep in the scene must not leave the objects built before it.
  EXPECT_TRUE(world.roots().empty()) << "a failed load leaves nothing in the scene";
  // The error reaches the caller as an exception and must not be counted as a failure of the world
  // as well.
  EXPECT_EQ(world.failureCount(), 0);
  {
    SCOPED_TRACE("loading again");  // the failed load was not cached half-built
    // The files have not changed, so the file, pointer and message must match once more. If the
    // first attempt had left a partial entry behind, this load could return it without throwing.
    ExpectTheError(c);
  }
  // One frame gives any object still waiting to enter the scene its chance to appear, which the
  // check before the step could not see.
  world.Step(1.0 / 60);
  EXPECT_TRUE(world.roots().empty());
}

// The generator names each test after its row, so a failing case can be found and run by name, and
// adding a row does not renumber the others. GoogleTest accepts only letters, digits and
// underscores here and needs every name to be unique, which limits what a row may use as its name.
INSTANTIATE_TEST_SUITE_P(Cases, ContentErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace content_test
