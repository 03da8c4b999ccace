#pragma once
// The JSON-lines trace of a run: one object per line with frame, time (game seconds), real
// (unscaled seconds) and kind, plus the kind's fields.

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Delegate.h"
#include "game/level/MiniGameType.h"

namespace engine {
class GameObject;
class World;
}

namespace sillage {

class Trace {
 public:
  // `path` "-" writes to standard output. Throws std::runtime_error when the file cannot be opened.
  Trace(engine::World& world, const std::string& path);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Writes one line of `kind` with the given extra fields.
  void Write(const char* kind, nlohmann::json fields);
  // An input line: `op` on `target` (null: a release over nothing), named as a script names it:
  // `name` and `index`, the k of NAME#k.
  void Input(const char* op, const engine::GameObject* target);
  // Subscribes to the world's log, stored settings, haptics, HTTP client and SDK events.
  void Attach();
  void Flush();
  // Writes out what is buffered and reports a write that failed since the trace was opened
  // ("" when every line reached the file). The trace writes nothing after it.
  std::string Close();

 private:
  void AttachServices();
  engine::World& world_;
  std::FILE* out_;
  bool owned_;
  std::string path_;
  int writeErrno_ = 0;  // the first write error, 0 while all is well
  bool closed_ = false;
  int logSink_ = 0;
  int sdkObserver_ = 0;
  engine::Delegate<const std::string&, const char*> panelHandler_;
  engine::Delegate<> levelStart_, levelFail_, levelComplete_;
  engine::Delegate<game::MiniGameType> miniGameHandler_;
  engine::Delegate<bool, engine::GameObject*> uiPointer_, scenePointer_;
};

}  // namespace sillage
