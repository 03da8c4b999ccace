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

  // Loads the main scene; throws engine::ContentError for bad content.
  void LoadMainScene();

  engine::World& world() { return *world_; }
  engine::ContentLibrary& content() { return *content_; }

 private:
  SessionOptions options_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::ContentLibrary> content_;
};

// The shipped content: next to the executable when installed, else the source tree's.
std::filesystem::path DefaultContentDirectory(const char* argv0);

}  // namespace sillage
