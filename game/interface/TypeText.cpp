#include "interface/TypeText.h"

namespace game {

void TypeText::Awake() {
  RegisterSceneSingleton(Instance, this, SingletonVariant::Silent);
  _duration = engine::WaitSeconds{0.025};
  _lineBreakDuration = engine::WaitSeconds{0.6};
  _hashtagDuration = engine::WaitSeconds{0.4};
}

void TypeText::SetText(engine::Ref<engine::RichTextLabel> text, std::string sentence, float delay,
                       LineBreakAction onLineBreak, Action onEnd) {
  // Two routines typing at once would interleave their letters; the newer sentence wins.
  if (_typingRoutine) StopRoutine(_typingRoutine);
  ++_run;
  _typingRoutine = StartRoutine(TypeSentence(_run, delay));
  // Kept apart until the delay is over; the routine only waits before it reads them.
  _pending = Sentence{std::move(text), std::move(sentence), std::move(onLineBreak), std::move(onEnd)};
}

void TypeText::TakePending() {
  if (!_pending) return;
  _label = std::move(_pending->label);
  _description = std::move(_pending->text);
  _onLineBreak = std::move(_pending->onLineBreak);
  _onEnd = std::move(_pending->onEnd);
  _pending.reset();
}

engine::Routine TypeText::TypeSentence(std::uint64_t run, float delay) {
  co_await engine::WaitSeconds{delay};
  TakePending();
  // Local copies: the stored state stays as it is for OnStop, whatever the callbacks do.
  const std::string sentence = _description;
  const engine::Ref<engine::RichTextLabel> label = _label;
  const LineBreakAction onLineBreak = _onLineBreak;
  const Action onEnd = _onEnd;

  label->text.clear();
  int lineBreak = 0;
  bool runOpen = false;
  std::string runText;
  int closingBrackets = 0;
  for (char c : sentence) {
    if (c == '\n' && onLineBreak) {
      co_await _lineBreakDuration;
      onLineBreak(lineBreak++);
      if (Superseded(run)) co_return;
    }
    if (c == '<') runOpen = true;
    if (runOpen) {
      if (c == '>' && ++closingBrackets == 2) {
        runText += c;
        closingBrackets = 0;
        runOpen = false;
        AppendFormattedText(*label, runText);
        runText.clear();
        co_await _hashtagDuration;
      } else {
        runText += c;
      }
      continue;
    }
    AppendFormattedText(*label, c);
    co_await _duration;
  }
  // A run still open at the end (a tag without a second ">" after it) is shown as it stands,
  // so that the typed label always ends as the whole sentence.
  if (!runText.empty()) AppendFormattedText(*label, runText);
  if (onEnd) onEnd();
}

void TypeText::OnStop() {
  if (!_typingRoutine || _completing) return;
  StopRoutine(_typingRoutine);
  ++_run;
  // Stopped during its initial delay: the sentence asked for is the one to show.
  TakePending();
  SetCompletedText();
}

void TypeText::SetCompletedText() {
  struct Completing {
    bool& flag;
    explicit Completing(bool& f) : flag(f) { flag = true; }
    ~Completing() { flag = false; }
  } completing(_completing);
  const std::string sentence = _description;
  const engine::Ref<engine::RichTextLabel> label = _label;
  const LineBreakAction onLineBreak = _onLineBreak;
  const Action onEnd = _onEnd;

  label->text.clear();
  int lineBreak = 0;
  for (char c : sentence) {
    if (c == '\n' && onLineBreak) onLineBreak(lineBreak++);
    AppendFormattedText(*label, c);
  }
  if (onEnd) onEnd();
}

void TypeText::AppendFormattedText(engine::RichTextLabel& label, char addition) {
  label.text = label.text + addition;
}

void TypeText::AppendFormattedText(engine::RichTextLabel& label, const std::string& addition) {
  label.text = label.text + addition;
}

}  // namespace game
