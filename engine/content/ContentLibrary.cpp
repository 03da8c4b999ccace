#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/content/JsonText.h"

namespace engine {

namespace {

ContentLibrary* g_library = nullptr;

// The whole file, or nothing when it cannot be opened. Read in one call where its size is known
// (and one more that finds its end): in the browser every read is a call out to the page's file
// system, and a stream's small buffer made many of them for each file.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  const std::size_t expected =
      ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : std::size_t{0};
  std::string text(expected + 1, '\0');
  std::size_t size = 0;
  while (true) {
    if (size == text.size()) text.resize(2 * text.size());
    const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
    if (n < 0 && errno == EINTR) continue;
    // An error part way (a folder, say) keeps what was read, as a stream would.
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(size);
  return text;
}

// One step of an object path among `children`: the first child with that name; when none has
// it and the step ends in "[k]", the k-th (from 0) child named by the text before it. Siblings
// that share a name are told apart that way ("Bottle", "Bottle[1]").
Transform* FindStep(const std::vector<Transform*>& children, std::string_view step) {
  for (Transform* c : children)
    if (c->name() == step) return c;
  std::size_t open = step.rfind('[');
  if (open == std::string_view::npos || open == 0 || step.back() != ']') return nullptr;
  std::string_view digits = step.substr(open + 1, step.size() - open - 2);
  if (digits.empty() || digits.size() > 6) return nullptr;
  int k = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return nullptr;
    k = k * 10 + (d - '0');
  }
  std::string_view base = step.substr(0, open);
  for (Transform* c : children)
    if (c->name() == base && k-- == 0) return c;
  return nullptr;
}

// Walks a "/"-separated path down from `children`.
Transform* FindPath(const std::vector<Transform*>& children, std::string_view path) {
  const std::vector<Transform*>* level = &children;
  Transform* at = nullptr;
  while (true) {
    std::size_t slash = path.find('/');
    at = FindStep(*level, path.substr(0, slash));
    if (!at || slash == std::string_view::npos) return at;
    path = path.substr(slash + 1);
    level = &at->children();
  }
}

// The step that FindStep resolves to `t` among `siblings`.
std::string StepOf(const Transform& t, const std::vector<Transform*>& siblings) {
  int before = 0;
  for (Transform* s : siblings) {
    if (s == &t) break;
    if (s->name() == t.name()) ++before;
  }
  return before == 0 ? t.name() : t.name() + "[" + std::to_string(before) + "]";
}

// Paths inside one template instance: "." is its root, "A/B" a descendant.
class SubtreeResolver final : public ObjectResolver {
 public:
  explicit SubtreeResolver(GameObject& root) : root_(&root) {}
  GameObject* Find(std::string_view path) const override {
    if (path == ".") return root_;
    if (path.empty()) return nullptr;
    Transform* t = FindPath(root_->transform().children(), path);
    return t ? &t->gameObject() : nullptr;
  }
  std::string PathOf(const GameObject& go) const override {
    if (&go == root_) return ".";
    std::string path;
    for (const Transform* t = &go.transform(); t->parent(); t = t->parent()) {
      std::string step = StepOf(*t, t->parent()->children());
      path = path.empty() ? step : step + "/" + path;
      if (&t->parent()->gameObject() == root_) return path;
    }
    return "";
  }

 private:
  GameObject* root_;
};

// Paths in a scene: the first step is a root object.
class SceneResolver final : public ObjectResolver {
 public:
  explicit SceneResolver(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) roots_.push_back(&r->transform());
  }
  GameObject* Find(std::string_view path) const override {
    if (path.empty()) return nullptr;
    Transform* t = FindPath(roots_, path);
    return t ? &t->gameObject() : nullptr;
  }
  std::string PathOf(const GameObject& go) const override {
    std::string path;
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
      std::string step = StepOf(*t, t->parent() ? t->parent()->children() : roots_);
      path = path.empty() ? step : step + "/" + path;
    }
    return path;
  }

 private:
  std::vector<Transform*> roots_;
};

const char* const kNodeKeys[] = {"name",  "active", "position",   "rotation",
                                 "euler", "scale",  "components", "children"};
