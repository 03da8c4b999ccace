// The typewriter: letters, tagged runs and line feeds on the clock, completion on stop (also in
// the initial delay and after the end), one sentence at a time, callbacks that stop or restart
// the typing, and bad labels.

#include <cmath>
#include <string>
#include <vector>

#include "interface/InterfaceHelpersTestSupport.h"
#include "interface/TypeText.h"

namespace interface_helpers_test {
namespace {

using engine::Ref;
using engine::RichTextLabel;
using game::TypeText;

class TypeTextTest : public HelperWorld {
 protected:
  // 200 frames per second: every pause of the typewriter is a whole number of frames.
  static constexpr double kStep = 0.005;

  TypeTextTest() { Load(); }

  TypeText& typer() { return *TypeText::Instance; }
  Ref<RichTextLabel> Label(const std::string& name) { return Object(name).GetComponent<RichTextLabel>(); }

  // What happened, with the game time in milliseconds: "575 text:Hi <b>x</b>", "750 break:0".
  void Note(const std::string& what) {
    events.push_back(std::to_string(std::lround(world.clock().time() * 1000)) + " " + what);
  }
  TypeText::LineBreakAction Breaks() {
    return [this](int n) { Note("break:" + std::to_string(n)); };
  }
  game::Action End(const char* name = "end") {
    return [this, name] { Note(name); };
  }
  // Steps for `seconds`, noting each change of the label's text.
  void Watch(const RichTextLabel& label, double seconds) {
    std::string last = label.text;
    int frames = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < frames; ++i) {
      world.Step(kStep);
      if (label.text != last) {
        last = label.text;
        Note("text:" + last);
      }
    }
  }
  // The successive texts of the label while `sentence` is typed to its end.
  std::vector<std::string> Texts(const std::string& sentence) {
    Ref<RichTextLabel> label = Label("Line");
    std::vector<std::string> texts;
    typer().SetText(label, sentence, 0, nullptr, nullptr);
    for (int i = 0; i < 2000; ++i) {
      world.Step(kStep);
      if (texts.empty() || label->text != texts.back()) texts.push_back(label->text);
    }
    return texts;
  }

  std::vector<std::string> events;
};

TEST_F(TypeTextTest, TypesLettersWithPausesAndATaggedRunInOnePiece) {
  Ref<RichTextLabel> line = Label("Line");
  typer().SetText(line, "Hi <color=#ff0000>red</color>!", 0.5f, nullptr, End());
  EXPECT_EQ(line->text, "old") << "returns at once; nothing changes before the delay is over";
  Watch(*line, 2);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "500 text:H",
                        "525 text:Hi",
                        "550 text:Hi ",
                        // The letters inside the tags cost no pause of their own.
                        "575 text:Hi <color=#ff0000>red</color>",
                        "975 text:Hi <color=#ff0000>red</color>!",
                        "1000 end",
                    }));
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(TypeTextTest, LineFeedsAreReportedAfterALongPauseOnlyWhenSomeoneListens) {
  Ref<RichTextLabel> line = Label("Line");
  std::vector<std::string> textAtBreak;
  typer().SetText(
      line, "ab\ncd\ne", 0.1f,
      [&](int n) {
        Note("break:" + std::to_string(n));
        textAtBreak.push_back(line->text);
      },
      End());
  Watch(*line, 2);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "100 text:a",
                        "125 text:ab",
                        "750 break:0",
                        "750 text:ab\n",
                        "775 text:ab\nc",
                        "800 text:ab\ncd",
                        "1425 break:1",
                        "1425 text:ab\ncd\n",
                        "1450 text:ab\ncd\ne",
                        "1475 end",
                    }));
  EXPECT_EQ(textAtBreak, (std::vector<std::string>{"ab", "ab\ncd"}))
      << "the pause comes before the line feed";

  // Without a listener a line feed is a letter like any other.
  events.clear();
  typer().SetText(line, "ab\ncd\ne", 0.1f, nullptr, End());
  double start = world.clock().time();
  Watch(*line, 1);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), std::to_string(std::lround((start + 0.1 + 7 * 0.025) * 1000)) + " end");
  EXPECT_EQ(line->text, "ab\ncd\ne");
}

