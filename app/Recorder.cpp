/*
 * Turns live input into script text by keeping cursor_, the frame a replay would have reached, in
 * step with the world's clock. Taps and clicks arrive through Queued, presses and releases through
 * the delegates that Start subscribes. Both first call WaitUntil to cover the frames gone by, then
 * Line to name the object, and Put adds the result to memory and to the file if there is one.
 * Input before Start or after Finish is dropped.
 */
#include "app/Recorder.h"

#include <cctype>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/physics/Taps.h"
#include "engine/ui/Ui.h"
#include "game/level/LevelManager.h"

namespace sillage {

Recorder::Recorder(engine::World& world, const std::string& path, int fps, std::uint64_t seed)
    : world_(world), fps_(fps) {
  if (!path.empty()) {
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) throw std::runtime_error("cannot write the recording " + path);
  }
  const std::string f = std::to_string(fps), s = std::to_string(seed);
  Put("# Sillage input, recorded at " + f + " frames per second with seed " + s +
      ". Replay it with the same\n# content and stored progress: sillage --headless --script FILE --seed " + s +
      " --fps " + f + "\n");
}

void Recorder::Put(const std::string& text) {
  text_ += text;
  if (!out_) return;
  // Line by line to the file: a window closed any way keeps what was played.
  std::fputs(text.c_str(), out_);
  std::fflush(out_);
}

Recorder::~Recorder() {
  // The delegates capture this, so they are taken off before the object goes. Finish then does
  // nothing if it ran before or if recording never started.
  if (started_) {
    engine::UiEvents::Of(world_).pointerEvents.Remove(uiPointer_);
    engine::Taps::PointerEvents(world_).Remove(scenePointer_);
  }
  Finish();
  if (out_) std::fclose(out_);
}

void Recorder::Start() {
  if (started_) return;
  started_ = true;
  cursor_ = world_.clock().frame();
  if (auto lm = game::LevelManager::Instance)
    Put("# starts at level " + std::to_string(lm->GetLevel()) + " (frame " + std::to_string(cursor_) + ")\n");
  uiPointer_ = engine::Delegate<bool, engine::GameObject*>([this](bool down, engine::GameObject* target) {
    Pointer(down, target);
  });
  scenePointer_ = uiPointer_;
  engine::UiEvents::Of(world_).pointerEvents.Add(uiPointer_);
  engine::Taps::PointerEvents(world_).Add(scenePointer_);
}

void Recorder::Queued(const char* op, engine::GameObject& target) {
  if (!started_ || finished_) return;
  // It acts in the next frame, which the replay's tap or click runs itself.
  const std::int64_t acts = world_.clock().frame() + 1;
  // With the cursor at 10 and the clock at 14, acts is 15: the wait covers 4 frames, the tap
  // itself runs the fifth, and the cursor ends at 15.
  WaitUntil(acts - 1);
  Line(op, &target);
  cursor_ = acts;
}

void Recorder::Pointer(bool down, engine::GameObject* target) {
  if (finished_) return;
  // Handled in this frame's input step: queued by the replay before this frame.
  WaitUntil(world_.clock().frame() - 1);
  // The cursor stays one frame behind the clock here, since a press runs no frame; a second press
  // in the same frame therefore needs no wait.
  Line(down ? "press" : "release", target);
}

void Recorder::WaitUntil(std::int64_t frame) {
  // A tap queued in frame 14 leaves the cursor at 15; a press handled in frame 15 then asks for
  // 14. The cursor never moves back, so the caller's line follows without a wait.
  if (frame < cursor_) {
    ++misplaced_;
    Put("# the next line acted in frame " + std::to_string(frame + 1) +
        ", one frame before the replay can place it\n");
    return;
  }
  Put(WaitText(frame));
  cursor_ = frame;
}

std::string Recorder::WaitText(std::int64_t frame) const {
  if (frame <= cursor_) return "";
  // Six decimals: the replay's wait allows a microsecond, and a frame is far longer.
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(frame - cursor_) / fps_);
  // At 60 fps, 30 frames print as 0.500000 and become 0.5; 600 print as 10.000000 and become 10.
  // The point stops the loop before it can eat the zero of the 10.
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return "wait " + s + "\n";
}

std::string Recorder::EndText() const {
  return "# ends at frame " + std::to_string(world_.clock().frame()) + "\n";
}

std::string Recorder::Text() const {
  if (!started_ || finished_) return text_;
  return text_ + WaitText(world_.clock().frame()) + EndText();
}

void Recorder::Line(const std::string& command, const engine::GameObject* target) {
  if (!target) {
    Put(command + "\n");
    return;
  }
  const std::string& name = target->name();
  const int index = world_.IndexByName(*target);
  bool plain = !name.empty() && index >= 0;
  // The cast is needed because isspace is undefined for negative values, which the bytes of a
  // non-ASCII name can be.
  for (char c : name) plain = plain && !std::isspace(static_cast<unsigned char>(c));
  if (!plain) {
    // A script names objects by one word: such an input cannot be replayed.
    ++misplaced_;
    Put("# " + command + " on \"" + name + "\" cannot be written as a command\n");
    return;
  }
  Put(command + " " + name + "#" + std::to_string(index) + "\n");
}

void Recorder::Finish() {
  if (!started_ || finished_) return;
  WaitUntil(world_.clock().frame());
  Put(EndText());
  finished_ = true;
  if (out_) std::fflush(out_);
}

}  // namespace sillage
