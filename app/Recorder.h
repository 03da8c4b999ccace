#pragma once
// --record FILE: the player's input written as a script that --script replays frame for frame.
//
// Every tap and click the runner queues (the built-in player's, a script's) and every pointer
// press and release that reaches a button or a collider (a window's, a page's, a script's
// press and release) becomes a line naming its object as NAME#k, the k-th active object of that
// name in hierarchy order at that moment. Between them, `wait S` covers the frames in between:
// S is a whole number of frames at the run's fixed rate, written to the microsecond, which the
// runner's wait (it stops at the first frame at or past S, less a microsecond) turns back into
// exactly those frames. So a run replays exactly when the clock steps the same fixed delta as
// the recording did: the headless runner always does, and a window that records does too (its
// frames are paced on the wall clock, but the game's clock advances one fixed step per frame).
//
// The frame an input acts in: a tap or click queued before frame F acts in F, and the script's
// tap and click run that frame; a press or release handled in frame F's input step is written
// to be queued before F, and the script's press and release run no frame of their own.

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/Delegate.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace sillage {

class Recorder {
 public:
  // Writes to `path` as it goes ("" keeps the script in memory only, for Text()). Throws
  // std::runtime_error when `path` cannot be written.
  Recorder(engine::World& world, const std::string& path, int fps, std::uint64_t seed);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The replay's first command sees the world as it is now: frames count from here, and the
  // presses and releases handled from now on are written.
  void Start();
  // A tap ("tap") or click ("click") on `target` queued now, for the next frame.
  void Queued(const char* op, engine::GameObject& target);
  // Covers the frames run since the last line, so that the replay reaches this frame too.
  void Finish();
  // Inputs the script cannot hold exactly, each marked by a comment: one that acted earlier than
  // the replay can place it (a built-in tap and a window press in one frame) is written a frame
  // late; one on an object whose name holds a space is left out.
  int misplaced() const { return misplaced_; }
  // The script so far, with the wait up to this frame that Finish would write.
  std::string Text() const;

 private:
  void Pointer(bool down, engine::GameObject* target);
  // Writes the wait that brings the replay to `frame`.
  void WaitUntil(std::int64_t frame);
  void Line(const std::string& command, const engine::GameObject* target);
  void Put(const std::string& text);
  // The wait from the cursor to `frame` ("" for none) and the closing comment.
  std::string WaitText(std::int64_t frame) const;
  std::string EndText() const;

  engine::World& world_;
  std::FILE* out_ = nullptr;
  std::string text_;
  int fps_;
  std::int64_t cursor_ = 0;  // the frame the replay has reached after the lines so far
  bool started_ = false, finished_ = false;
  int misplaced_ = 0;
  engine::Delegate<bool, engine::GameObject*> uiPointer_, scenePointer_;
};

}  // namespace sillage
