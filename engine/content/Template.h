#pragma once
// Scene templates: JSON trees of objects with components, instantiated into the scene.
//
//   { "name": "Level", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0, 1] or "euler": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "GameStatesManager", "BaseWaypoint": "FlavorPick" } ],
//     "children": [ ... ] }
// A node may instead be an instance of another template:
//   { "template": "prefabs/FlavorBottle", "name": "Bottle1", "position": [...] }
// taking only name, active and transform overrides. The main scene is { "objects": [ nodes ] }.

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class ContentLibrary;

class Template {
 public:
  std::string path;  // content path, e.g. "prefabs/levels/Level0"
  std::string file;  // the file, for messages
  nlohmann::json root;
  ContentLibrary* library = nullptr;
  const std::string& name() const { return path; }
};

}  // namespace engine
