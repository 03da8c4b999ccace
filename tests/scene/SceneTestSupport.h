/*
 * Gives tests a world of their own in which time passes only when Frames is called, so an expected
 * value can be worked out from a number of frames. Objects are placed first, then stepped, then
 * compared with helpers whose failure text shows the values. Errors raised inside a step land in
 * the captured log, where a test can count them or print the first.
 */
#pragma once
// Shared pieces of the scene-service tests: a world stepped on the virtual clock with its log
// captured, helpers to place objects, and a behaviour that counts its taps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace scene_test {

inline constexpr double kFrame = 1.0 / 60.0;

// The tolerance holds for each axis on its own, not for the distance, and its limit is included. A
// NaN coordinate fails, since its comparison is false.
inline ::testing::AssertionResult Near(engine::Vec3 got, engine::Vec3 want, float tolerance = 1e-4f) {
  engine::Vec3 d = got - want;
  if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ", " << got.z << ") is not within " << tolerance << " of ("
         << want.x << ", " << want.y << ", " << want.z << ")";
}

inline ::testing::AssertionResult SameRotation(engine::Quat got, engine::Quat want, float degrees = 0.01f) {
  float angle = engine::Quat::Angle(got, want);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

inline std::string Show(engine::Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Counts OnTap calls; an optional hook runs inside.
class TapCounter : public engine::Behaviour {
 public:
  int taps = 0;
  std::function<void(TapCounter&)> onTap;
  void OnTap() override {
    ++taps;
    // The count goes up before the hook runs, so a hook that throws still leaves its tap counted.
    // The check is needed because calling an empty std::function throws.
    if (onTap) onTap(*this);
  }
};

class SceneWorld : public ::testing::Test {
 protected:
  engine::World world;
  // Declared after world because it is built from the world's log; members are destroyed in
  // reverse, so it also goes first.
  engine::LogCapture log{world.log()};

  void Frames(int n, double delta = kFrame) {
    for (int i = 0; i < n; ++i) world.Step(delta);
  }
  engine::GameObject& Object(const std::string& name, engine::Vec3 position = {},
                             engine::GameObject* parent = nullptr) {
    engine::GameObject& go = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    // The position is local: with a parent it is an offset from that parent, otherwise a world
    // position.
    go.transform().SetLocalPosition(position);
    return go;
  }
  int Errors() const { return log.Count(engine::LogLevel::Error); }
  std::string FirstError() const {
    for (auto& e : log.Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }
};

}  // namespace scene_test
