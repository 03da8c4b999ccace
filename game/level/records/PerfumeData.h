#pragma once
// The perfume being made in the current level; travels from mini-game to mini-game.

#include "engine/core/List.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "level/enums/FlavorType.h"

namespace game {

class Perfume;

struct PerfumeData {
  engine::Ref<game::Perfume> Perfume;
  engine::List<FlavorType> FlavorTypes;
  engine::List<engine::Color> Colors;
  bool IsFail = false;
};

}  // namespace game
