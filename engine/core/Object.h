#pragma once
// Base of everything the scene owns, and the liveness token that weak handles watch.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class World;

// Shared between an object and every handle to it; outlives the object.
struct Liveness {
  bool alive = true;
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { MarkDead(); }

  const std::shared_ptr<Liveness>& life() const { return life_; }
  bool IsAlive() const { return life_->alive; }
  // How many objects (of any world) have died so far. While it stands still, every handle that
  // was live is still live: the tween step uses it to skip its per-target checks.
  static std::uint64_t DeathCount() { return deaths_; }

  // Name and type, e.g. "Manager (LevelManager)".
  virtual std::string DisplayText() const = 0;

 private:
  friend class World;
  void MarkDead() {
    if (!life_->alive) return;
    life_->alive = false;
    ++deaths_;
  }
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
  inline static std::uint64_t deaths_ = 0;
};

}  // namespace engine
