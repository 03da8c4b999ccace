#pragma once
// Stored settings in the browser's local storage: the same small JSON object of integers as the
// desktop's settings file ({"LevelIndex": 3}), under one key. A missing entry is an empty store;
// an entry that is not a JSON object of integers gives a warning and is treated as empty (or
// loses only its non-integer values); storage the browser refuses (disabled, full, private mode)
// makes Store fail with a message while the game plays on with what it has in memory.

#include <map>
#include <string>
#include <utility>

#include "engine/settings/StoredSettings.h"

namespace web {

class LocalStorageSettings final : public engine::SettingsStorage {
 public:
  static constexpr const char* kDefaultKey = "sillage.settings";

  explicit LocalStorageSettings(std::string key = kDefaultKey) : key_(std::move(key)) {}

  std::map<std::string, int> Load(std::string& warning) override;
  bool Store(const std::map<std::string, int>& values, std::string& error) override;

  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

}  // namespace web
