/*
 * Works out a figure's look by laying FigureLook colours over unset defaults, first from the
 * figure's own component, then from one that targets it by name. Of searches the list that Collect
 * cached, so Collect has to run first.
 */
#include "render/FigureLooks.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace render {

using engine::Color;

void FigureLooks::Collect(const engine::World& world) {
  // The looks found stay the same until the scene changes; which of them name a figure is
  // asked as they are used.
  if (world_ == &world && world.sceneVersion() == version_) return;
  overrides_ = world.FindObjectsOfType<engine::FigureLook>();
  version_ = world.sceneVersion();
  world_ = &world;
}

const engine::FigureLook* FigureLooks::OverrideFor(const std::string& name) const {
  // The first match wins, and the empty check keeps a look without a target from matching an
  // unnamed object.
  for (const auto& l : overrides_)
    if (l && !l->figure.empty() && l->figure == name) return l.get();
  return nullptr;
}

Look FigureLooks::Of(engine::GameObject& go) {
  Look look;
  auto given = go.GetComponent<engine::FigureLook>();
  const engine::FigureLook* override = OverrideFor(go.name());
  if (given) {
    look.dress = given->outfit == "dress";
    if (!look.dress && given->outfit != "suit")
      warn_("outfit:" + go.name(),
            "The FigureLook on " + go.name() + " has an unknown outfit \"" + given->outfit + "\"; it wears a suit");
    look.longHair = given->hair == "long";
    if (!look.longHair && given->hair != "short")
      warn_("hair:" + go.name(),
            "The FigureLook on " + go.name() + " has an unknown hair \"" + given->hair + "\"; it is short");
  }
  // A NaN or infinity in one channel spoils the sum, so a single test rejects the colour. Alpha
  // 0.3 still comes out as 1.
  auto take = [](Color& into, Color c) {
    if (c.a > 0 && std::isfinite(c.r + c.g + c.b)) into = {c.r, c.g, c.b, 1};
  };
  // Order matters: the override comes last and replaces only the colours it sets.
  for (const engine::FigureLook* l : {static_cast<const engine::FigureLook*>(given.get()), override}) {
    if (!l) continue;
    take(look.skin, l->skin);
    take(look.hair, l->hairColor);
    take(look.outfit, l->outfitColor);
    take(look.eyes, l->eyeColor);
  }
  return look;
}

}  // namespace render
