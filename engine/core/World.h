#pragma once
// The world: the scene, the virtual clock, the frame loop and the services game code reaches.
//
// One frame (World::Step) runs, in this order:
//   1. time advances (scaled delta = real delta x time scale; unscaled time too)
//   2. pending Start steps
//   3. physics bodies integrate their velocities      (stage hooks: Physics)
//   4. input events                                   (queued input, then Input hooks)
//   5. Update
//   6. routines resume
//   7. tweens and delayed calls advance
//   8. animators, particles and fluid advance         (stage hooks: Animation)
//   9. render, when a renderer is attached            (stage hooks: Render)
//  10. pending destructions
// Destroy() therefore takes effect at the end of the frame; until then the object is live.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/settings/StoredSettings.h"

namespace engine {

class TweenSystem;
class ServiceRegistry;

// Stands for a thrown value that is not a std::exception, so that the error boundary can log it.
class UnknownException : public ScriptError {
 public:
  UnknownException() : ScriptError("a value that is not a std::exception was thrown") {}
  const char* Kind() const override { return "UnknownException"; }
};

enum class FrameStage { Physics, Input, Animation, Render };

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world game code's static facades (Time, Random, Log, Tweens ...) talk to: the most
  // recently constructed world that is still alive.
  static World& Current();
  static World* TryCurrent();

  // --- the scene ---
  // A new, active object at the root or under `parent`.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A new object outside the scene, for building templates: no lifecycle runs until Attach.
  GameObject& CreateStaged(std::string name, Transform* parent = nullptr);
  // Puts a staged tree into the scene (at the root, or under `parent`) and runs its creation steps.
  void AttachStaged(GameObject& root, Transform* parent = nullptr);
  // Puts several staged roots into the scene together: all of them are in the scene before
  // the first creation step runs (how the main scene loads).
  void AttachStagedAll(const std::vector<GameObject*>& roots);
  // Frees a staged tree that never entered the scene.
  void DiscardStaged(GameObject& root);
  // Destruction at the end of the frame. A component or a whole object (with its subtree).
  void Destroy(Object* target);
  void Destroy(Ref<GameObject> go) { Destroy(go.get()); }
  void Destroy(Ref<Component> c) { Destroy(static_cast<Object*>(c.get())); }
  // Destroys at once, outside the frame (tests and teardown).
  void DestroyImmediate(GameObject& go);

  const std::vector<GameObject*>& roots() const { return roots_; }
  // Walks every root's subtree in hierarchy order (see GameObject::Walk). Roots made during
  // the walk are not visited.
  template <class F>
  void Walk(bool includeInactive, F&& visit) const {
    const std::size_t n = roots_.size();
    for (std::size_t i = 0; i < n && i < roots_.size(); ++i)
      if (!roots_[i]->Walk(includeInactive, visit)) return;
  }
  // The first component of type T on an active object, in hierarchy order. Searches are
  // remembered per type until the scene changes (see sceneVersion()), so asking every frame
  // costs a lookup instead of a walk over the scene.
  template <class T>
  Ref<T> FindObjectOfType() const {
    FoundCache& cache = CacheFor(firstFound_, TypeSlot<T>());
    if (cache.version != sceneVersion_) {
      T* found = nullptr;
      Walk(false, [&](const GameObject& go) {
        found = go.FindComponent<T>();
        return !found;
      });
      cache.found.assign(1, static_cast<void*>(found));
      cache.version = sceneVersion_;
    }
    return Ref<T>(static_cast<T*>(cache.found[0]));
  }
  template <class T>
  std::vector<Ref<T>> FindObjectsOfType() const {
    const std::vector<void*>& found = AllOfType<T>();
    std::vector<Ref<T>> out;
    out.reserve(found.size());
    for (void* t : found) out.emplace_back(static_cast<T*>(t));
    return out;
  }
  // The same into `out` (emptied first), whose storage is kept from call to call.
  template <class T>
  void FindObjectsOfType(std::vector<Ref<T>>& out) const {
    const std::vector<void*>& found = AllOfType<T>();
    out.clear();
    for (void* t : found) out.emplace_back(static_cast<T*>(t));
  }
  // What FindObjectsOfType returns, in the same order, without copying it into handles.
  // `visit(T&)` returns false to stop; it must not change the scene.
  template <class T, class F>
  void VisitObjectsOfType(F&& visit) const {
    for (void* t : AllOfType<T>())
      if (!visit(*static_cast<T*>(t))) return;
  }
  // Moves on whenever something a scene search could find changes: objects made, placed,
  // activated or freed, components added or removed. Searches and activeInHierarchy() are
  // remembered against it.
  std::uint64_t sceneVersion() const { return sceneVersion_; }
  // The first active object with this name in hierarchy order; `index` picks the k-th.
  Ref<GameObject> FindByName(std::string_view name, int index = 0) const;
  // The k for which FindByName(go.name(), k) is `go`; -1 when it is not active in the scene.
  int IndexByName(const GameObject& go) const;

