#pragma once
// Base of everything the scene owns, and the liveness token that weak handles watch.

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
  virtual ~Object() { life_->alive = false; }

  const std::shared_ptr<Liveness>& life() const { return life_; }
  bool IsAlive() const { return life_->alive; }

  // Name and type, e.g. "Manager (LevelManager)".
  virtual std::string DisplayText() const = 0;

 private:
  friend class World;
  void MarkDead() { life_->alive = false; }
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

}  // namespace engine
