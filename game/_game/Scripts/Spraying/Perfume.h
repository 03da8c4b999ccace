#pragma once
// The perfume bottle in the scene.
// STAND-IN: caps, spraying and arming come with the spraying mini-games.

#include "engine/core/Component.h"

namespace game {

class Perfume : public engine::Behaviour {};

}  // namespace game
