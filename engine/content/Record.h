#pragma once
// Content records: designer-made, shared, read-only data (levels, bottles, poses ...).
// A record's name is its file name without ".json", unless the record says "name"; a record
// written inline in another has the name it is given there.

#include <string>

namespace engine {

class FieldVisitor;
class FieldContext;

class Record {
 public:
  virtual ~Record() = default;
  // The record name (lookups of camera views and bottle poses compare it with enumerator names).
  std::string name;
  // Where it was loaded from, relative to the content root without ".json"; empty when inline.
  std::string path;
  virtual void VisitFields(FieldVisitor&) {}
  // Called when the record has been read, file or inline: refuses (ctx.Fail, naming the field)
  // content that reads well but that the game cannot play, such as an empty list it draws from.
  virtual void CheckContent(FieldContext&) const {}
};

}  // namespace engine
