#pragma once
// The designer fields of components, records and plain tuples.
//
// A type lists its fields once, in a VisitFields function:
//   void VisitFields(engine::FieldVisitor& v) override {
//     Base::VisitFields(v);
//     v("LevelListSo", LevelListSo);
//     v("BaseWaypoint", BaseWaypoint);
//   }
// The same description reads a JSON object of fields (content loading and template
// instantiation) and writes one back (printing a template). In JSON:
//   numbers and strings as such; vectors as [x, y, z]; rotations as [x, y, z, w] or
//   {"euler": [x, y, z]}; colours as [r, g, b, a] or "#rrggbb" / "#rrggbbaa";
//   enumerations by enumerator name; lists as arrays;
//   objects and components of the same template by path ("." is the root, "Canvas/Button"
//   a descendant, "Bottle[1]" the second child named Bottle; in the main scene the first name
//   is a root object), null for none;
//   records and templates by content path ("records/levels/Level0"), records also inline;
//   plain tuples (types with VisitFields that are not records) as nested objects.

#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/content/Enum.h"
#include "engine/content/Record.h"
#include "engine/core/GameObject.h"
#include "engine/core/List.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"

namespace engine {

using Json = nlohmann::json;

class ContentLibrary;
class Template;

// Finds objects of the template or scene being built, by path.
class ObjectResolver {
 public:
  virtual ~ObjectResolver() = default;
  virtual GameObject* Find(std::string_view path) const = 0;
  // The path under which `go` is found; empty when it is outside.
  virtual std::string PathOf(const GameObject& go) const = 0;
};

// Where reading or writing stands: the file, the JSON path, and what references resolve to.
class FieldContext {
 public:
  FieldContext(std::string file, ContentLibrary* library, const ObjectResolver* objects)
      : file_(std::move(file)), library_(library), objects_(objects) {}

  [[noreturn]] void Fail(const std::string& message) const { throw ContentError(file_, Pointer(), message); }
  // The JSON pointer of where reading stands ("/components/0/Type"), keys escaped as JSON
  // pointers require ("~" as "~0", "/" as "~1").
  std::string Pointer() const;
  void Push(std::string key) { path_.push_back(std::move(key)); }
  void Pop() { path_.pop_back(); }
  // The keys that lead to where reading stands, unescaped.
  const std::vector<std::string>& Keys() const { return path_; }
  void SetKeys(std::vector<std::string> keys) { path_ = std::move(keys); }
  const std::string& file() const { return file_; }
  ContentLibrary* library() const { return library_; }
  const ObjectResolver* objects() const { return objects_; }
  void SetObjects(const ObjectResolver* r) { objects_ = r; }

 private:
  std::string file_;
  ContentLibrary* library_;
  const ObjectResolver* objects_;
  std::vector<std::string> path_;
};

// Keeps the JSON path right while a nested value is read or written.
struct PathScope {
  PathScope(FieldContext& c, std::string key) : ctx(c) { ctx.Push(std::move(key)); }
  ~PathScope() { ctx.Pop(); }
  FieldContext& ctx;
};

template <class T>
struct FieldCodec;  // Read(ctx, json, value) and Write(ctx, value) -> json

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
  t.VisitFields(v);
};

class FieldVisitor {
 public:
  enum class Mode { Read, Write };
  // Reads the fields present in `in` (an object); unknown keys are reported by CheckAllUsed.
  FieldVisitor(FieldContext& ctx, const Json& in) : mode_(Mode::Read), ctx_(ctx), in_(&in) {}
  FieldVisitor(FieldContext& ctx, Json& out) : mode_(Mode::Write), ctx_(ctx), out_(&out) {}

  // Only the part that depends on the field's type is made for each type, and reached through
  // a pointer; the rest is compiled once (in the browser all code run at start-up is compiled
  // then, and there are dozens of field types).
  template <class T>
  void operator()(const char* name, T& value) {
    if (mode_ == Mode::Read)
      ReadField(name, &value, [](FieldContext& ctx, const Json& in, void* v) {
        FieldCodec<T>::Read(ctx, in, *static_cast<T*>(v));
      });
    else
      WriteField(name, &value, [](FieldContext& ctx, void* v) { return FieldCodec<T>::Write(ctx, *static_cast<T*>(v)); });
  }

