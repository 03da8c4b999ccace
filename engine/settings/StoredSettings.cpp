/*
 * Keeps integer settings in a map in memory and exchanges them with a replaceable backend only in
 * UseStorage and Save. The pending flag carries the result of one save to the next, so that
 * notices mark changes and not each failure. The PlayerPrefs functions forward to the current
 * world's settings.
 */
#include "engine/settings/StoredSettings.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

StoredSettings::StoredSettings() : storage_(std::make_shared<MemorySettingsStorage>()) {}

void StoredSettings::UseStorage(std::shared_ptr<SettingsStorage> storage) {
  storage_ = std::move(storage);
  storageGiven_ = true;
  std::string warning;
  // The loaded map replaces the one in memory, so values set earlier and not saved to this storage
  // are lost.
  values_ = storage_->Load(warning);
  savePending_ = false;
  if (!warning.empty()) {
    Log::Warning(warning);
    Tell(Notice::Kind::Unreadable, "Your saved progress cannot be read; the game starts from the beginning",
         warning);
  }
}

int StoredSettings::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void StoredSettings::SetInt(const std::string& key, int value) {
  values_[key] = value;
  if (observer_) observer_(Op::Set, key, value);
}

bool StoredSettings::Save() {
  std::string error;
  const bool stored = storage_->Store(values_, error);
  if (!stored) {
    Log::Error("Saving settings failed: " + error);
    if (!savePending_)
      Tell(Notice::Kind::NotSaved, "Your progress is not saved; it is tried again at the next save", error);
  } else if (savePending_) {
    Log::Info("Settings are saved again");
    Tell(Notice::Kind::SavedAgain, "Your progress is saved again", "");
  }
  // Updated only after the branches above, which compare this result with the last one: fail,
  // fail, success tells NotSaved, nothing, then SavedAgain.
  savePending_ = !stored;
  if (observer_) observer_(Op::Save, "", 0);
  return stored;
}

int PlayerPrefs::GetInt(const std::string& key, int d) { return World::Current().settings().GetInt(key, d); }
void PlayerPrefs::SetInt(const std::string& key, int v) { World::Current().settings().SetInt(key, v); }
bool PlayerPrefs::HasKey(const std::string& key) { return World::Current().settings().HasKey(key); }
void PlayerPrefs::Save() { World::Current().settings().Save(); }

}  // namespace engine
