#pragma once
// How each posed figure of a world is dressed, from the FigureLook components: its own look
// gives the outfit and hair (a suit and short hair without one; values it does not know are
// warned about once and drawn as the default) and may give colours; a look elsewhere whose
// `figure` names it (a level's) gives colours over those. A colour left unset has alpha 0.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderData.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace render {

struct Look {
  bool dress = false;
  bool longHair = false;
  engine::Color skin{0, 0, 0, 0}, hair{0, 0, 0, 0}, outfit{0, 0, 0, 0}, eyes{0, 0, 0, 0};
};

class FigureLooks {
 public:
  // `warn(key, text)` reports an unknown value (the caller says it once per key).
  explicit FigureLooks(std::function<void(const std::string&, const std::string&)> warn) : warn_(std::move(warn)) {}
  // Finds the looks that name another figure, once a frame.
  void Collect(const engine::World& world);
  Look Of(engine::GameObject& figure);

 private:
  const engine::FigureLook* OverrideFor(const std::string& name) const;
  std::function<void(const std::string&, const std::string&)> warn_;
  std::vector<engine::Ref<engine::FigureLook>> overrides_;
  const engine::World* world_ = nullptr;  // the world and scene version overrides_ was found at
  std::uint64_t version_ = 0;
};

}  // namespace render