  Mode mode() const { return mode_; }
  // Fails on the first key of `in` that no field took, other than `reserved` ones.
  void CheckAllUsed(const std::string& owner, std::initializer_list<const char*> reserved = {}) const;

 private:
  void ReadField(const char* name, void* value, void (*read)(FieldContext&, const Json&, void*));
  void WriteField(const char* name, void* value, Json (*write)(FieldContext&, void*));

  Mode mode_;
  FieldContext& ctx_;
  const Json* in_ = nullptr;
  Json* out_ = nullptr;
  std::set<std::string> used_;
};

// Reads all fields of `target` from `in`, failing on unknown keys.
template <HasFields T>
void ReadFields(FieldContext& ctx, const Json& in, T& target, const std::string& owner,
                std::initializer_list<const char*> reserved = {}) {
  if (!in.is_object()) ctx.Fail("expected an object of fields for " + owner);
  FieldVisitor v(ctx, in);
  target.VisitFields(v);
  v.CheckAllUsed(owner, reserved);
}

template <HasFields T>
Json WriteFields(FieldContext& ctx, T& target) {
  Json out = Json::object();
  FieldVisitor v(ctx, out);
  target.VisitFields(v);
  return out;
}

// ------------------------------------------------------------------ codecs

namespace field_detail {
float Number(FieldContext& ctx, const Json& j);
void Floats(FieldContext& ctx, const Json& j, float* out, std::size_t n, const char* what);
// Record references: `make` builds an empty record of the field's type for inline records. The
// type's name is worked out only for a message (from `type`: demangling is slow).
std::shared_ptr<Record> ReadRecord(FieldContext& ctx, const Json& j, const std::type_info& type,
                                   std::shared_ptr<Record> (*make)(), bool (*isA)(const Record&));
Json WriteRecord(FieldContext& ctx, const std::shared_ptr<Record>& r);
std::shared_ptr<Template> ReadTemplate(FieldContext& ctx, const Json& j);
GameObject* ReadObjectPath(FieldContext& ctx, const Json& j);
Json WriteObjectPath(FieldContext& ctx, const GameObject* go);
}  // namespace field_detail

template <>
struct FieldCodec<bool> {
  static void Read(FieldContext& ctx, const Json& j, bool& v) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    v = j.get<bool>();
  }
  static Json Write(FieldContext&, const bool& v) { return v; }
};

template <>
struct FieldCodec<int> {
  static void Read(FieldContext& ctx, const Json& j, int& v) {
    if (!j.is_number_integer()) ctx.Fail("expected a whole number");
    // Checked before the conversion, which would wrap silently.
    bool fits = j.is_number_unsigned()
                    ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                    : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          j.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) ctx.Fail("whole number out of range (" + j.dump() + ")");
    v = j.get<int>();
  }
  static Json Write(FieldContext&, const int& v) { return v; }
};

