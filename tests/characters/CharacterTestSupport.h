#pragma once
// Shared pieces of the character tests: a world stepped on the virtual clock over the test
// content (tests/data/content), a random source that records every draw, and small helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace character_test {

inline constexpr double kFrame = 1.0 / 60.0;

inline engine::TypeRegistry& Types() {
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    return t;
  }();
  return types;
}

inline std::string TestContentDir() { return std::string(SILLAGE_TEST_DATA_DIR) + "/content"; }

// Every draw, with the frame it was made in. Integer draws come from a ScriptedRandom the test
// fills; a float draw returns the point `fraction` of the way through its range.
class RecordingRandom : public engine::RandomSource {
 public:
  struct Draw {
    bool integer;
    double min, max;
    std::int64_t frame;
  };
  RecordingRandom(engine::World& world, float fraction) : world_(world), fraction_(fraction) {}

  int Int(int min, int max) override {
    draws.push_back({true, static_cast<double>(min), static_cast<double>(max), world_.clock().frame()});
    return ints.Int(min, max);
  }
  float Float(float min, float max) override {
    draws.push_back({false, min, max, world_.clock().frame()});
    return min + (max - min) * fraction_;
  }
  std::vector<Draw> Of(bool integer) const {
    std::vector<Draw> out;
    for (const Draw& d : draws)
      if (d.integer == integer) out.push_back(d);
    return out;
  }

  engine::ScriptedRandom ints;
  std::vector<Draw> draws;

 private:
  engine::World& world_;
  float fraction_;
};

// A world with its log captured and the test content library.
class CharacterWorld : public ::testing::Test {
 public:
  engine::World world;

 protected:
  engine::LogCapture log{world.log()};
  engine::ContentLibrary library{TestContentDir(), Types()};

  void SetUp() override { engine::ContentLibrary::SetCurrent(&library); }
  void TearDown() override {
    if (engine::ContentLibrary::Current() == &library) engine::ContentLibrary::SetCurrent(nullptr);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Steps until the clock shows frame `frame`.
  void ToFrame(std::int64_t frame) {
    while (world.clock().frame() < frame) world.Step(kFrame);
  }
  std::int64_t frame() const { return world.clock().frame(); }
  RecordingRandom& RecordDraws(float fraction) {
    auto source = std::make_unique<RecordingRandom>(world, fraction);
    RecordingRandom& r = *source;
    world.SetRandomSource(std::move(source));
    return r;
  }
  engine::ScriptedRandom& Script() {
    auto source = std::make_unique<engine::ScriptedRandom>();
    engine::ScriptedRandom& r = *source;
    world.SetRandomSource(std::move(source));
    return r;
  }
  int Errors() const { return log.Count(engine::LogLevel::Error); }
  std::string FirstError() const {
    for (auto& e : log.Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }
};

// Yaw in degrees, 0..360, of a rotation about Y.
inline float Yaw(const engine::Quat& q) { return q.EulerAngles().y; }

}  // namespace character_test
