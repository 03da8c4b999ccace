#include "app/Recorder.h"

#include <cctype>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/physics/Taps.h"
#include "engine/ui/Ui.h"
#include "game/level/LevelManager.h"

namespace sillage {

Recorder::Recorder(engine::World& world, const std::string& path, int fps, std::uint64_t seed)
    : world_(world), out_(std::fopen(path.c_str(), "w")), fps_(fps) {
  if (!out_) throw std::runtime_error("cannot write the recording " + path);
  std::fprintf(out_,
               "# Sillage input, recorded at %d frames per second with seed %llu. Replay it with the same\n"
               "# content and stored progress: sillage --headless --script FILE --seed %llu --fps %d\n",
               fps, static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed), fps);
}

Recorder::~Recorder() {
  if (started_) {
    engine::UiEvents::Of(world_).pointerEvents.Remove(uiPointer_);
    engine::Taps::PointerEvents(world_).Remove(scenePointer_);
  }
  Finish();
  std::fclose(out_);
}

void Recorder::Start() {
  if (started_) return;
  started_ = true;
  cursor_ = world_.clock().frame();
  if (auto lm = game::LevelManager::Instance)
    std::fprintf(out_, "# starts at level %d (frame %lld)\n", lm->GetLevel(), static_cast<long long>(cursor_));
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
  WaitUntil(acts - 1);
  Line(op, &target);
  cursor_ = acts;
}

void Recorder::Pointer(bool down, engine::GameObject* target) {
  if (finished_) return;
  // Handled in this frame's input step: queued by the replay before this frame.
  WaitUntil(world_.clock().frame() - 1);
  Line(down ? "press" : "release", target);
}

void Recorder::WaitUntil(std::int64_t frame) {
  if (frame < cursor_) {
    ++misplaced_;
    std::fprintf(out_, "# the next line acted in frame %lld, one frame before the replay can place it\n",
                 static_cast<long long>(frame + 1));
    return;
  }
  if (frame == cursor_) return;
  // Six decimals: the replay's wait allows a microsecond, and a frame is far longer.
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(frame - cursor_) / fps_);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  std::fprintf(out_, "wait %s\n", s.c_str());
  cursor_ = frame;
}

void Recorder::Line(const std::string& command, const engine::GameObject* target) {
  if (!target) {
    std::fprintf(out_, "%s\n", command.c_str());
    return;
  }
  const std::string& name = target->name();
  const int index = world_.IndexByName(*target);
  bool plain = !name.empty() && index >= 0;
  for (char c : name) plain = plain && !std::isspace(static_cast<unsigned char>(c));
  if (!plain) {
    // A script names objects by one word: such an input cannot be replayed.
    ++misplaced_;
    std::fprintf(out_, "# %s on \"%s\" cannot be written as a command\n", command.c_str(), name.c_str());
    return;
  }
  std::fprintf(out_, "%s %s#%d\n", command.c_str(), name.c_str(), index);
}

void Recorder::Finish() {
  if (!started_ || finished_) return;
  WaitUntil(world_.clock().frame());
  std::fprintf(out_, "# ends at frame %lld\n", static_cast<long long>(world_.clock().frame()));
  finished_ = true;
  std::fflush(out_);
}

}  // namespace sillage
