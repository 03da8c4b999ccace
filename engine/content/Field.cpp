/*
 * Turns JSON into designer field values and back, and holds the registry of type names that
 * content may use. A type's VisitFields calls the visitor once per field; the visitor finds the
 * key, pushes it on the context's path and runs the codec for that type. Nested values do the same
 * with the same context, so a failure deep inside still gives its full JSON path. Record and
 * template references go through the content library, object references through the context's
 * resolver. Failures are thrown, and fields read before one keep their new values.
 */
#include "engine/content/Field.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

// The keys "components", "0" and "a/b" give "/components/0/a~1b"; with no keys the result is
// empty, which points at the whole document.
std::string FieldContext::Pointer() const {
  std::string out;
  for (auto& key : path_) {
    out += '/';
    for (char c : key) {
      if (c == '~') {
        out += "~0";
      } else if (c == '/') {
        out += "~1";
      } else {
        out += c;
      }
    }
  }
  return out;
}

void FieldVisitor::ReadField(const char* name, void* value, void (*read)(FieldContext&, const Json&, void*)) {
  auto it = in_->find(name);
  // A missing key leaves the value as it was, so the default set in code stands.
  if (it == in_->end()) return;
  // CheckAllUsed later treats every key not noted here as unknown.
  used_.insert(name);
  PathScope scope(ctx_, name);
  read(ctx_, *it, value);
}

void FieldVisitor::WriteField(const char* name, void* value, Json (*write)(FieldContext&, void*)) {
  PathScope scope(ctx_, name);
  (*out_)[name] = write(ctx_, value);
}

// Must run after VisitFields, since before that no key counts as used.
void FieldVisitor::CheckAllUsed(const std::string& owner, std::initializer_list<const char*> reserved) const {
  for (auto it = in_->begin(); it != in_->end(); ++it) {
    if (used_.count(it.key())) continue;
    bool isReserved = false;
    for (const char* r : reserved) isReserved = isReserved || it.key() == r;
    if (isReserved) continue;
    PathScope scope(ctx_, it.key());
    ctx_.Fail("unknown field '" + it.key() + "' of " + owner);
  }
}

namespace field_detail {

float Number(FieldContext& ctx, const Json& j) {
  if (!j.is_number()) ctx.Fail("expected a number");
  // Checked before the conversion, which would give infinity (1e39 does not fit a float).
  const double d = j.get<double>();
  // Written as a negated <= so that a NaN, for which every comparison is false, is refused too.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
    ctx.Fail("number out of range (" + j.dump() + ")");
  return static_cast<float>(d);
}

void Floats(FieldContext& ctx, const Json& j, float* out, std::size_t n, const char* what) {
  if (!j.is_array() || j.size() != n) ctx.Fail(std::string("expected ") + what);
  for (std::size_t i = 0; i < n; ++i) {
    PathScope scope(ctx, std::to_string(i));
    out[i] = Number(ctx, j[i]);
  }
}

std::shared_ptr<Record> ReadRecord(FieldContext& ctx, const Json& j, const std::type_info& type,
                                   std::shared_ptr<Record> (*make)(), bool (*isA)(const Record&)) {
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    if (!ctx.library()) ctx.Fail("no content library to load '" + j.get<std::string>() + "'");
    std::shared_ptr<Record> r;
    // The cases below are told apart by message text, so the library's wording and these strings
    // must change together. Once turned into a "dangling reference" here, an error no longer
    // matches in an outer field, so it keeps naming the file that holds the bad reference.
    try {
      r = ctx.library()->LoadRecord(j.get<std::string>());
    } catch (const ContentError& e) {
      // A missing file is this field's fault; a broken one is that file's.
      if (e.message() == "file not found" || e.message().rfind("bad content path", 0) == 0)
        ctx.Fail("dangling reference '" + j.get<std::string>() + "': " + e.message());
      throw;
    }
    // The file alone decides the type of the record, so whether it fits this field can only be
    // checked once it is loaded.
    if (!isA(*r)) {
      std::string actual = ctx.library()->types().NameOf(*r);
      ctx.Fail("'" + j.get<std::string>() + "' is a " + actual + " record, expected " + ShortTypeName(type));
    }
    return r;
  }
  if (j.is_object()) {
    std::shared_ptr<Record> r;
    if (auto t = j.find("type"); t != j.end()) {
      if (!t->is_string()) {
        PathScope scope(ctx, "type");
        ctx.Fail("expected a record type name");
      }
      const TypeRegistry& types = ctx.library() ? ctx.library()->types() : TypeRegistry::Global();
      auto* rt = types.FindRecord(t->get<std::string>());
      if (!rt) {
        PathScope scope(ctx, "type");
        ctx.Fail("unknown record type '" + t->get<std::string>() + "'");
      }
      r = rt->create();
      // Checked before the fields are read, so a wrong type is reported as that and not as an
      // unknown field.
      if (!isA(*r))
        ctx.Fail("a " + t->get<std::string>() + " record does not fit here; expected " + ShortTypeName(type));
    } else {
      // Without a "type" the field's own type is built; for an abstract one `make` returns null.
      r = make();
      if (!r) ctx.Fail("an inline record here needs a \"type\"");
    }
    if (auto n = j.find("name"); n != j.end()) {
      if (!n->is_string()) {
        PathScope scope(ctx, "name");
        ctx.Fail("expected a string");
      }
      r->name = n->get<std::string>();
    }
    // "type" and "name" were handled above and are no fields of the record, so they are reserved
    // to get past the unknown key check.
    ReadFields(ctx, j, *r, ShortTypeName(type), {"type", "name"});
    r->CheckContent(ctx);
    return r;
  }
  ctx.Fail("expected a record path or an inline record");
}

