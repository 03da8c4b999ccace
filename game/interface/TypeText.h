#pragma once
// Types a sentence into a rich-text label letter by letter: 0.025 s after each plain letter,
// 0.6 s before each line feed that is reported to the caller, and tagged runs of rich text
// ("<color=#ff0000>red</color>": from a "<" through the second ">" after it) added whole,
// followed by 0.4 s. A scene singleton (silent variant: a second copy is destroyed quietly).
//
// One sentence types at a time: a new SetText stops the routine of the previous one, whose label
// keeps what it held and whose callbacks are not called. OnStop shows the sentence of the last
// SetText complete and calls its callbacks again: during its initial delay too (the caller asked
// for that sentence), and after it has finished. Before any SetText it does nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/SceneSingleton.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Ui.h"

namespace game {

class TypeText : public engine::Behaviour {
 public:
  inline static engine::Ref<TypeText> Instance;

  // Called at each reported line feed with its 0-based number.
  using LineBreakAction = std::function<void(int)>;

  // Starts typing `sentence` into `text` after `delay` seconds and returns at once. Either
  // callback may be empty.
  void SetText(engine::Ref<engine::RichTextLabel> text, std::string sentence, float delay,
               LineBreakAction onLineBreak, Action onEnd);
  // Ends the typing at once and shows the whole sentence, with its callbacks.
  void OnStop();

 protected:
  void Awake() override;

 private:
  struct Sentence {
    engine::Ref<engine::RichTextLabel> label;
    std::string text;
    LineBreakAction onLineBreak;
    Action onEnd;
  };

  engine::Routine TypeSentence(std::uint64_t run, float delay);
  // Rebuilds the stored sentence in its label at once, reporting every line feed, then ends.
  void SetCompletedText();
  // Moves the sentence of the last SetText into the stored state.
  void TakePending();
  // True once the routine `run` has been replaced or stopped; a routine checks it after every
  // callback, since a callback may call SetText or OnStop.
  bool Superseded(std::uint64_t run) const { return run != _run; }
  static void AppendFormattedText(engine::RichTextLabel& label, char addition);
  static void AppendFormattedText(engine::RichTextLabel& label, const std::string& addition);

  engine::WaitSeconds _duration{};
  engine::WaitSeconds _lineBreakDuration{};
  engine::WaitSeconds _hashtagDuration{};
  engine::RoutineHandle _typingRoutine;
  std::string _description;
  engine::Ref<engine::RichTextLabel> _label;
  Action _onEnd;
  LineBreakAction _onLineBreak;

  // The sentence of a SetText whose routine is still in its initial delay.
  std::optional<Sentence> _pending;
  // Counts the typing routines started and stopped; the running one knows its number.
  std::uint64_t _run = 0;
  // SetCompletedText is running: an OnStop from one of its callbacks is ignored, so that a
  // callback that stops the typing cannot recurse without end.
  bool _completing = false;
};

}  // namespace game
