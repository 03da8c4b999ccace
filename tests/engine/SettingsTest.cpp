// Stored integer settings over the in-memory backend.

#include <gtest/gtest.h>

#include <tuple>

#include "engine/core/World.h"
#include "engine/settings/StoredSettings.h"

namespace engine_test {
namespace {

using engine::MemorySettingsStorage;
using engine::StoredSettings;
using Op = StoredSettings::Op;

// Keeps the observer's calls in order. The callable from Record points back at this object, so it
// must stay in place as long as the observer may be called.
struct Observed {
  std::vector<std::tuple<Op, std::string, int>> calls;
  StoredSettings::Observer Record() {
    return [this](Op op, const std::string& key, int value) { calls.emplace_back(op, key, value); };
  }
};

TEST(EngineSettings, GetSetSaveAndObserve) {
  StoredSettings settings;
  auto storage = std::make_shared<MemorySettingsStorage>();
  settings.UseStorage(storage);
  Observed seen;
  settings.SetObserver(seen.Record());

  // Reading a key that is not there gives 0 or the fallback passed in, and does not create the
  // key: HasKey is still false afterwards.
  EXPECT_EQ(settings.GetInt("level"), 0);
  EXPECT_EQ(settings.GetInt("level", 7), 7);
  EXPECT_FALSE(settings.HasKey("level"));
  settings.SetInt("level", 3);
  settings.SetInt("coins", -2);
  EXPECT_EQ(settings.GetInt("level", 7), 3);
  EXPECT_TRUE(settings.HasKey("level"));
  EXPECT_EQ(storage->saves, 0) << "nothing reaches the backend before Save";
  EXPECT_TRUE(storage->saved.empty());

  settings.Save();
  // A second Save with no change in between still goes to the backend, which is why the count is
  // 2.
  settings.Save();
  EXPECT_EQ(storage->saves, 2);
  EXPECT_EQ(storage->saved, (std::map<std::string, int>{{"coins", -2}, {"level", 3}}));
  // Only writes and saves reach the observer. The GetInt and HasKey calls above leave no entry.
  EXPECT_EQ(seen.calls,
            (std::vector<std::tuple<Op, std::string, int>>{
                {Op::Set, "level", 3}, {Op::Set, "coins", -2}, {Op::Save, "", 0}, {Op::Save, "", 0}}));
}

TEST(EngineSettings, UseStorageLoadsWhatWasSaved) {
  auto storage = std::make_shared<MemorySettingsStorage>();
  storage->saved = {{"level", 12}};
  StoredSettings settings;
  // Stored values are loaded at this point, so the backend has to be filled before the call.
  settings.UseStorage(storage);
  EXPECT_EQ(settings.GetInt("level"), 12);
  settings.DeleteKey("level");
  // Once deleted, the key counts as absent again and the fallback applies.
  EXPECT_EQ(settings.GetInt("level", -1), -1);
}

TEST(EngineSettings, PlayerPrefsUseTheCurrentWorld) {
  engine::World world;
  auto storage = std::make_shared<MemorySettingsStorage>();
  world.settings().UseStorage(storage);
  // These static calls take no world. They reach the settings of the world made above, which
  // therefore has to exist first.
  engine::PlayerPrefs::SetInt("sound", 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("sound"), 1);
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("sound"));
  engine::PlayerPrefs::Save();
  EXPECT_EQ(storage->saves, 1);
  EXPECT_EQ(storage->saved.at("sound"), 1);
}

}  // namespace
}  // namespace engine_test