TEST_F(TypeTextTest, AnEmptySentenceClearsTheLabelAndEndsAtOnce) {
  Ref<RichTextLabel> line = Label("Line");
  typer().SetText(line, "", 0.3f, Breaks(), End());
  Watch(*line, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"300 end", "300 text:"}));
}

TEST_F(TypeTextTest, RunsReachFromALessThanSignToTheSecondGreaterThanSignAndNothingIsLost) {
  struct Case {
    const char* sentence;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"a<b>bc</b>d", {"a", "a<b>bc</b>", "a<b>bc</b>d"}},
      // A single tag reaches into the next one; the closing tag left open at the end still shows.
      {"<b>x <color=#f00>y</color>",
       {"<b>x <color=#f00>", "<b>x <color=#f00>y", "<b>x <color=#f00>y</color>"}},
      {"x < y", {"x", "x ", "x < y"}},
      {"a > b", {"a", "a ", "a >", "a > ", "a > b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(Texts(c.sentence), c.texts);
  }
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(TypeTextTest, StopHalfwayShowsTheWholeSentenceAndReportsEveryLineFeedAgain) {
  Ref<RichTextLabel> line = Label("Line");
  typer().SetText(line, "one\ntwo\nthree", 0, Breaks(), End());
  Watch(*line, 0.72);
  ASSERT_EQ(events.back(), "705 text:one\nt") << "stopped halfway, after the first line feed";
  events.clear();

  typer().OnStop();
  EXPECT_EQ(line->text, "one\ntwo\nthree");
  EXPECT_EQ(events, (std::vector<std::string>{"720 break:0", "720 break:1", "720 end"}));

  // Stopped for good; a later stop rebuilds the same text and calls the callbacks once more.
  events.clear();
  Watch(*line, 3);
  EXPECT_TRUE(events.empty());
  typer().OnStop();
  EXPECT_EQ(line->text, "one\ntwo\nthree");
  EXPECT_EQ(events, (std::vector<std::string>{"3720 break:0", "3720 break:1", "3720 end"}));
}

TEST_F(TypeTextTest, StopAfterTheEndRebuildsTheSameTextWithItsCallbacks) {
  Ref<RichTextLabel> line = Label("Line");
  typer().SetText(line, "a\n<b>b</b>", 0, Breaks(), End());
  Watch(*line, 2);
  ASSERT_EQ(line->text, "a\n<b>b</b>");
  events.clear();
  line->text = "changed meanwhile";
  typer().OnStop();
  EXPECT_EQ(line->text, "a\n<b>b</b>");
  EXPECT_EQ(events, (std::vector<std::string>{"2000 break:0", "2000 end"}));
}

TEST_F(TypeTextTest, StopBeforeAnySentenceDoesNothing) {
  typer().OnStop();
  Frames(10);
  EXPECT_EQ(Label("Line")->text, "old");
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(TypeTextTest, StopDuringTheInitialDelayShowsTheNewSentenceComplete) {
  Ref<RichTextLabel> line = Label("Line"), other = Label("Other");
  typer().SetText(line, "first", 0, Breaks(), End("first end"));
  Watch(*line, 1);
  ASSERT_EQ(line->text, "first");
  events.clear();

  typer().SetText(other, "sec\nond", 1.0f, Breaks(), End());
  Watch(*other, 0.5);
  typer().OnStop();
  EXPECT_EQ(other->text, "sec\nond") << "the sentence the caller asked for";
  EXPECT_EQ(line->text, "first");
  EXPECT_EQ(events, (std::vector<std::string>{"1500 break:0", "1500 end"}));

  // Its routine is gone: nothing is typed when the delay would have ended.
  events.clear();
  Watch(*other, 3);
  EXPECT_TRUE(events.empty());
}

TEST_F(TypeTextTest, ANewSentenceStopsThePreviousOne) {
  Ref<RichTextLabel> line = Label("Line"), other = Label("Other");
  typer().SetText(line, "abcdefgh", 0, nullptr, End("first end"));
  Watch(*line, 0.06);
  ASSERT_EQ(line->text, "abc");
  events.clear();
  typer().SetText(other, "xyz", 0, nullptr, End("second end"));
  Watch(*line, 2);
  EXPECT_EQ(line->text, "abc") << "the previous label keeps what it held";
  EXPECT_EQ(other->text, "xyz");
  EXPECT_EQ(events, (std::vector<std::string>{"140 second end"}));

  // Into the same label: the letters of the two sentences never mix.
  events.clear();
  typer().SetText(line, "aaaa", 0, nullptr, nullptr);
  Watch(*line, 0.05);
  typer().SetText(line, "bb", 0.1f, nullptr, End());
  Watch(*line, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"2065 text:a", "2090 text:aa", "2210 text:b", "2235 text:bb",
                                              "2260 end"}));
}

TEST_F(TypeTextTest, CallbacksMayStopOrRestartTheTyping) {
  Ref<RichTextLabel> line = Label("Line");
  std::vector<int> breaks;
  int ends = 0;
  // A listener that stops at the first line feed: the completion reports the line feeds again
  // without stopping once more, and the typing does not add a letter of its own afterwards.
  typer().SetText(
      line, "a\nb\nc", 0,
      [&](int n) {
        breaks.push_back(n);
        typer().OnStop();
      },
      [&] { ++ends; });
  Frames(200, kStep);
  EXPECT_EQ(line->text, "a\nb\nc");
  EXPECT_EQ(breaks, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(ends, 1);

  // An end that chains the next sentence.
  typer().SetText(line, "one", 0, nullptr, [&] { typer().SetText(line, "two", 0.1f, nullptr, nullptr); });
  Frames(200, kStep);
  EXPECT_EQ(line->text, "two");
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(TypeTextTest, ALabelThatGoesAwayEndsTheTypingWithAnErrorAndTheGameRunsOn) {
  Ref<RichTextLabel> line = Label("Line");
  int ends = 0;
  typer().SetText(line, "abcdef", 0, nullptr, [&] { ++ends; });
  Frames(4, kStep);
  world.Destroy(&Object("Line"));
  Frames(100, kStep);
  EXPECT_EQ(world.failureCount(), 1);
  EXPECT_NE(FirstError().find("TypeText"), std::string::npos) << FirstError();
  EXPECT_EQ(ends, 0);

  // An empty label fails the same way, after its delay.
  typer().SetText(Ref<RichTextLabel>{}, "x", 0.1f, nullptr, [&] { ++ends; });
  Frames(100, kStep);
  EXPECT_EQ(world.failureCount(), 2);

  Ref<RichTextLabel> other = Label("Other");
  typer().SetText(other, "ok", 0, nullptr, [&] { ++ends; });
  Frames(100, kStep);
  EXPECT_EQ(other->text, "ok");
  EXPECT_EQ(ends, 1);
}

TEST_F(TypeTextTest, ASecondTypewriterIsDestroyedQuietly) {
  Ref<TypeText> first = TypeText::Instance;
  engine::GameObject& spare = world.CreateObject("Spare");
  Ref<TypeText> second(spare.AddComponent<TypeText>());
  EXPECT_EQ(TypeText::Instance, first);
  EXPECT_TRUE(second) << "destroyed at the end of the frame";
  Frames(1);
  EXPECT_FALSE(second);
  EXPECT_TRUE(world.FindByName("Spare")) << "its object stays";
  EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace interface_helpers_test