const char* const kInstanceKeys[] = {"template", "name", "active", "position", "rotation", "euler", "scale"};

template <std::size_t N>
void CheckKeys(FieldContext& ctx, const Json& node, const char* const (&allowed)[N], const char* what) {
  for (auto it = node.begin(); it != node.end(); ++it) {
    bool ok = false;
    for (const char* k : allowed) ok = ok || it.key() == k;
    if (!ok) {
      PathScope scope(ctx, it.key());
      ctx.Fail(std::string("unknown key '") + it.key() + "' of " + what);
    }
  }
}

// Name, active flag and local pose of a node.
void ApplyNodeBasics(FieldContext& ctx, const Json& node, GameObject& go) {
  if (auto it = node.find("name"); it != node.end()) {
    PathScope scope(ctx, "name");
    std::string name;
    FieldCodec<std::string>::Read(ctx, *it, name);
    go.SetName(name);
  }
  if (auto it = node.find("active"); it != node.end()) {
    PathScope scope(ctx, "active");
    bool active = true;
    FieldCodec<bool>::Read(ctx, *it, active);
    go.SetActive(active);
  }
  Transform& t = go.transform();
  if (auto it = node.find("position"); it != node.end()) {
    PathScope scope(ctx, "position");
    Vec3 p;
    FieldCodec<Vec3>::Read(ctx, *it, p);
    t.SetLocalPosition(p);
  }
  if (node.contains("rotation") && node.contains("euler"))
    ctx.Fail("give either \"rotation\" or \"euler\", not both");
  if (auto it = node.find("rotation"); it != node.end()) {
    PathScope scope(ctx, "rotation");
    Quat q;
    FieldCodec<Quat>::Read(ctx, *it, q);
    t.SetLocalRotation(q);
  }
  if (auto it = node.find("euler"); it != node.end()) {
    PathScope scope(ctx, "euler");
    Vec3 e;
    FieldCodec<Vec3>::Read(ctx, *it, e);
    t.SetLocalEulerAngles(e);
  }
  if (auto it = node.find("scale"); it != node.end()) {
    PathScope scope(ctx, "scale");
    Vec3 s;
    FieldCodec<Vec3>::Read(ctx, *it, s);
    t.SetLocalScale(s);
  }
}

// Objects below objects, counting both children and template instances. Building, attaching,
// printing and destroying a tree each recurse once per level, so the depth is bounded here, far
// above what any level needs (the deepest shipped level is 7 deep).
constexpr int kMaxObjectDepth = 64;

// Records and templates load the files they refer to as they are read, one call inside the
// other; a chain of distinct files is bounded like the depth of objects.
constexpr int kMaxLoadDepth = 64;

}  // namespace

// Counts the loads in progress, one inside the other, and refuses one too many.
class ContentLibrary::LoadScope {
 public:
  LoadScope(ContentLibrary& library, const std::string& file) : library_(library) {
    if (library_.loading_ >= kMaxLoadDepth)
      throw ContentError(file, "", "content files refer to each other more than " + std::to_string(kMaxLoadDepth) +
                                       " deep");
    ++library_.loading_;
  }
  ~LoadScope() {
    if (--library_.loading_ == 0) library_.DropCheckedCopy();
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  ContentLibrary& library_;
};

// One build of a template or scene: components waiting for their fields, and the resolvers
// their object references use (one per template instance).
struct ContentLibrary::Build {
  struct Pending {
    Component* component;
    const Json* fields;
    std::string file;
    std::vector<std::string> keys;  // where the component's fields are in its file
    std::string typeName;
    const ObjectResolver* resolver;
  };
  std::vector<Pending> pending;
  std::vector<std::unique_ptr<ObjectResolver>> resolvers;
  // The templates being built, outermost first, to catch a template that contains itself.
  std::vector<const Template*> building;
};

// The prefetch thread's files, each taken by whichever thread comes to it first.
struct ContentLibrary::Prefetch {
  enum class State : std::uint8_t { Waiting, Reading, Done };
  struct File {
    std::filesystem::path file;
    State state = State::Waiting;
    std::optional<Json> json;  // empty when it could not be read or parsed, or was taken
  };
  std::mutex mutex;
  std::condition_variable done;
  bool listed = false;  // `files` and `index` are complete
  bool stop = false;
  std::vector<File> files;
  std::unordered_map<std::string, std::size_t> index;  // by content path
  std::thread worker;

