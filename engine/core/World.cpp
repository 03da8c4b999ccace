/*
 * Keeps a scene of objects alive and drives it frame by frame. Objects are owned by objects_;
 * those at the top of the scene are also in roots_, from which walks and searches start.
 * Activation delivers Awake and OnEnable and queues Start, and Step then runs starts, updates,
 * routines and tweens in a fixed order. Destroy just queues a target; the end of the frame tears
 * it down (handlers first) and then frees it. Each structural change bumps the scene version so
 * that remembered searches are redone. Handlers run inside Guard, so one that throws is logged and
 * the rest go on.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Services.h"
#include "engine/core/TypeName.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {
// The world that facades reach: the newest live world, or the one whose frame is running.
World* g_current = nullptr;
// Every live world, oldest first.
std::vector<World*>& LiveWorlds() {
  // Built on first use, so a world constructed during static initialisation finds the list ready.
  static std::vector<World*> worlds;
  return worlds;
}

// Makes `w` the current world for the length of a scope.
struct CurrentScope {
  explicit CurrentScope(World* w) : previous(g_current) { g_current = w; }
  ~CurrentScope();
  World* previous;
};
CurrentScope::~CurrentScope() {
  // The previous world may have been destroyed meanwhile.
  auto& live = LiveWorlds();
  // A null `previous` is not in the list either, so it too falls back to the newest live world.
  bool alive = std::find(live.begin(), live.end(), previous) != live.end();
  g_current = alive ? previous : (live.empty() ? nullptr : live.back());
}
}  // namespace

// The tween system gets a world still under construction: members declared after tweens_, such as
// objects_ and roots_, do not exist yet when its constructor runs.
World::World()
    : random_(std::make_unique<SeededRandom>(1)),
      tweens_(std::make_unique<TweenSystem>(*this)),
      services_(std::make_unique<ServiceRegistry>()) {
  // Appending keeps the list oldest first, which is what lets back() mean the newest world.
  LiveWorlds().push_back(this);
  g_current = this;
}

World::~World() {
  {
    // Handlers called below reach this world through the facades even when a newer one is current.
    CurrentScope scope(this);
    // From here on no refresh delivers Awake or OnEnable, whatever the handlers switch on.
    tearingDown_ = true;
    // Deliver OnDisable/OnDestroy to everything still in the scene, then free it all.
    std::vector<GameObject*> roots = roots_;
    // Walks a copy, because a handler that creates a root object grows roots_ during the loop.
    for (GameObject* r : roots) TearDown(*r);
    // Dropped after the handlers, which may still use tweens, and before the objects go.
    tweens_.reset();
    std::vector<GameObject*> all;
    for (auto& [p, owned] : objects_) all.push_back(p);
    // The map frees objects in no particular order, so child links are cut first and no transform
    // is left pointing at a freed child.
    for (GameObject* go : all) go->transform_->children_.clear();
    roots_.clear();
    behaviours_.clear();
    objects_.clear();
  }
  // Never leave a dangling current world: fall back to the newest one still alive.
  std::erase(LiveWorlds(), this);
  // The scope above ended while this world was still listed, so it may have put `this` back as
  // current.
  if (g_current == this) g_current = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

// One counter for all types and worlds: the first three types searched for get 0, 1 and 2, which
// index the search caches directly.
std::size_t World::NextTypeSlot() {
  static std::size_t next = 0;
  return next++;
}

World& World::Current() {
  if (!g_current) throw InvalidOperationError("No world is running");
  return *g_current;
}

World* World::TryCurrent() { return g_current; }

void World::SeedRandom(std::uint64_t seed) {
  // Reseeding in place keeps references from random() valid; any other kind of source is replaced
  // and its references die with it.
  if (auto* s = dynamic_cast<SeededRandom*>(random_.get())) {
    s->Seed(seed);
  } else {
    random_ = std::make_unique<SeededRandom>(seed);
  }
}

// ---------------------------------------------------------------- scene

GameObject& World::NewObject(std::string name, Transform* parent, bool inScene) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& go = *owned;
  // Moving the pointer does not move the object, so `go` and the key stay valid.
  objects_.emplace(&go, std::move(owned));
  go.inScene_ = inScene;
  if (parent) {
    go.transform_->parent_ = parent;
    parent->children_.push_back(go.transform_);
  } else if (inScene) {
    // A staged object without a parent is in no list but objects_, so scene walks cannot reach it.
    roots_.push_back(&go);
  }
  SceneChanged();
  return go;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  // A child of a staged parent is staged too, and enters the scene when that tree is attached.
  bool inScene = !parent || parent->gameObject().inScene_;
  return NewObject(std::move(name), parent, inScene);
}

GameObject& World::CreateStaged(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, false);
}

void World::AttachStaged(GameObject& root, Transform* parent) {
  // The whole subtree is marked first, since RefreshActivation skips objects outside the scene.
  root.Walk(true, [](const GameObject& go) {
    const_cast<GameObject&>(go).inScene_ = true;
    return true;
  });
  // Pass a parent just for a root that has none yet, as this adds a link without removing an old
  // one. With no parent given, a root staged under a parent keeps that link and stays out of
  // roots_.
  if (parent) {
    root.transform_->parent_ = parent;
    parent->children_.push_back(root.transform_);
  } else if (!root.transform_->parent_) {
    roots_.push_back(&root);
  }
  // Must precede the refresh: handlers may search the scene, and activeInHierarchy() is remembered
  // against the version.
  SceneChanged();
  RefreshActivation(root);
}

void World::AttachStagedAll(const std::vector<GameObject*>& roots) {
  for (GameObject* root : roots) {
    root->Walk(true, [](const GameObject& go) {
      const_cast<GameObject&>(go).inScene_ = true;
      return true;
    });
    if (!root->transform_->parent_) roots_.push_back(root);
  }
  SceneChanged();
  for (GameObject* root : roots) RefreshActivation(*root);
}

// No teardown is needed, because nothing in a staged tree has been woken.
void World::DiscardStaged(GameObject& root) { FreeObject(root); }

void World::Destroy(Object* target) {
  if (!target || !target->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(target)) {
    if (go->destroyQueued_) return;
    // Makes a second Destroy in the same frame a no-op, and keeps RunStarts from starting the
    // object's behaviours.
    go->destroyQueued_ = true;
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    // Parent and child links run through the Transform, and this class uses it without a null
    // check, so it has to live as long as its object.
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("Destroying the Transform of " + c->name() + " is not allowed; destroy its object");
      return;
    }
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
  }
  // The token lets the flush skip a target that was freed meanwhile (with its parent, say).
  pendingDestroy_.emplace_back(target, target->life());
}

void World::DestroyImmediate(GameObject& go) {
  TearDown(go);
  FreeObject(go);
}

Ref<GameObject> World::FindByName(std::string_view name, int index) const {
  Ref<GameObject> found;
  int seen = 0;
  Walk(false, [&](const GameObject& go) {
    // `seen` counts name matches only: with objects A, B, A, A, index 1 gives the third object. A
    // negative index matches nothing.
    if (go.name() == name && seen++ == index) {
      found = Ref<GameObject>(const_cast<GameObject*>(&go));
      return false;
    }
    return true;
  });
  return found;
}

int World::IndexByName(const GameObject& target) const {
  int found = -1, seen = 0;
  Walk(false, [&](const GameObject& go) {
    if (&go == &target) {
      found = seen;
      return false;
    }
    // Counts same-named objects ahead of the target, the inverse of FindByName: in A, B, A, A the
    // last one gives 2.
    if (go.name() == target.name()) ++seen;
    return true;
  });
  return found;
}

// ---------------------------------------------------------------- lifecycle

void World::RefreshActivation(GameObject& root) {
  std::vector<Ref<GameObject>> order;
  root.Walk(true, [&](const GameObject& go) {
    order.emplace_back(const_cast<GameObject*>(&go));
    return true;
  });
  // Handles rather than pointers, since a handler may free objects later in the list.
  for (auto& ref : order) {
    GameObject* go = ref.get();
    if (!go || !go->inScene_) continue;
    // Index loop: a creation step may add components, which Attach refreshes itself.
    std::size_t n = go->components_.size();
    for (std::size_t i = 0; i < n && i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      // Activity is asked anew for each component, because the previous one's handler may have
      // switched the object off.
      RefreshComponent(*c, go->activeInHierarchy());
      // The handler may have freed the object, and with it the component list the loop condition
      // reads.
      if (!ref) break;
    }
  }
}

void World::RefreshComponent(Component& c, bool active) {
  if (active && !tearingDown_) {
    if (!c.awoken_) {
      // Set before the call, so a refresh from within Awake does not run it again, and an Awake
      // that throws is not retried.
      c.awoken_ = true;
      Guard(&c, "Awake", [&] { c.Awake(); });
    }
    if (auto* b = dynamic_cast<Behaviour*>(&c)) RefreshBehaviourEnabled(*b);
  } else if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    RefreshBehaviourEnabled(*b);
    // Going inactive stops the routines as well; clearing enabled_ alone does not do so through
    // RefreshBehaviourEnabled.
    routines_.StopAll(*b);
  }
}

void World::RefreshBehaviourEnabled(Behaviour& b) {
  // enableDelivered_ holds which of the two events came last, so OnEnable and OnDisable alternate
  // and a repeated refresh does nothing.
  bool should = !tearingDown_ && b.awoken_ && b.enabled_ && b.owner_->activeInHierarchy();
  if (should && !b.enableDelivered_) {
    b.enableDelivered_ = true;
    Guard(&b, "OnEnable", [&] { b.OnEnable(); });
    // Switching off and on again before the first Start finds the entry still queued, so it is not
    // added twice.
    if (!b.started_ && !b.startQueued_) {
      b.startQueued_ = true;
      pendingStart_.push_back(&b);
    }
  } else if (!should && b.enableDelivered_) {
    b.enableDelivered_ = false;
    Guard(&b, "OnDisable", [&] { b.OnDisable(); });
  }
}

void World::RunStarts() {
  // Behaviours created by a Start step start in this same step.
  while (!pendingStart_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    // Behaviours enabled by a Start go into the emptied queue, not into the batch being iterated;
    // the outer loop then picks them up.
    batch.swap(pendingStart_);
    for (auto& ref : batch) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Cleared before the checks below, so that a behaviour skipped for being disabled can be
      // queued again.
      b->startQueued_ = false;
      if (b->started_) continue;
      if (!b->enableDelivered_) continue;  // queued again when it is enabled
      // A component already on its way out (a discarded duplicate, say) never starts.
      if (b->destroyQueued_ || b->gameObject().destroyQueued_) continue;
      b->started_ = true;
      Guard(b, "Start", [&] { b->Start(); });
    }
  }
}

void World::RunUpdates() {
  // The count is fixed up front, so behaviours appended by an Update wait for the next frame,
  // where their Start comes first.
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->enableDelivered_ || !b->started_) continue;
    Guard(b, "Update", [&] { b->Update(); });
    // Nothing to call again: the list drops it at the end of the frame.
    if (b->inheritsUpdate_) behaviours_[i] = nullptr;
  }
}

void World::TearDown(GameObject& root) {
  std::vector<Ref<GameObject>> order;
  root.Walk(true, [&](const GameObject& go) {
    order.emplace_back(const_cast<GameObject*>(&go));
    return true;
  });
  // Two passes: the whole subtree gets its OnDisable before the first OnDestroy. Each flag is
  // cleared before its handler, so tearing down twice delivers nothing twice.
  for (auto& ref : order) {
    if (!ref) continue;
    for (auto& c : ref->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        routines_.StopAll(*b);
        if (b->enableDelivered_) {
          b->enableDelivered_ = false;
          Guard(b, "OnDisable", [&] { b->OnDisable(); });
        }
      }
  }
  for (auto& ref : order) {
    if (!ref) continue;
    for (std::size_t i = 0; i < ref->components_.size(); ++i) {
      Component* c = ref->components_[i].get();
      // Pairs OnDestroy with Awake: a component that was never active gets neither.
      if (c->awoken_) {
        c->awoken_ = false;
        Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
      }
    }
  }
}

void World::TearDownComponent(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    routines_.StopAll(*b);
    if (b->enableDelivered_) {
      b->enableDelivered_ = false;
      Guard(b, "OnDisable", [&] { b->OnDisable(); });
    }
  }
  if (c.awoken_) {
    c.awoken_ = false;
    Guard(&c, "OnDestroy", [&] { c.OnDestroy(); });
  }
}

void World::DetachFromParent(GameObject& go) {
  Transform* t = go.transform_;
  if (t->parent_) {
    std::erase(t->parent_->children_, t);
    t->parent_ = nullptr;
  } else {
    // Does nothing for a staged root, which is not in the list.
    std::erase(roots_, &go);
  }
  SceneChanged();
}

// Calls no handlers, so anything already awake must go through TearDown first.
void World::FreeObject(GameObject& go) {
  // The subtree's behaviours leave the update list in one pass over it, not one pass each.
  std::vector<Behaviour*> leaving;
  go.Walk(true, [&](const GameObject& o) {
    for (auto& c : o.components_)
      if (auto* b = ComponentCast<Behaviour>(c.get())) leaving.push_back(b);
    return true;
  });
  if (!leaving.empty()) {
    // Sorted for binary search: with 100 behaviours leaving, each list entry costs about 7
    // comparisons instead of up to 100.
    std::sort(leaving.begin(), leaving.end());
    for (Behaviour*& b : behaviours_)
      if (b && std::binary_search(leaving.begin(), leaving.end(), b)) b = nullptr;
  }
  FreeTree(go);
}

void World::FreeTree(GameObject& go) {
  DetachFromParent(go);
  // A copy, because each child detaches itself and so erases its entry from the original list.
  std::vector<Transform*> children = go.transform_->children_;
  for (Transform* child : children) FreeTree(child->gameObject());
  for (auto& c : go.components_) {
    if (auto* b = ComponentCast<Behaviour>(c.get())) routines_.StopAll(*b);
    c->MarkDead();
  }
  go.MarkDead();
  // Destroys the object, so `go` must not be touched after this.
  objects_.erase(&go);
  SceneChanged();
}

void World::FlushDestroyed() {
  while (!pendingDestroy_.empty()) {
    std::vector<std::pair<Object*, std::shared_ptr<Liveness>>> items;
    // A Destroy called by a handler below lands in the emptied queue and is carried out in this
    // same flush.
    items.swap(pendingDestroy_);
    for (auto& [o, life] : items) {
      // Ask the token before touching `o`, which may point at freed memory.
      if (!life->alive) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        TearDown(*go);
        // A handler in TearDown may already have freed the object.
        if (life->alive) FreeObject(*go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        TearDownComponent(*c);
        if (!life->alive) continue;
        GameObject& owner = c->gameObject();
        if (auto* b = dynamic_cast<Behaviour*>(c))
          std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        c->MarkDead();
        std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
        SceneChanged();
      }
    }
  }
  // Entries are nulled elsewhere and squeezed out here, after the update loop, so its indexes stay
  // valid and creation order is kept.
  std::erase(behaviours_, nullptr);
}

// ---------------------------------------------------------------- frame

void World::AddStageHook(FrameStage stage, std::function<void()> hook) {
  hooks_.emplace_back(stage, std::move(hook));
}

void World::QueueInput(std::function<void()> event) { input_.push_back(std::move(event)); }

void World::RunHooks(FrameStage stage) {
  for (std::size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].first == stage) Guard(nullptr, "frame hook", hooks_[i].second);
}

void World::Step(double realDelta) {
  CurrentScope scope(this);
  inFrame_ = true;
  clock_.Advance(realDelta);                 // 1
  RunStarts();                               // 2
  RunHooks(FrameStage::Physics);             // 3
  std::vector<std::function<void()>> input;  // 4
  // Input queued by an event handler waits for the next frame.
  input.swap(input_);
  for (auto& e : input) Guard(nullptr, "input", e);
  RunHooks(FrameStage::Input);
  RunUpdates();                     // 5
  routines_.Resume();               // 6
  tweens_->Update();                // 7
  RunHooks(FrameStage::Animation);  // 8
  RunHooks(FrameStage::Render);     // 9
  FlushDestroyed();                 // 10
  inFrame_ = false;
}

void World::Run(double seconds, double fixedDelta) {
  // The epsilon absorbs rounding: 60 steps of 1/60 may add up to just under 1 second, which would
  // otherwise cost a 61st frame. fixedDelta must be positive, or the end is not reached.
  double end = clock_.realTime() + seconds;
  while (clock_.realTime() < end - kTimeEpsilon) Step(fixedDelta);
}

// ---------------------------------------------------------------- errors

void World::ReportFailure(const Object* who, const char* handler, const std::exception& e) {
  ++failures_;
  std::string kind;
  if (auto* se = dynamic_cast<const ScriptError*>(&e)) {
    kind = se->Kind();
  } else {
    // typeid on the reference gives the thrown type, not std::exception, so a std::runtime_error
    // is reported as "runtime_error".
    kind = ShortTypeName(typeid(e));
  }
  // Without an object the handler stands alone, as in "runtime_error in input: bad index".
  std::string where = who ? who->DisplayText() + "." + handler : std::string(handler);
  log_.Write(LogLevel::Error, kind + " in " + where + ": " + e.what());
}

// Throws when there is no current world, even for a null target.
void Destroy(Object* target) { World::Current().Destroy(target); }

}  // namespace engine
