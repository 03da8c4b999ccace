#pragma once
// Build settings of the project, for the build tooling.

#include <string>

#include "engine/content/Field.h"
#include "engine/content/Record.h"

namespace game {

class QuorProjectConfig : public engine::Record {
 public:
  // Name under which the record is found among the project's resources, and its file there.
  static constexpr const char* ResourcesPath = "CommonActionsConfig";
  static constexpr const char* ConfigPath = "records/config/CommonActionsConfig";

  std::string CompanyName = "quorlabs";
  std::string ProjectName;
  std::string AndroidBuildTargetName = "android";
  std::string IosBuildTargetName = "ios";
  std::string ProjectVersion = "0.0.1";
  int IosBuildNumberOffset = 0;
  int AndroidBuildNumberOffset = 0;

  void VisitFields(engine::FieldVisitor& v) override {
    v("CompanyName", CompanyName);
    v("ProjectName", ProjectName);
    v("AndroidBuildTargetName", AndroidBuildTargetName);
    v("IosBuildTargetName", IosBuildTargetName);
    v("ProjectVersion", ProjectVersion);
    v("IosBuildNumberOffset", IosBuildNumberOffset);
    v("AndroidBuildNumberOffset", AndroidBuildNumberOffset);
  }
};

}  // namespace game
