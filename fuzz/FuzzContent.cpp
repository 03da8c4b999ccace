// Fuzzes the content reader and the template builder: the input is one content file, loaded
// next to the shipped content (so that it may refer to shipped records and templates) as a
// record, a template or a scene, as its top-level keys say. Scenes are built outside the scene
// like a template, so no game code runs. Bad content must end in a ContentError; anything else
// escaping, or a crash, is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/content/JsonText.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  fs::path root;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::ContentLibrary> library;
  int loads = 0;

  Setup() {
    game::RegisterGameTypes(engine::TypeRegistry::Global());
    std::string pattern = (fs::temp_directory_path() / "sillage-fuzz-content-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root = pattern;
    for (const char* part : {"records", "prefabs", "scenes"})
      fs::create_directory_symlink(fs::path(SILLAGE_CONTENT_DIR) / part, root / part);
    fs::create_directory(root / "fuzz");
    Renew();
  }
  ~Setup() {
    library.reset();
    world.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // A fresh world and library now and then: the shipped files stay cached in between (they
  // always load the same), while what the inputs leave behind stays bounded.
  void Renew() {
    library.reset();
    world.reset();
    world = std::make_unique<engine::World>();
    library = std::make_unique<engine::ContentLibrary>(root, engine::TypeRegistry::Global());
    loads = 0;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& s = TheSetup();
  if (s.loads == 1000) s.Renew();
  // Each input under a name of its own, so that the cache holds no earlier input under it.
  const std::string path = "fuzz/input" + std::to_string(s.loads++);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(s.root / (path + ".json"), std::ios::binary | std::ios::trunc) << text;

  nlohmann::json shape;
  engine::JsonTextError ignored;
  engine::ParseJsonText(text, shape, ignored, /*allowComments=*/true);
  try {
    if (shape.is_object() && shape.contains("objects")) {
      // The scene's objects as the children of one root: their paths resolve as in a scene.
      engine::Template scene;
      scene.path = path;
      scene.file = (s.root / (path + ".json")).string();
      scene.root = {{"name", "Scene"}, {"children", shape["objects"]}};
      scene.library = s.library.get();
      s.library->Inspect(scene, [](engine::GameObject&) {});
    } else if (shape.is_object() && shape.contains("type")) {
      s.library->LoadRecord(path);
    } else {
      s.library->LoadTemplate(path);
    }
  } catch (const engine::ContentError&) {
  }
  fs::remove(s.root / (path + ".json"));
  return 0;
}