template <>
struct FieldCodec<float> {
  static void Read(FieldContext& ctx, const Json& j, float& v) { v = field_detail::Number(ctx, j); }
  static Json Write(FieldContext&, const float& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static void Read(FieldContext& ctx, const Json& j, std::string& v) {
    if (!j.is_string()) ctx.Fail("expected a string");
    v = j.get<std::string>();
  }
  static Json Write(FieldContext&, const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec2> {
  static void Read(FieldContext& ctx, const Json& j, Vec2& v) {
    field_detail::Floats(ctx, j, &v.x, 2, "[x, y]");
  }
  static Json Write(FieldContext&, const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
  static void Read(FieldContext& ctx, const Json& j, Vec3& v) {
    float f[3];
    field_detail::Floats(ctx, j, f, 3, "[x, y, z]");
    v = {f[0], f[1], f[2]};
  }
  static Json Write(FieldContext&, const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Quat> {
  static void Read(FieldContext& ctx, const Json& j, Quat& v);
  static Json Write(FieldContext&, const Quat& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldCodec<Color> {
  static void Read(FieldContext& ctx, const Json& j, Color& v);
  static Json Write(FieldContext&, const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <NamedEnum E>
struct FieldCodec<E> {
  static void Read(FieldContext& ctx, const Json& j, E& v) {
    if (!j.is_string()) ctx.Fail(std::string("expected a ") + std::string(EnumTypeName(E{})) + " name");
    auto e = EnumFromName<E>(j.get<std::string>());
    if (!e)
      ctx.Fail("unknown " + std::string(EnumTypeName(E{})) + " '" + j.get<std::string>() +
               "' (expected one of " + EnumNameList<E>() + ")");
    v = *e;
  }
  static Json Write(FieldContext&, const E& v) { return EnumName(v); }
};

template <class T>
struct FieldCodec<List<T>> {
  static void Read(FieldContext& ctx, const Json& j, List<T>& v) {
    if (!j.is_array()) ctx.Fail("expected a list");
    v.Clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
      PathScope scope(ctx, std::to_string(i));
      T item{};
      FieldCodec<T>::Read(ctx, j[i], item);
      v.Add(std::move(item));
    }
  }
  static Json Write(FieldContext& ctx, const List<T>& v) {
    Json out = Json::array();
    for (int i = 0; i < v.Count(); ++i) {
      PathScope scope(ctx, std::to_string(i));
      out.push_back(FieldCodec<T>::Write(ctx, const_cast<T&>(v[i])));
    }
    return out;
  }
};

template <class T>
requires std::is_base_of_v<GameObject, T> || std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static void Read(FieldContext& ctx, const Json& j, Ref<T>& v) {
    GameObject* go = field_detail::ReadObjectPath(ctx, j);
    if (!go) {
      v = {};
      return;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      v = Ref<GameObject>(go);
    } else {
      v = go->GetComponent<T>();
      if (!v) ctx.Fail("object '" + j.get<std::string>() + "' has no " + ShortTypeName(typeid(T)));
    }
  }
  static Json Write(FieldContext& ctx, const Ref<T>& v) {
    if (!v) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return field_detail::WriteObjectPath(ctx, v.get());
    } else {
      return field_detail::WriteObjectPath(ctx, &v->gameObject());
    }
  }
};

template <class T>
requires std::is_base_of_v<Record, T>
struct FieldCodec<Shared<T>> {
  static void Read(FieldContext& ctx, const Json& j, Shared<T>& v) {
    auto make = []() -> std::shared_ptr<Record> {
      if constexpr (std::is_abstract_v<T>) {
        return nullptr;
      } else {
        return std::make_shared<T>();
      }
    };
    auto isA = [](const Record& r) { return dynamic_cast<const T*>(&r) != nullptr; };
    auto r = field_detail::ReadRecord(ctx, j, typeid(T), make, isA);
    v = Shared<T>(std::dynamic_pointer_cast<T>(r));
  }
  static Json Write(FieldContext& ctx, const Shared<T>& v) {
    return field_detail::WriteRecord(ctx, std::static_pointer_cast<Record>(v.ptr()));
  }
};

template <>
struct FieldCodec<Shared<Template>> {
  static void Read(FieldContext& ctx, const Json& j, Shared<Template>& v);
  static Json Write(FieldContext& ctx, const Shared<Template>& v);
};

// Plain tuples embedded in records and components.
template <class T>
requires HasFields<T> &&
    (!std::is_base_of_v<Record, T>)&&(!std::is_base_of_v<Component, T>)struct FieldCodec<T> {
  static void Read(FieldContext& ctx, const Json& j, T& v) {
    ReadFields(ctx, j, v, ShortTypeName(typeid(T)));
  }
  static Json Write(FieldContext& ctx, const T& v) { return WriteFields(ctx, const_cast<T&>(v)); }
};

}  // namespace engine
