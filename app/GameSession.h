#pragma once
// One running game: the world, the content, the stored settings and the main scene.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/World.h"

namespace sillage {

struct SessionOptions {
  std::filesystem::path contentDir;
  std::filesystem::path dataDir;
  std::uint64_t seed = 1;
  std::string mainScene = "scenes/main";
};

class GameSession {
 public:
  explicit GameSession(const SessionOptions& options);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Reads the stored settings from the data directory. Separate from the constructor so that the
  // caller can attach its log sinks and notice handler first (a warning about a damaged file must
  // reach them); LoadMainScene reads them when this was not called.
  void OpenStoredSettings();
  // Loads the main scene; throws engine::ContentError for bad content.
  void LoadMainScene();

  engine::World& world() { return *world_; }
  engine::ContentLibrary& content() { return *content_; }

 private:
  SessionOptions options_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::ContentLibrary> content_;
  bool settingsOpen_ = false;
};

// The shipped content: next to the executable when installed, else the source tree's.
std::filesystem::path DefaultContentDirectory(const char* argv0);

}  // namespace sillage
