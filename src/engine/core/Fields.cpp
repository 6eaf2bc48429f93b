/*
 * Does the type-independent part of field reading and writing: it walks a JSON object against a
 * field list, resolves object references and keeps the table of component types. Component reads
 * find their type by name and then run the same walk that nested structs use. Errors travel up as
 * optional strings, where nothing means success, and the first one ends the read.
 */
#include "engine/core/Fields.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Engine {

std::string JsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

FieldError TypeError(const Json& v, const char* expected) {
  return std::string("expected ") + expected + ", got " + JsonTypeName(v);
}

// The length must be exactly n. `out` may be partly filled on failure, so callers pass a temporary
// array.
FieldError ReadFloats(const Json& j, float* out, int n, const char* expected) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) return TypeError(j, expected);
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) return TypeError(j, expected);
    out[i] = j[i].get<float>();
  }
  return std::nullopt;
}

// Visits only the keys present in the JSON, so fields not mentioned keep their values. Fields read
// before an error stay changed. While key "size" inside field "box" is read, ctx.field is
// "box.size"; the outer name is put back at the end for the caller's next key.
FieldError ReadFields(const std::vector<FieldInfo>& fields, void* owner, const Json& object,
                      FieldReadContext& ctx, const std::vector<std::string>& skip) {
  if (!object.is_object()) return ctx.Where() + ": " + *TypeError(object, "an object");
  const std::string outerField = ctx.field;
  for (auto& [key, value] : object.items()) {
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == key; });
    ctx.field = outerField.empty() ? key : outerField + "." + key;
    if (it == fields.end()) return ctx.Where() + ": unknown field";
    if (auto err = it->read(owner, value, ctx)) {
      // Nested reads already name their place; plain codecs give just the problem.
      return err->find(": object '") != std::string::npos ? *err : ctx.Where() + ": " + *err;
    }
  }
  ctx.field = outerField;
  return std::nullopt;
}

Json WriteFields(const std::vector<FieldInfo>& fields, const void* owner) {
  Json o = Json::object();
  for (auto& f : fields) o[f.name] = f.write(owner);
  return o;
}

// A leading slash is cut off and the rest searched from the scene, so "/Scene/Container" looks up
// "Scene/Container". Without a root object either form ends as a dangling reference.
FieldError ResolveObjectPath(const std::string& path, FieldReadContext& ctx, GameObject*& out) {
  if (path.starts_with("/")) {
    // Scene-absolute: "/Scene/Container" names a root object of the referrer's scene.
    Scene* scene = ctx.root ? ctx.root->scene() : nullptr;
    out = scene ? scene->Find(path.substr(1)) : nullptr;
  } else {
    out = ctx.root ? ctx.root->Find(path) : nullptr;
  }
  if (!out) return ctx.Where() + ": dangling reference '" + path + "'";
  return std::nullopt;
}

Json WriteObjectRef(const GameObject* o) { return Json{{"ref", o->Path()}}; }

namespace {
// A static inside a function is built on first use, so registrations running during static
// initialisation in other source files find it ready.
std::vector<ComponentType>& Types() {
  static std::vector<ComponentType> types;
  return types;
}
}  // namespace

void ComponentRegistry::Add(ComponentType type) {
  auto& t = Types();
  auto it = std::find_if(t.begin(), t.end(), [&](auto& e) { return e.name == type.name; });
  // A repeated name overwrites its entry in place instead of adding a second one.
  if (it != t.end()) {
    *it = std::move(type);
  } else {
    t.push_back(std::move(type));
  }
}

// The pointer leads into the vector, so adding another type later may invalidate it.
const ComponentType* ComponentRegistry::Find(const std::string& name) {
  for (auto& t : Types())
    if (t.name == name) return &t;
  return nullptr;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> n;
  for (auto& t : Types()) n.push_back(t.name);
  std::sort(n.begin(), n.end());
  return n;
}

FieldError ReadComponentFields(Component& c, const Json& object, FieldReadContext& ctx) {
  const ComponentType* type = ComponentRegistry::Find(c.TypeName());
  if (!type) return ctx.Where() + ": unknown component " + c.TypeName();
  // These two keys are no declared fields and would otherwise fail as unknown.
  return ReadFields(type->fields, &c, object, ctx, {"type", "enabled"});
}

Json WriteComponentFields(const Component& c) {
  const ComponentType* type = ComponentRegistry::Find(c.TypeName());
  if (!type) return Json::object();
  return WriteFields(type->fields, &c);
}

}  // namespace Engine
