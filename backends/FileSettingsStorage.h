#pragma once
// Stored settings in a file: a small JSON object of integers ({"LevelIndex": 3}) in
// <data directory>/settings.json. A save writes a temporary file next to it, syncs it and renames
// it over the old file, so a crash mid-save leaves the previous file whole.

#include <filesystem>
#include <map>
#include <string>

#include "engine/settings/StoredSettings.h"

namespace engine {

class FileSettingsStorage final : public SettingsStorage {
 public:
  static constexpr const char* kFileName = "settings.json";
  // The temporary file a save writes before renaming it into place.
  static constexpr const char* kTemporaryFileName = "settings.json.tmp";

  // The directory need not exist yet; the first Store creates it with its parents.
  explicit FileSettingsStorage(std::filesystem::path dataDirectory);

  // A missing file gives an empty map and no warning. An unreadable, empty or corrupt file gives
  // an empty map and a warning naming the file; entries that are not integers are dropped (the
  // others kept) with a warning naming their keys.
  std::map<std::string, int> Load(std::string& warning) override;
  // Atomic replace of the file; creates the directory first when missing. On failure returns false
  // with a message naming the file, and the old file is untouched. (One exception: when only the
  // final directory sync fails, the new file is already in place and the message says so.)
  bool Store(const std::map<std::string, int>& values, std::string& error) override;

  const std::filesystem::path& directory() const { return directory_; }
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& temporaryPath() const { return temporaryPath_; }

 private:
  std::filesystem::path directory_;
  std::filesystem::path path_;
  std::filesystem::path temporaryPath_;
};

// Where the desktop game keeps its data: $XDG_DATA_HOME/sillage, else $HOME/.local/share/sillage
// (a relative XDG_DATA_HOME is ignored, as the XDG convention asks).
std::filesystem::path DefaultDataDirectory();

}  // namespace engine