  static std::optional<Json> Parse(const std::filesystem::path& file) {
    const std::optional<std::string> text = ReadWholeFile(file);
    Json j;
    JsonTextError error;
    if (!text || !ParseJsonText(*text, j, error, /*allowComments=*/true)) return std::nullopt;
    return j;
  }

  void Run(const std::filesystem::path& root) {
    std::vector<File> found;
    std::unordered_map<std::string, std::size_t> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::filesystem::path& file = it->path();
      if (file.extension() != ".json" || !it->is_regular_file(ec)) continue;
      std::string path = file.lexically_relative(root).generic_string();
      path.resize(path.size() - 5);
      paths.emplace(std::move(path), found.size());
      found.push_back(File{file, State::Waiting, std::nullopt});
    }
    std::unique_lock lock(mutex);
    files = std::move(found);
    index = std::move(paths);
    listed = true;
    for (File& f : files) {
      if (stop) return;
      if (f.state != State::Waiting) continue;
      f.state = State::Reading;
      lock.unlock();
      std::optional<Json> json = Parse(f.file);
      lock.lock();
      f.json = std::move(json);
      f.state = State::Done;
      done.notify_all();
    }
  }

  // The parsed file at `path` if this thread has it or is reading it; otherwise it is the
  // caller's to read.
  std::optional<Json> Take(const std::string& path) {
    std::unique_lock lock(mutex);
    if (!listed) return std::nullopt;
    auto it = index.find(path);
    if (it == index.end()) return std::nullopt;
    File& f = files[it->second];
    if (f.state == State::Waiting) {
      f.state = State::Done;
      return std::nullopt;
    }
    done.wait(lock, [&] { return f.state == State::Done; });
    return std::exchange(f.json, std::nullopt);
  }
};

ContentLibrary::ContentLibrary(std::filesystem::path root, TypeRegistry& types)
    : root_(std::move(root)), types_(types) {}

ContentLibrary::~ContentLibrary() { EndPrefetch(); }

void ContentLibrary::StartPrefetch() {
  if (prefetch_) return;
  prefetch_ = std::make_unique<Prefetch>();
  try {
    prefetch_->worker = std::thread([p = prefetch_.get(), root = root_] { p->Run(root); });
  } catch (const std::system_error&) {
    prefetch_.reset();  // no thread to be had: every file is read when it is wanted
  }
}

void ContentLibrary::EndPrefetch() {
  if (!prefetch_) return;
  {
    std::lock_guard lock(prefetch_->mutex);
    prefetch_->stop = true;
  }
  prefetch_->worker.join();
  prefetch_.reset();
}

ContentLibrary* ContentLibrary::Current() { return g_library; }
void ContentLibrary::SetCurrent(ContentLibrary* library) { g_library = library; }

std::string ContentLibrary::Normalise(const std::string& path) const {
  std::string p = path;
  if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) p.resize(p.size() - 5);
  bool bad = p.empty() || p.front() == '/' || p.back() == '/' || p.find('\\') != std::string::npos ||
             p.find('\0') != std::string::npos;
  // Each part between slashes must name something: not empty, "." or "..".
  for (std::size_t from = 0; !bad && from <= p.size();) {
    std::size_t to = p.find('/', from);
    if (to == std::string::npos) to = p.size();
    const std::string_view part(p.data() + from, to - from);
    bad = part.empty() || part == "." || part == "..";
    from = to + 1;
  }
  if (bad) throw ContentError(path, "", "bad content path (use a relative path inside the content folder)");
  return p;
}

std::filesystem::path ContentLibrary::FileOf(const std::string& path) const {
  return root_ / (Normalise(path) + ".json");
}

