/*
 * Gives the interface-helper tests a fixture that loads a scene into a fresh world, steps it by
 * fixed frames and finds objects and components by name. The lookups throw when something is
 * missing, which ends the test with a message instead of handing back a null reference.
 */
#pragma once
// Shared pieces of the interface-helper tests: a world on the virtual clock with its log
// captured, a content library over tests/data/interface_helpers, lookups by object name, and
// comparisons of layout values.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "GameTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"

namespace interface_helpers_test {

inline constexpr double kFrame = 1.0 / 60.0;

inline engine::TypeRegistry& Types() {
  // Built on first use and shared by all tests in the process, so the game types are registered
  // once.
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    return t;
  }();
  return types;
}

inline std::string HelpersDataDir() { return std::string(SILLAGE_TEST_DATA_DIR) + "/interface_helpers"; }

inline ::testing::AssertionResult Near(engine::Vec2 got, engine::Vec2 want, float tolerance = 1e-3f) {
  // Compares each axis on its own, not the distance, and the tolerance itself still passes. A NaN
  // fails, since comparisons with it are false.
  if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not within " << tolerance
                                       << " of (" << want.x << ", " << want.y << ")";
}

class HelperWorld : public ::testing::Test {
 protected:
  HelperWorld() : library(HelpersDataDir(), Types()) {}

  void Load(const std::string& scene = "scenes/Helpers") { library.LoadScene(world, scene); }
  void Frames(int n, double delta = kFrame) {
    for (int i = 0; i < n; ++i) world.Step(delta);
  }
  engine::GameObject& Object(const std::string& name) {
    engine::Ref<engine::GameObject> go = world.FindByName(name);
    if (!go) throw std::runtime_error("no active object named " + name);
    return *go;
  }
  template <class T>
  T& Get(const std::string& name) {
    engine::Ref<T> c = Object(name).GetComponent<T>();
    if (!c) throw std::runtime_error(name + " has no such component");
    return *c;
  }
  std::string FirstError() const {
    for (auto& e : log.Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }

  engine::World world;
  // Must be declared after world, because it is built from the world's log; it is also destroyed
  // before it.
  engine::LogCapture log{world.log()};
  engine::ContentLibrary library;
};

}  // namespace interface_helpers_test