  // --- the frame ---
  void Step(double realDelta);
  // Runs frames of `fixedDelta` until `seconds` of real time have passed.
  void Run(double seconds, double fixedDelta = 1.0 / 60.0);
  void AddStageHook(FrameStage stage, std::function<void()> hook);
  // Queues work for the next input step (taps, clicks).
  void QueueInput(std::function<void()> event);
  bool inFrame() const { return inFrame_; }

  // --- services ---
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Log& log() { return log_; }
  RandomSource& random() { return *random_; }
  void SetRandomSource(std::unique_ptr<RandomSource> source) { random_ = std::move(source); }
  void SeedRandom(std::uint64_t seed);
  StoredSettings& settings() { return settings_; }
  Platform& platform() { return platform_; }
  TweenSystem& tweens() { return *tweens_; }
  RoutineScheduler& routines() { return routines_; }
  ServiceRegistry& services() { return *services_; }

  // --- the error boundary ---
  // Runs `f`; a failure is logged at error level naming the handler and the game goes on.
  // Returns false when `f` failed.
  template <class F>
  bool Guard(const Object* who, const char* handler, F&& f) {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      ReportFailure(who, handler, e);
      return false;
    } catch (...) {
      ReportFailure(who, handler, UnknownException());
      return false;
    }
  }
  void ReportFailure(const Object* who, const char* handler, const std::exception& e);
  int failureCount() const { return failures_; }

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;
  GameObject& NewObject(std::string name, Transform* parent, bool inScene);
  // Delivers Awake/OnEnable/OnDisable to match each component's active state in the subtree.
  void RefreshActivation(GameObject& root);
  void RefreshComponent(Component& c, bool active);
  void RefreshBehaviourEnabled(Behaviour& b);
  void RunStarts();
  void RunUpdates();
  void FlushDestroyed();
  void TearDown(GameObject& go);
  void TearDownComponent(Component& c);
  void FreeObject(GameObject& go);
  void FreeTree(GameObject& go);  // FreeObject's work once the behaviours are off the list
  void DetachFromParent(GameObject& go);
  void RunHooks(FrameStage stage);
  void SceneChanged() { ++sceneVersion_; }

  // What a search for one type found, and the scene version it holds for.
  struct FoundCache {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<void*> found;
  };
  static std::size_t NextTypeSlot();
  template <class T>
  static std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
  }
  template <class T>
  const std::vector<void*>& AllOfType() const {
    FoundCache& cache = CacheFor(allFound_, TypeSlot<T>());
    if (cache.version != sceneVersion_) {
      cache.found.clear();
      Walk(false, [&](const GameObject& go) {
        for (auto& c : go.components())
          if (auto* t = ComponentCast<T>(c.get())) cache.found.push_back(static_cast<void*>(t));
        return true;
      });
      cache.version = sceneVersion_;
    }
    return cache.found;
  }
  static FoundCache& CacheFor(std::vector<FoundCache>& caches, std::size_t slot) {
    if (caches.size() <= slot) caches.resize(slot + 1);
    return caches[slot];
  }

  Clock clock_;
  Log log_;
  std::unique_ptr<RandomSource> random_;
  StoredSettings settings_;
  Platform platform_;
  RoutineScheduler routines_{*this};
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<ServiceRegistry> services_;

  std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  // Behaviours to update, in creation order; nulled when destroyed or found to have no Update.
  std::vector<Behaviour*> behaviours_;
  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<std::pair<Object*, std::shared_ptr<Liveness>>> pendingDestroy_;
  std::vector<std::function<void()>> input_;
  std::vector<std::pair<FrameStage, std::function<void()>>> hooks_;
  std::uint64_t sceneVersion_ = 0;
  mutable std::vector<FoundCache> firstFound_, allFound_;
  bool inFrame_ = false;
  bool tearingDown_ = false;
  int failures_ = 0;
};

// Game-code shorthands against the current world.
void Destroy(Object* target);
inline void Destroy(const Ref<GameObject>& go) { Destroy(static_cast<Object*>(go.get())); }
template <class T>
void Destroy(const Ref<T>& c) {
  Destroy(static_cast<Object*>(c.get()));
}
template <class T>
Ref<T> FindObjectOfType() {
  return World::Current().FindObjectOfType<T>();
}

}  // namespace engine