Json ContentLibrary::ReadJson(const std::string& path) const {
  if (prefetch_)
    if (std::optional<Json> j = prefetch_->Take(Normalise(path))) return std::move(*j);
  // Not prefetched, or it failed there: read here, where a failure is reported.
  std::filesystem::path file = FileOf(path);
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text) throw ContentError(file.string(), "", "file not found");
  Json j;
  JsonTextError error;
  if (!ParseJsonText(*text, j, error, /*allowComments=*/true))
    throw ContentError(file.string(), error.pointer, "malformed JSON: " + error.message);
  return j;
}

std::shared_ptr<Record> ContentLibrary::LoadRecord(const std::string& path) {
  std::string norm = Normalise(path);
  if (auto it = records_.find(norm); it != records_.end()) return it->second;
  std::string file = FileOf(norm).string();
  LoadScope scope(*this, file);
  Json j = ReadJson(norm);
  FieldContext ctx(file, this, nullptr);
  if (!j.is_object()) ctx.Fail("a record file holds one JSON object");
  auto t = j.find("type");
  if (t == j.end()) ctx.Fail("a record needs a \"type\"");
  if (!t->is_string()) {
    PathScope scope(ctx, "type");
    ctx.Fail("expected a record type name");
  }
  const auto* rt = types_.FindRecord(t->get<std::string>());
  if (!rt) {
    PathScope scope(ctx, "type");
    ctx.Fail("unknown record type '" + t->get<std::string>() + "'");
  }
  std::shared_ptr<Record> r = rt->create();
  r->path = norm;
  r->name = std::filesystem::path(norm).filename().string();
  if (auto n = j.find("name"); n != j.end()) {
    PathScope scope(ctx, "name");
    FieldCodec<std::string>::Read(ctx, *n, r->name);
  }
  // Cached before its fields are read, so records may refer to each other in a cycle.
  records_[norm] = r;
  try {
    ReadFields(ctx, j, *r, rt->name, {"type", "name"});
    r->CheckContent(ctx);
  } catch (...) {
    records_.erase(norm);
    throw;
  }
  return r;
}

Shared<Template> ContentLibrary::LoadTemplate(const std::string& path) {
  std::string norm = Normalise(path);
  if (auto it = templates_.find(norm); it != templates_.end()) return Shared<Template>(it->second);
  auto t = std::make_shared<Template>();
  t->path = norm;
  t->file = FileOf(norm).string();
  LoadScope scope(*this, t->file);
  t->root = ReadJson(norm);
  t->library = this;
  templates_[norm] = t;
  try {
    // Check it now, so that bad content shows when it is loaded rather than in play. The copy
    // built (outside the scene) is kept for an Inspect of it that may follow in this load.
    World& world = World::Current();
    GameObject& copy = BuildStaged(world, *t);
    DropCheckedCopy();
    checked_ = {&world, t.get(), &copy};
  } catch (...) {
    templates_.erase(norm);
    throw;
  }
  return Shared<Template>(t);
}

void ContentLibrary::DropCheckedCopy() {
  if (checked_.root) checked_.world->DiscardStaged(*checked_.root);
  checked_ = {};
}

void ContentLibrary::Inspect(const Template& t, const std::function<void(GameObject& root)>& look) {
  World& world = World::Current();
  GameObject* root = nullptr;
  if (checked_.of == &t && checked_.world == &world) {
    root = checked_.root;  // untouched since it was built
    checked_ = {};
  } else {
    root = &BuildStaged(world, t);
  }
  try {
    look(*root);
  } catch (...) {
    world.DiscardStaged(*root);
    throw;
  }
  world.DiscardStaged(*root);
}

GameObject& ContentLibrary::BuildStaged(World& world, const Template& t) {
  Build build;
  GameObject& root = BuildTemplate(world, t, nullptr, build, 0);
  try {
    ApplyFields(build);
  } catch (...) {
    world.DiscardStaged(root);
    throw;
  }
  return root;
}