Json WriteRecord(FieldContext& ctx, const std::shared_ptr<Record>& r) {
  if (!r) return nullptr;
  // A record with a path is written as a reference only; its field values are not printed.
  if (!r->path.empty()) return r->path;
  Json out = WriteFields(ctx, *r);
  const TypeRegistry& types = ctx.library() ? ctx.library()->types() : TypeRegistry::Global();
  // Names the concrete type, so that a field declared with a base type can build the right record
  // when read back.
  out["type"] = types.NameOf(*r);
  if (!r->name.empty()) out["name"] = r->name;
  return out;
}

GameObject* ReadObjectPath(FieldContext& ctx, const Json& j) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) ctx.Fail("expected an object path or null");
  if (!ctx.objects()) ctx.Fail("object references are not allowed here");
  // Looked up at once, so the objects of the template or scene must exist before fields that refer
  // to them are read.
  GameObject* go = ctx.objects()->Find(j.get<std::string>());
  if (!go) ctx.Fail("dangling reference: no object at '" + j.get<std::string>() + "'");
  return go;
}

Json WriteObjectPath(FieldContext& ctx, const GameObject* go) {
  if (!go || !ctx.objects()) return nullptr;
  std::string path = ctx.objects()->PathOf(*go);
  // An object outside the template or scene has no path and is written like an empty reference.
  if (path.empty()) return nullptr;
  return path;
}

}  // namespace field_detail

void FieldCodec<Quat>::Read(FieldContext& ctx, const Json& j, Quat& v) {
  // An object with further keys beside "euler" falls through to Floats, which refuses it because
  // it is not an array.
  if (j.is_object() && j.contains("euler") && j.size() == 1) {
    PathScope scope(ctx, "euler");
    Vec3 e;
    FieldCodec<Vec3>::Read(ctx, j["euler"], e);
    v = Quat::Euler(e);
    return;
  }
  float f[4];
  field_detail::Floats(ctx, j, f, 4, "[x, y, z, w] or {\"euler\": [x, y, z]}");
  Quat q{f[0], f[1], f[2], f[3]};
  // The dot product is the squared length, so this refuses lengths below about 0.0001, which have
  // no usable direction to normalise.
  if (Quat::Dot(q, q) < 1e-8f) ctx.Fail("a rotation cannot be all zeros");
  v = q.Normalized();
}

void FieldCodec<Color>::Read(FieldContext& ctx, const Json& j, Color& v) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // strtol below stops quietly at a character that is no hex digit, so each one is checked
    // first. The cast is needed because isxdigit is undefined for negative char values.
    for (std::size_t i = 1; ok && i < s.size(); ++i)
      ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    auto byte = [&](std::size_t at) {
      return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // "#ff8000" gives 255/255 = 1, 128/255 = about 0.5 and 0, with alpha 1 because there are only
    // seven characters.
    v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    ctx.Fail("expected a colour [r, g, b, a] or \"#rrggbb\"");
  // The last 1 is the alpha of a colour given with three channels.
  float f[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    PathScope scope(ctx, std::to_string(i));
    f[i] = field_detail::Number(ctx, j[i]);
    if (f[i] < 0 || f[i] > 1) ctx.Fail("colour channels go from 0 to 1");
  }
  v = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<Shared<Template>>::Read(FieldContext& ctx, const Json& j, Shared<Template>& v) {
  if (j.is_null()) {
    // An explicit null clears the reference, whereas a missing key would leave it alone.
    v = {};
    return;
  }
  if (!j.is_string()) ctx.Fail("expected a template path or null");
  if (!ctx.library()) ctx.Fail("no content library to load '" + j.get<std::string>() + "'");
  try {
    v = ctx.library()->LoadTemplate(j.get<std::string>());
  } catch (const ContentError& e) {
    if (e.message() == "file not found" || e.message().rfind("bad content path", 0) == 0)
      ctx.Fail("dangling reference '" + j.get<std::string>() + "': " + e.message());
    throw;
  }
}

Json FieldCodec<Shared<Template>>::Write(FieldContext&, const Shared<Template>& v) {
  if (!v) return nullptr;
  return v->path;
}

// ------------------------------------------------------------------ registry

TypeRegistry& TypeRegistry::Global() {
  // Built on the first call, so it can be used even while other static objects are being
  // initialised.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::AddComponent(std::string name, std::type_index type, std::unique_ptr<Component> (*create)()) {
  // The name is copied here and moved from only in the last statement. Adding a name again
  // replaces its entry.
  components_[name] = ComponentType{name, create};
  componentNames_[type] = std::move(name);
}

void TypeRegistry::AddRecord(std::string name, std::type_index type, std::shared_ptr<Record> (*create)()) {
  records_[name] = RecordType{name, create};
  recordNames_[type] = std::move(name);
}

const TypeRegistry::ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
  auto it = components_.find(name);
  return it == components_.end() ? nullptr : &it->second;
}

const TypeRegistry::RecordType* TypeRegistry::FindRecord(std::string_view name) const {
  auto it = records_.find(name);
  return it == records_.end() ? nullptr : &it->second;
}

std::string TypeRegistry::NameOf(const Component& c) const {
  auto it = componentNames_.find(typeid(c));
  return it == componentNames_.end() ? ShortTypeName(typeid(c)) : it->second;
}

std::string TypeRegistry::NameOf(const Record& r) const {
  // typeid looks at the object itself, so a record held as its base is still found under its
  // concrete type. An unregistered type gets its short name, which FindRecord need not know.
  auto it = recordNames_.find(typeid(r));
  return it == recordNames_.end() ? ShortTypeName(typeid(r)) : it->second;
}

std::string TypeRegistry::ComponentNames() const {
  std::string out;
  for (auto& [name, t] : components_) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace engine
