#pragma once
// Stored integer settings (the player's progress). Values live in memory; Save() hands them to
// the storage backend (a file on the desktop, local storage in the browser, memory in tests).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class SettingsStorage {
 public:
  virtual ~SettingsStorage() = default;
  // The stored values. A missing store gives an empty map; an unreadable or corrupt one gives
  // an empty map and a warning text for the log.
  virtual std::map<std::string, int> Load(std::string& warning) = 0;
  // Writes all values. Returns false with a message when the write failed; the previous
  // stored state must then still be intact.
  virtual bool Store(const std::map<std::string, int>& values, std::string& error) = 0;
};

// Keeps what was saved in memory; counts saves. For tests.
class MemorySettingsStorage final : public SettingsStorage {
 public:
  std::map<std::string, int> Load(std::string&) override { return saved; }
  bool Store(const std::map<std::string, int>& values, std::string&) override {
    saved = values;
    ++saves;
    return true;
  }
  std::map<std::string, int> saved;
  int saves = 0;
};

class StoredSettings {
 public:
  enum class Op { Set, Save };
  using Observer = std::function<void(Op, const std::string& key, int value)>;
  // What the player must be told about their progress: a short sentence for them, and the
  // details (the file and the reason) for a console.
  struct Notice {
    enum class Kind { Unreadable, NotSaved, SavedAgain } kind;
    std::string text;
    std::string detail;  // empty for SavedAgain
    bool problem() const { return kind != Kind::SavedAgain; }
  };
  using NoticeHandler = std::function<void(const Notice&)>;

  StoredSettings();
  // Replaces the backend and loads its values (a warning about a bad store goes to the log and
  // to the notice handler).
  void UseStorage(std::shared_ptr<SettingsStorage> storage);
  SettingsStorage& storage() { return *storage_; }
  // Whether UseStorage was called (else the values live in memory only).
  bool storageGiven() const { return storageGiven_; }

  int GetInt(const std::string& key, int defaultValue = 0) const;
  void SetInt(const std::string& key, int value);
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key) { values_.erase(key); }
  // Flushes to the backend. A failed write is logged as an error, the values stay in memory and
  // the next Save writes them; the first failure of a spell and the save that ends it go to the
  // notice handler too. Returns whether the values are stored.
  bool Save();
  // The last save failed: what is in memory is not stored yet.
  bool savePending() const { return savePending_; }
  const std::map<std::string, int>& values() const { return values_; }

  void SetObserver(Observer o) { observer_ = std::move(o); }
  void SetNoticeHandler(NoticeHandler handler) { notice_ = std::move(handler); }

 private:
  void Tell(Notice::Kind kind, std::string text, std::string detail) {
    if (notice_) notice_(Notice{kind, std::move(text), std::move(detail)});
  }

  std::shared_ptr<SettingsStorage> storage_;
  std::map<std::string, int> values_;
  Observer observer_;
  NoticeHandler notice_;
  bool savePending_ = false;
  bool storageGiven_ = false;
};

// Static facade over the current world's settings, for game code.
struct PlayerPrefs {
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static bool HasKey(const std::string& key);
  static void Save();
};

}  // namespace engine
