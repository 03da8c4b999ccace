#pragma once
// Stored settings in a file: a small JSON object of integers ({"LevelIndex": 3}) in
// <data directory>/settings.json. A save writes a temporary file of its own next to it
// (settings.json.tmp-<process id>-<save number>), syncs it and renames it over the old file, so a
// crash mid-save leaves the previous file whole, and two games saving into one folder never touch
// each other's temporary: the last rename wins, with the whole of that save.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/settings/StoredSettings.h"

namespace engine {

class FileSettingsStorage final : public SettingsStorage {
 public:
  static constexpr const char* kFileName = "settings.json";
  // The start of the name of the temporary file a save writes before renaming it into place.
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
  // Temporaries left by saves of processes that are gone are removed; a live one is never touched.
  bool Store(const std::map<std::string, int>& values, std::string& error) override;

  const std::filesystem::path& directory() const { return directory_; }
  const std::filesystem::path& path() const { return path_; }
  // The temporary the next save in this process writes first.
  std::filesystem::path temporaryPath() const;

  // Runs inside Store once the temporary is written and synced, just before the rename (tests use
  // it to let another save happen in between).
  void SetBeforeRename(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  void RemoveStaleTemporaries() const;

  std::filesystem::path directory_;
  std::filesystem::path path_;
  std::function<void()> beforeRename_;
};

// Where the desktop game keeps its data: $XDG_DATA_HOME/sillage, else $HOME/.local/share/sillage
// (a relative XDG_DATA_HOME is ignored, as the XDG convention asks).
std::filesystem::path DefaultDataDirectory();

}  // namespace engine
