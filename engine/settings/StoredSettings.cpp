#include "engine/settings/StoredSettings.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

StoredSettings::StoredSettings() : storage_(std::make_shared<MemorySettingsStorage>()) {}

void StoredSettings::UseStorage(std::shared_ptr<SettingsStorage> storage) {
  storage_ = std::move(storage);
  std::string warning;
  values_ = storage_->Load(warning);
  if (!warning.empty()) Log::Warning(warning);
}

int StoredSettings::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void StoredSettings::SetInt(const std::string& key, int value) {
  values_[key] = value;
  if (observer_) observer_(Op::Set, key, value);
}

void StoredSettings::Save() {
  std::string error;
  if (!storage_->Store(values_, error)) Log::Error("Saving settings failed: " + error);
  if (observer_) observer_(Op::Save, "", 0);
}

int PlayerPrefs::GetInt(const std::string& key, int d) { return World::Current().settings().GetInt(key, d); }
void PlayerPrefs::SetInt(const std::string& key, int v) { World::Current().settings().SetInt(key, v); }
bool PlayerPrefs::HasKey(const std::string& key) { return World::Current().settings().HasKey(key); }
void PlayerPrefs::Save() { World::Current().settings().Save(); }

}  // namespace engine
