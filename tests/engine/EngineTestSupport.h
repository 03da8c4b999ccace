#pragma once
// Shared pieces of the engine's unit tests: a world stepped on the virtual clock with its log
// captured, and a probe behaviour that writes each lifecycle call into a journal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine_test {

inline constexpr double kFrame = 1.0 / 60.0;

// Lifecycle calls in the order they happened, as "tag:Handler".
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& tag, const char* what) { lines.push_back(tag + ":" + what); }
  // Everything written since the last Take.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

// A behaviour that records its lifecycle; optional hooks run inside the handlers.
class Probe : public engine::Behaviour {
 public:
  Probe(Journal& journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  int updates = 0;
  std::function<void(Probe&)> onAwake, onStart, onUpdate;

 protected:
  void Awake() override { Note("Awake", onAwake); }
  void OnEnable() override { journal_.Add(tag_, "OnEnable"); }
  void Start() override { Note("Start", onStart); }
  void Update() override {
    ++updates;
    Note("Update", onUpdate);
  }
  void OnDisable() override { journal_.Add(tag_, "OnDisable"); }
  void OnDestroy() override { journal_.Add(tag_, "OnDestroy"); }

 private:
  void Note(const char* what, const std::function<void(Probe&)>& hook) {
    journal_.Add(tag_, what);
    if (hook) hook(*this);
  }
  Journal& journal_;
  std::string tag_;
};

// A probe subtype, for lookups that must follow inheritance.
class SpecialProbe : public Probe {
 public:
  using Probe::Probe;
};

// Base of the test fixtures; each test file derives its own, so suite names stay distinct.
class EngineWorld : public ::testing::Test {
 protected:
  Journal journal;  // outlives the world: its teardown still writes OnDisable/OnDestroy
  engine::World world;
  engine::LogCapture log{world.log()};

  void Frames(int n, double delta = kFrame) {
    for (int i = 0; i < n; ++i) world.Step(delta);
  }
  // Steps until the clock shows frame `frame`.
  void ToFrame(std::int64_t frame, double delta = kFrame) {
    while (world.clock().frame() < frame) world.Step(delta);
  }
  engine::GameObject& Object(const std::string& name, engine::GameObject* parent = nullptr) {
    return world.CreateObject(name, parent ? &parent->transform() : nullptr);
  }
  Probe& AddProbe(engine::GameObject& go, const std::string& tag) {
    return go.AddComponent<Probe>(journal, tag);
  }
  int Errors() const { return log.Count(engine::LogLevel::Error); }
};

}  // namespace engine_test
