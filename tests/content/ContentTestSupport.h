#pragma once
// Shared pieces of the content pipeline tests: small record and component types registered in a
// private registry, and a fixture that writes content files into a fresh temporary folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Field.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace content_test {

enum class Shade : std::int32_t { Red = 0, Green = 1, Blue = 2 };
constexpr std::string_view EnumTypeName(Shade) { return "Shade"; }
constexpr auto EnumEntries(Shade) {
  return std::array{std::pair{Shade::Red, std::string_view("Red")},
                    std::pair{Shade::Green, std::string_view("Green")},
                    std::pair{Shade::Blue, std::string_view("Blue")}};
}

// A plain tuple embedded in a record.
struct Step {
  int Count = 0;
  float Seconds = 0;
  void VisitFields(engine::FieldVisitor& v) {
    v("Count", Count);
    v("Seconds", Seconds);
  }
};

// A record with one field of every kind content can hold.
class Sample : public engine::Record {
 public:
  bool Flag = false;
  int Count = 0;
  float Speed = 0;
  std::string Label;
  engine::Vec3 Offset{};
  engine::Quat Turn{};
  engine::Color Tint = engine::Color::White();
  Shade Hue = Shade::Red;
  engine::List<int> Numbers;
  engine::List<Shade> Hues;
  engine::List<Step> Steps;
  engine::Shared<Sample> Next;
  engine::List<engine::Shared<Sample>> Others;
  engine::Shared<engine::Template> Prefab;

  void VisitFields(engine::FieldVisitor& v) override {
    v("Flag", Flag);
    v("Count", Count);
    v("Speed", Speed);
    v("Label", Label);
    v("Offset", Offset);
    v("Turn", Turn);
    v("Tint", Tint);
    v("Hue", Hue);
    v("Numbers", Numbers);
    v("Hues", Hues);
    v("Steps", Steps);
    v("Next", Next);
    v("Others", Others);
    v("Prefab", Prefab);
  }
};

// A record of another type, for references of the wrong type.
class Other : public engine::Record {
 public:
  int Value = 0;
  void VisitFields(engine::FieldVisitor& v) override { v("Value", Value); }
};

// What every Probe saw in its creation step, in the order the steps ran.
struct AwakeNote {
  std::string object;
  int number = 0;
  int peerNumber = -1;     // the Peer's Number, -1 without a Peer
  std::string targetName;  // the Target's name, empty without a Target
  bool targetInScene = false;
  int probesBelow = 0;  // Probes found under this object at that moment
};
inline std::vector<AwakeNote>& AwakeNotes() {
  static std::vector<AwakeNote> notes;
  return notes;
}

// A component with references to objects, components, records and templates.
class Probe : public engine::Behaviour {
 public:
  int Number = 0;
  Shade Hue = Shade::Red;
  engine::Ref<engine::GameObject> Target;
  engine::Ref<Probe> Peer;
  engine::List<engine::Ref<engine::GameObject>> Targets;
  engine::Shared<Sample> Data;
  engine::Shared<engine::Template> Spawn;

  void VisitFields(engine::FieldVisitor& v) override {
    v("Number", Number);
    v("Hue", Hue);
    v("Target", Target);
    v("Peer", Peer);
    v("Targets", Targets);
    v("Data", Data);
    v("Spawn", Spawn);
  }

 protected:
  void Awake() override {
    AwakeNote note;
    note.object = name();
    note.number = Number;
    note.peerNumber = Peer ? Peer->Number : -1;
    if (Target) {
      note.targetName = Target->name();
      note.targetInScene = Target->inScene();
    }
    note.probesBelow = static_cast<int>(GetComponentsInChildren<Probe>(true).size());
    AwakeNotes().push_back(note);
  }
};

inline void RegisterTestTypes(engine::TypeRegistry& types) {
  types.RegisterRecord<Sample>("Sample");
  types.RegisterRecord<Other>("Other");
  types.RegisterComponent<Probe>("Probe");
}

// A world, a private registry of the test types and a library over a fresh temporary folder.
class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "sillage-content-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    RegisterTestTypes(types);
    library = std::make_unique<engine::ContentLibrary>(root, types);
    AwakeNotes().clear();
  }
  void TearDown() override {
    library.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Writes a content file; `path` is a content path without ".json".
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::path file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string FileOf(const std::string& path) const { return (root / (path + ".json")).string(); }

  engine::World world;
  engine::LogCapture log{world.log()};
  engine::TypeRegistry types;
  std::filesystem::path root;
  std::unique_ptr<engine::ContentLibrary> library;
};

}  // namespace content_test
