#pragma once
// The camera-controller interface: the current view's name and conversions between world and
// screen points. Nothing in the game implements it yet; the camera manager moves the camera.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class QuorCameraController : public engine::Behaviour {
 public:
  ~QuorCameraController() override;
  virtual std::string GetCurrentWayPoint() = 0;
  virtual engine::Vec3 GetScreenPoint(engine::Vec3 position) = 0;
  virtual engine::Vec3 GetWorldPoint(engine::Vec3 position) = 0;
};

}  // namespace game