GameObject& ContentLibrary::BuildTemplate(World& world, const Template& t, Transform* parent, Build& build,
                                          int depth) {
  FieldContext ctx(t.file, this, nullptr);
  std::size_t first = build.pending.size();
  build.building.push_back(&t);
  GameObject& root = BuildNode(world, t.root, parent, ctx, build, depth);
  build.building.pop_back();
  build.resolvers.push_back(std::make_unique<SubtreeResolver>(root));
  for (std::size_t i = first; i < build.pending.size(); ++i)
    if (!build.pending[i].resolver) build.pending[i].resolver = build.resolvers.back().get();
  return root;
}

GameObject& ContentLibrary::BuildNode(World& world, const Json& node, Transform* parent, FieldContext& ctx,
                                      Build& build, int depth) {
  if (depth >= kMaxObjectDepth)
    ctx.Fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels (children and template instances)");
  if (!node.is_object()) ctx.Fail("expected an object node");

  if (auto tp = node.find("template"); tp != node.end()) {
    CheckKeys(ctx, node, kInstanceKeys, "a template instance");
    Shared<Template> sub;
    {
      PathScope scope(ctx, "template");
      if (!tp->is_string()) ctx.Fail("expected a template path");
      FieldCodec<Shared<Template>>::Read(ctx, *tp, sub);
      if (std::find(build.building.begin(), build.building.end(), sub.get()) != build.building.end())
        ctx.Fail("template '" + sub->path + "' contains itself");
    }
    GameObject& go = BuildTemplate(world, *sub, parent, build, depth + 1);
    ApplyNodeBasics(ctx, node, go);
    return go;
  }

  CheckKeys(ctx, node, kNodeKeys, "an object");
  GameObject& go = world.CreateStaged("GameObject", parent);
  try {
    ApplyNodeBasics(ctx, node, go);
    if (auto cs = node.find("components"); cs != node.end()) {
      PathScope scope(ctx, "components");
      if (!cs->is_array()) ctx.Fail("expected a list of components");
      for (std::size_t i = 0; i < cs->size(); ++i) {
        PathScope item(ctx, std::to_string(i));
        const Json& c = (*cs)[i];
        if (!c.is_object()) ctx.Fail("expected a component object");
        auto type = c.find("type");
        if (type == c.end()) ctx.Fail("a component needs a \"type\"");
        if (!type->is_string()) {
          PathScope ts(ctx, "type");
          ctx.Fail("a component needs a \"type\" name");
        }
        const auto* ct = types_.FindComponent(type->get<std::string>());
        if (!ct) {
          PathScope ts(ctx, "type");
          ctx.Fail("unknown component '" + type->get<std::string>() + "'");
        }
        Component& added = go.AddComponent(ct->create());
        build.pending.push_back(Build::Pending{&added, &c, ctx.file(), ctx.Keys(), ct->name, nullptr});
      }
    }
    if (auto ch = node.find("children"); ch != node.end()) {
      PathScope scope(ctx, "children");
      if (!ch->is_array()) ctx.Fail("expected a list of children");
      for (std::size_t i = 0; i < ch->size(); ++i) {
        PathScope item(ctx, std::to_string(i));
        BuildNode(world, (*ch)[i], &go.transform(), ctx, build, depth + 1);
      }
    }
  } catch (...) {
    if (!parent) world.DiscardStaged(go);
    throw;
  }
  return go;
}

void ContentLibrary::ApplyFields(Build& build) {
  for (auto& p : build.pending) {
    FieldContext ctx(p.file, this, p.resolver);
    ctx.SetKeys(p.keys);
    ReadFields(ctx, *p.fields, *p.component, p.typeName, {"type"});
  }
}

Ref<GameObject> ContentLibrary::Instantiate(const Template& t, Transform* parent) {
  World& world = World::Current();
  GameObject& root = BuildStaged(world, t);
  world.AttachStaged(root, parent);
  return Ref<GameObject>(root);
}

