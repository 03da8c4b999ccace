#pragma once
// Loads content from the content root: records, templates and the main scene, each cached by
// its content path (relative to the root, without ".json"). Every error is a ContentError
// naming the file and the JSON path.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Field.h"
#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

class ContentLibrary {
 public:
  explicit ContentLibrary(std::filesystem::path root, TypeRegistry& types = TypeRegistry::Global());
  ~ContentLibrary();
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  // Reads and parses every content file on a thread of its own, ahead of the loads that will want
  // them (the main scene wants nearly all): ReadJson then takes a file from there, or reads it
  // itself when the thread has not got to it yet, so it never waits for files it does not need.
  // EndPrefetch stops the thread and drops what no load took. Only where there are threads.
  void StartPrefetch();
  void EndPrefetch();

  const std::filesystem::path& root() const { return root_; }
  TypeRegistry& types() { return types_; }

  // Parsed JSON of a content file. Paths must stay inside the content root.
  Json ReadJson(const std::string& path) const;
  std::filesystem::path FileOf(const std::string& path) const;

  // A record; its file says its type. Loaded once.
  std::shared_ptr<Record> LoadRecord(const std::string& path);
  template <class T>
  Shared<T> Load(const std::string& path) {
    auto r = std::dynamic_pointer_cast<T>(LoadRecord(path));
    if (!r) throw ContentError(FileOf(path).string(), "", "not a " + ShortTypeName(typeid(T)) + " record");
    return Shared<T>(r);
  }

  // A template, checked on first load by building it once outside the scene (needs a world).
  Shared<Template> LoadTemplate(const std::string& path);

  // Builds `t` outside the scene, hands its root to `look` and discards it, also when `look`
  // throws: for checks of content that need the objects a template makes. Within a load, right
  // after `t` was loaded, the copy its own check built is handed over instead of a new one.
  void Inspect(const Template& t, const std::function<void(GameObject& root)>& look);

  // A copy of a template in the scene, at the root or under `parent`, with the template's own
  // local pose. Runs the creation steps of the copy (it is active if the template root is).
  Ref<GameObject> Instantiate(const Template& t, Transform* parent = nullptr);
  // The same, placed at a world position and rotation.
  Ref<GameObject> Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);

  // Builds every root object of a scene file; every creation step runs before any start step.
  std::vector<Ref<GameObject>> LoadScene(World& world, const std::string& path);

  // The JSON a template (or scene object tree) would need to build `root` again.
  Json Print(const GameObject& root);

  // The library used by Instantiate of templates from game code.
  static ContentLibrary* Current();
  static void SetCurrent(ContentLibrary* library);

 private:
  struct Build;
  class LoadScope;
  GameObject& BuildNode(World& world, const Json& node, Transform* parent, FieldContext& ctx, Build& build,
                        int depth);
  GameObject& BuildTemplate(World& world, const Template& t, Transform* parent, Build& build, int depth);
  void ApplyFields(Build& build);
  // Builds `t` outside the scene with its fields set; the caller attaches or discards it.
  GameObject& BuildStaged(World& world, const Template& t);
  Json PrintNode(const GameObject& go, FieldContext& ctx);
  std::string Normalise(const std::string& path) const;

  // The copy built to check the template loaded last, kept until the outermost load ends for an
  // Inspect of that template that follows (a record checking the template it names), which would
  // otherwise build the same objects again.
  struct CheckedCopy {
    World* world = nullptr;
    const Template* of = nullptr;
    GameObject* root = nullptr;
  };
  void DropCheckedCopy();

  struct Prefetch;

  std::filesystem::path root_;
  TypeRegistry& types_;
  std::unique_ptr<Prefetch> prefetch_;
  std::map<std::string, std::shared_ptr<Record>> records_;
  std::map<std::string, std::shared_ptr<Template>> templates_;
  int loading_ = 0;  // loads in progress, one inside the other
  CheckedCopy checked_;
};

// Game-code shorthand: instantiate through the current library.
Ref<GameObject> Instantiate(const Shared<Template>& t, Transform* parent = nullptr);
Ref<GameObject> Instantiate(const Shared<Template>& t, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);

}  // namespace engine
