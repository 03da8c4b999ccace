#include "app/GameSession.h"

#include "backends/BackgroundHttpClient.h"
#include "backends/FileSettingsStorage.h"
#include "engine/core/Services.h"
#include "engine/services/Audio.h"
#include "engine/services/LocalSdks.h"
#include "engine/services/RecordingHaptics.h"
#include "game/GameTypes.h"

#ifndef SILLAGE_CONTENT_DIR
#define SILLAGE_CONTENT_DIR "content"
#endif

namespace sillage {

GameSession::GameSession(const SessionOptions& options) : options_(options) {
  game::RegisterGameTypes(engine::TypeRegistry::Global());
  world_ = std::make_unique<engine::World>();
  world_->SeedRandom(options.seed);
  world_->platform() = engine::Platform::Detect();
  // Without a window, pulses and sounds are recorded (and traced); requests go out for real.
  world_->services().Set<engine::Haptics>(
      std::make_shared<engine::RecordingHaptics>(world_->clock(), engine::RecordingHaptics::kKeepForGame));
  world_->services().Set<engine::Audio>(std::make_shared<engine::RecordingAudio>(world_->clock(), engine::RecordingAudio::kKeepForGame));
  world_->services().Set<engine::HttpClient>(std::make_shared<engine::BackgroundHttpClient>(*world_));
  // The outside SDKs are stood in for locally; their events go to the session's observers.
  engine::LocalSdks::Install(*world_);
  content_ = std::make_unique<engine::ContentLibrary>(options.contentDir);
  engine::ContentLibrary::SetCurrent(content_.get());
  // The content files are parsed on a thread of their own while the settings and the analytics
  // store open, and the main scene takes them from there.
  content_->StartPrefetch();
}

GameSession::~GameSession() {
  // The scene goes first: its teardown may still reach the content.
  world_.reset();
  if (engine::ContentLibrary::Current() == content_.get()) engine::ContentLibrary::SetCurrent(nullptr);
}

void GameSession::OpenStoredSettings() {
  // A caller that gave the world a storage of its own (tests, benchmarks) keeps it.
  if (settingsOpen_ || world_->settings().storageGiven()) return;
  settingsOpen_ = true;
  world_->settings().UseStorage(std::make_shared<engine::FileSettingsStorage>(options_.dataDir));
}

void GameSession::LoadMainScene() {
  OpenStoredSettings();
  content_->LoadScene(*world_, options_.mainScene);
  // The files the scene did not take are not wanted at the start (a failed load ends the read
  // ahead with the library).
  content_->EndPrefetch();
}

std::filesystem::path DefaultContentDirectory(const char* argv0) {
  std::error_code ec;
  if (argv0) {
    auto exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    auto beside = exe.parent_path() / "content";
    if (!ec && std::filesystem::exists(beside / "scenes" / "main.json")) return beside;
  }
  return SILLAGE_CONTENT_DIR;
}

}  // namespace sillage