Ref<GameObject> ContentLibrary::Instantiate(const Template& t, Vec3 position, Quat rotation,
                                            Transform* parent) {
  World& world = World::Current();
  GameObject& root = BuildStaged(world, t);
  // Placed before the creation steps run, so Awake sees the final pose.
  if (parent) {
    root.transform().SetLocalPosition(parent->InverseTransformPoint(position));
    root.transform().SetLocalRotation(parent->rotation().Inverse() * rotation);
  } else {
    root.transform().SetLocalPosition(position);
    root.transform().SetLocalRotation(rotation);
  }
  world.AttachStaged(root, parent);
  return Ref<GameObject>(root);
}

std::vector<Ref<GameObject>> ContentLibrary::LoadScene(World& world, const std::string& path) {
  std::string norm = Normalise(path);
  Json j = ReadJson(norm);
  std::string file = FileOf(norm).string();
  FieldContext ctx(file, this, nullptr);
  if (!j.is_object() || !j.contains("objects")) ctx.Fail("a scene file holds {\"objects\": [ ... ]}");
  if (!j["objects"].is_array()) {
    PathScope scope(ctx, "objects");
    ctx.Fail("a scene file holds {\"objects\": [ ... ]}");
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "objects") {
      PathScope scope(ctx, it.key());
      ctx.Fail("unknown key '" + it.key() + "' of a scene");
    }
  Build build;
  std::vector<GameObject*> roots;
  try {
    PathScope scope(ctx, "objects");
    for (std::size_t i = 0; i < j["objects"].size(); ++i) {
      PathScope item(ctx, std::to_string(i));
      roots.push_back(&BuildNode(world, j["objects"][i], nullptr, ctx, build, 0));
    }
    // Objects of the scene itself (not of template instances in it) use scene-wide paths.
    build.resolvers.push_back(std::make_unique<SceneResolver>(roots));
    for (auto& p : build.pending)
      if (!p.resolver) p.resolver = build.resolvers.back().get();
    ApplyFields(build);
  } catch (...) {
    for (GameObject* r : roots) world.DiscardStaged(*r);
    throw;
  }
  world.AttachStagedAll(roots);
  std::vector<Ref<GameObject>> out;
  for (GameObject* r : roots) out.emplace_back(r);
  return out;
}

Json ContentLibrary::Print(const GameObject& root) {
  SubtreeResolver resolver(const_cast<GameObject&>(root));
  FieldContext ctx("", this, &resolver);
  return PrintNode(root, ctx);
}

Json ContentLibrary::PrintNode(const GameObject& go, FieldContext& ctx) {
  Json out = Json::object();
  out["name"] = go.name();
  if (!go.activeSelf()) out["active"] = false;
  const Transform& t = go.transform();
  if (t.localPosition() != Vec3{}) out["position"] = FieldCodec<Vec3>::Write(ctx, t.localPosition());
  if (t.localRotation() != Quat{}) out["rotation"] = FieldCodec<Quat>::Write(ctx, t.localRotation());
  if (t.localScale() != Vec3::One()) out["scale"] = FieldCodec<Vec3>::Write(ctx, t.localScale());
  Json comps = Json::array();
  for (auto& c : go.components()) {
    if (dynamic_cast<const Transform*>(c.get())) continue;
    Json cj = WriteFields(ctx, *c);
    cj["type"] = types_.NameOf(*c);
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) out["components"] = std::move(comps);
  Json children = Json::array();
  for (Transform* child : t.children()) children.push_back(PrintNode(child->gameObject(), ctx));
  if (!children.empty()) out["children"] = std::move(children);
  return out;
}

Ref<GameObject> Instantiate(const Shared<Template>& t, Transform* parent) {
  const Template& tpl = *t;
  ContentLibrary* lib = tpl.library ? tpl.library : ContentLibrary::Current();
  if (!lib) throw InvalidOperationError("No content library to instantiate " + tpl.path);
  return lib->Instantiate(tpl, parent);
}

Ref<GameObject> Instantiate(const Shared<Template>& t, Vec3 position, Quat rotation, Transform* parent) {
  const Template& tpl = *t;
  ContentLibrary* lib = tpl.library ? tpl.library : ContentLibrary::Current();
  if (!lib) throw InvalidOperationError("No content library to instantiate " + tpl.path);
  return lib->Instantiate(tpl, position, rotation, parent);
}

}  // namespace engine
