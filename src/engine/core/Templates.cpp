/*
 * Turns JSON object descriptions into live object trees. Load finds a parsed description,
 * in-memory definitions before files, and BuildTree wraps the recursive BuildObject in a world
 * batch. BuildObject and BuildInstance call each other, so templates can sit inside templates,
 * while a BuildState carries the file name for messages, the nesting depth and the reference
 * lookups still to run. Those lookups run after the whole tree exists, or go back to the caller.
 * Failures travel up as a null pointer plus an error text, and BuildTree alone cleans up the
 * partial tree.
 */
#include "engine/core/Templates.h"

#include <map>
#include <set>

#include "engine/core/AssetText.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

// Keyed by the result of PathOf. A std::map keeps its nodes in place on insertion, so a
// description being built stays valid while the templates nested in it are loaded and added here.
std::map<std::string, Json>& Cache() {
  static std::map<std::string, Json> cache;
  return cache;
}

// Templates made while the game runs (from files the player brought), by path; never cleared
// with the file cache, since there is no file to read them back from.
std::map<std::string, Json>& Defined() {
  static std::map<std::string, Json> defined;
  return defined;
}

// BuildObject rejects a key that is not listed here, which catches misspellings. A new
// object-level key has to be added here as well as read below.
const std::set<std::string> kObjectKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                           "scale", "components", "children", "template", "persistent"};

// One per description file being built: a nested template gets its own, then passes its deferred
// lookups up to the outer one.
struct BuildState {
  std::string file;
  std::vector<std::function<std::optional<std::string>()>> deferred;
  int depth = 0;  // nested template instances, to stop a template that includes itself
};

std::string ObjectWhere(const std::string& file, const std::string& path) {
  return file + ": object '" + path + "'";
}

// Accepts a number from 0 to Layers::Count - 1 or a layer name; a negative lookup result means the
// name is unknown. `layer` may already be overwritten when this returns false, so callers must
// check the result first.
bool ReadLayer(const Json& v, int& layer) {
  if (v.is_number_integer()) {
    layer = v.get<int>();
    return layer >= 0 && layer < Layers::Count;
  }
  if (v.is_string()) {
    layer = Layers::NameToLayer(v.get<std::string>());
    return layer >= 0;
  }
  return false;
}

GameObject* BuildObject(const Json& d, GameObject* parent, Scene* scene, GameObject* root, BuildState& st,
                        std::string& error);

// Applies the object-level keys shared by plain objects and template instances.
bool ApplyObjectKeys(GameObject* o, const Json& d, BuildState& st, const std::string& where, std::string& error) {
  FieldReadContext ctx;
  ctx.file = st.file;
  ctx.objectPath = where;
  if (d.contains("tag")) {
    if (!d["tag"].is_string()) return error = ObjectWhere(st.file, where) + ": tag must be a string", false;
    o->SetTag(d["tag"].get<std::string>());
  }
  if (d.contains("layer")) {
    int layer = 0;
    if (!ReadLayer(d["layer"], layer))
      return error = ObjectWhere(st.file, where) + ": unknown layer " + d["layer"].dump(), false;
    o->SetLayer(layer);
  }
  // An absent key leaves `value` as it was and counts as success. The key goes into the context
  // first so that the message names the field that failed.
  auto readVec = [&](const char* key, auto& value) -> bool {
    if (!d.contains(key)) return true;
    ctx.field = key;
    if (auto err = FieldCodec<std::decay_t<decltype(value)>>::Read(d[key], value, ctx)) {
      error = ctx.Where() + ": " + *err;
      return false;
    }
    return true;
  };
  // Starting from the current local pose lets an instance override just part of its template: with
  // only "position" given, the template's rotation and scale are set back unchanged. All three are
  // read before the first is applied.
  Vector3 pos = o->transform().localPosition(), scale = o->transform().localScale();
  Quaternion rot = o->transform().localRotation();
  if (!readVec("position", pos) || !readVec("rotation", rot) || !readVec("scale", scale)) return false;
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalRotation(rot);
  o->transform().SetLocalScale(scale);
  if (d.contains("active")) {
    if (!d["active"].is_boolean()) return error = ObjectWhere(st.file, where) + ": active must be true or false", false;
    o->SetActive(d["active"].get<bool>());
  }
  return true;
}

bool AddComponents(GameObject* o, const Json& d, GameObject* root, BuildState& st, const std::string& where,
                   std::string& error) {
  if (!d.contains("components")) return true;
  const Json& list = d["components"];
  if (!list.is_array()) return error = ObjectWhere(st.file, where) + ": components must be a list", false;
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      error = ObjectWhere(st.file, where) + ": component " + std::to_string(i) + " needs a \"type\"";
      return false;
    }
    const std::string type = c["type"].get<std::string>();
    const ComponentType* info = ComponentRegistry::Find(type);
    if (!info) {
      error = ObjectWhere(st.file, where) + ": unknown component '" + type + "'";
      return false;
    }
    // The component joins the object before its fields are read, so a later error leaves it half
    // set up; BuildTree's cleanup removes it with the tree.
    Component* comp = o->AddComponent(info->create());
    FieldReadContext ctx;
    ctx.file = st.file;
    ctx.objectPath = where;
    ctx.root = root;
    // Components are read before the object's children are built, so a reference to a child cannot
    // be resolved yet. Its lookup is queued here and run later.
    ctx.deferred = &st.deferred;
    if (auto err = ReadComponentFields(*comp, c, ctx)) {
      error = *err;
      return false;
    }
    if (c.contains("enabled")) {
      if (!c["enabled"].is_boolean()) {
        error = ObjectWhere(st.file, where) + ": " + type + ".enabled must be true or false";
        return false;
      }
      comp->SetEnabled(c["enabled"].get<bool>());
    }
  }
  return true;
}

GameObject* BuildInstance(const Json& d, GameObject* parent, Scene* scene, BuildState& st, std::string& error) {
  const std::string name = d["template"].is_string() ? d["template"].get<std::string>() : "";
  if (name.empty()) {
    error = st.file + ": \"template\" must name a template";
    return nullptr;
  }
  // Depth starts at 0 and grows by one per nested instance, so depths 0 to 16 pass: a template
  // that includes itself gets 17 nested instances and the next one, at depth 17, is refused.
  if (st.depth > 16) {
    error = st.file + ": template '" + name + "' nests too deep (does it include itself?)";
    return nullptr;
  }
  const Json* t = Templates::Load(name, error);
  if (!t) return nullptr;
  BuildState inner;
  inner.file = Templates::PathOf(name);
  inner.depth = st.depth + 1;
  // The null root makes the template's top object its own root, and `inner` makes messages from
  // inside it name the template's file instead of the including one.
  GameObject* o = BuildObject(*t, parent, scene, nullptr, inner, error);
  if (!o) return nullptr;
  // The nested template's own references resolve against its own root.
  for (auto& r : inner.deferred) st.deferred.push_back(std::move(r));
  // Taken before the rename, so errors in the instance's own keys show the object under the name
  // its template gave it.
  const std::string where = o->Path();
  if (d.contains("name")) {
    if (!d["name"].is_string()) return error = ObjectWhere(st.file, where) + ": name must be a string", nullptr;
    o->SetName(d["name"].get<std::string>());
  }
  // Runs after the template is built, so the instance's tag, layer, pose and active state win over
  // the template's.
  if (!ApplyObjectKeys(o, d, st, where, error)) return nullptr;
  return o;
}

GameObject* BuildObject(const Json& d, GameObject* parent, Scene* scene, GameObject* root, BuildState& st,
                        std::string& error) {
  if (!d.is_object()) {
    error = st.file + ": an object description must be a JSON object";
    return nullptr;
  }
  const std::string parentPath = parent ? parent->Path() : "";
  // Keys are checked before this object is created. Its path does not exist yet, so the message
  // puts one together from the parent's path and the "name" key, or "?" without a usable name.
  for (auto& [key, value] : d.items()) {
    if (!kObjectKeys.count(key)) {
      const std::string nm = d.contains("name") && d["name"].is_string() ? d["name"].get<std::string>() : "?";
      error = ObjectWhere(st.file, parentPath.empty() ? nm : parentPath + "/" + nm) + ": unknown key '" + key + "'";
      return nullptr;
    }
  }
  GameObject* o = nullptr;
  if (d.contains("template")) {
    o = BuildInstance(d, parent, scene, st, error);
    if (!o) return nullptr;
  } else {
    std::string name = "GameObject";
    if (d.contains("name")) {
      if (!d["name"].is_string()) {
        error = st.file + ": object under '" + parentPath + "': name must be a string";
        return nullptr;
      }
      name = d["name"].get<std::string>();
    }
    // A parent takes precedence over `scene`, which matters for roots alone; without either, the
    // object goes into the active scene.
    o = parent ? GameObject::Create(name, parent) : GameObject::CreateInScene(name, scene ? *scene : World::Get().activeScene());
    // Must be set before AddComponents, which hands the root to the reference fields.
    if (!root) root = o;
    const std::string where = o->Path();
    if (!ApplyObjectKeys(o, d, st, where, error)) return nullptr;
    if (!AddComponents(o, d, root, st, where, error)) return nullptr;
  }
  // Covers a top object that is itself a template instance: children listed beside "template"
  // resolve their references against that instance.
  if (!root) root = o;
  // Only the type is checked at this level. BuildTree acts on the value, and just for the
  // outermost description when it has no parent.
  if (d.contains("persistent")) {
    if (!d["persistent"].is_boolean()) return error = ObjectWhere(st.file, o->Path()) + ": persistent must be true or false", nullptr;
  }
  if (d.contains("children")) {
    const Json& ch = d["children"];
    if (!ch.is_array()) {
      error = ObjectWhere(st.file, o->Path()) + ": children must be a list";
      return nullptr;
    }
    for (auto& c : ch)
      if (!BuildObject(c, o, scene, root, st, error)) return nullptr;
  }
  return o;
}

}  // namespace

// Gives each template one key for both maps: "crate" and "templates/crate.json" both become
// "templates/crate.json", while "props/crate" stays as it is, with no extension added.
std::string Templates::PathOf(const std::string& name) {
  if (name.find('/') != std::string::npos || name.ends_with(".json")) return name;
  return "templates/" + name + ".json";
}

// Failures are not cached, so a file that was missing or broken is read again on the next call.
// The returned pointer stays owned by the maps and ends with ClearCache for a file or Undefine for
// a definition.
const Json* Templates::Load(const std::string& name, std::string& error) {
  const std::string path = PathOf(name);
  if (auto it = Defined().find(path); it != Defined().end()) return &it->second;
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return &it->second;
  auto text = ReadAssetText(path, error);
  if (!text) return nullptr;
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    error = path + ": not valid JSON";
    return nullptr;
  }
  if (!j.is_object()) {
    error = path + ": a template must be a JSON object";
    return nullptr;
  }
  return &cache.emplace(path, std::move(j)).first->second;
}

void Templates::ClearCache() { Cache().clear(); }

// Defining a name again assigns into the same map entry, so a pointer Load returned earlier then
// sees the new description.
void Templates::Define(const std::string& name, Json description) { Defined()[PathOf(name)] = std::move(description); }

void Templates::Undefine(const std::string& name) { Defined().erase(PathOf(name)); }

namespace {

// Builds a tree inside one batch: on any failure the partial tree is taken away before anything
// in it wakes, so a broken template leaves nothing behind.
GameObject* BuildTree(const Json& d, GameObject* parent, Scene* scene, const std::string& file,
                      const Vector3* position, const Quaternion* rotation, std::string& error,
                      std::vector<Templates::Resolver>* unresolved = nullptr) {
  World& w = World::Get();
  Scene& target = scene ? *scene : w.activeScene();
  // Has to refer to the live list, not a snapshot: the cleanup compares its size after the build
  // with `before`.
  const auto& siblings = parent ? parent->children() : target.rootObjects();
  const size_t before = siblings.size();
  BuildState st;
  st.file = file;
  w.BeginBatch();
  GameObject* o = BuildObject(d, parent, scene, nullptr, st, error);
  // The caller takes over the lookups only when the build succeeded. Clearing the list leaves the
  // loop below nothing to run.
  if (o && unresolved) {
    for (auto& r : st.deferred) unresolved->push_back(std::move(r));
    st.deferred.clear();
  }
  // The first failing lookup nulls `o`, which ends the loop and leads into the same cleanup as a
  // failed build.
  for (size_t i = 0; o && i < st.deferred.size(); ++i) {
    if (auto err = st.deferred[i]()) {
      error = *err;
      o = nullptr;
    }
  }
  // New objects join the end of the list, so removing from the back spares the older siblings:
  // with 4 before and 5 now, one is destroyed. The loop ends only because DestroyImmediate shrinks
  // the list at once.
  if (!o) {
    while (siblings.size() > before) w.DestroyImmediate(siblings.back().get());
    w.EndBatch();
    return nullptr;
  }
  // Set last and in world space, so a given pose replaces the template's own even under a moved
  // parent; the scale is kept.
  if (position) o->transform().SetPosition(*position);
  if (rotation) o->transform().SetRotation(*rotation);
  if (!parent && d.contains("persistent") && d["persistent"].is_boolean() && d["persistent"].get<bool>())
    World::DontDestroyOnLoad(o);
  w.EndBatch();
  return o;
}

}  // namespace

GameObject* Templates::Build(const Json& description, GameObject* parent, Scene* scene, const std::string& file,
                             std::string& error, std::vector<Resolver>* unresolved) {
  return BuildTree(description, parent, scene, file, nullptr, nullptr, error, unresolved);
}

// Passes a null scene, so a template without a parent lands in the active scene.
GameObject* Templates::TryInstantiate(const std::string& name, GameObject* parent, const Vector3* position,
                                      const Quaternion* rotation, std::string& error) {
  const Json* t = Load(name, error);
  if (!t) return nullptr;
  return BuildTree(*t, parent, nullptr, PathOf(name), position, rotation, error);
}

GameObject* Templates::Instantiate(const std::string& name, GameObject* parent) {
  std::string error;
  GameObject* o = TryInstantiate(name, parent, nullptr, nullptr, error);
  if (!o) Log::Error(error);
  return o;
}

GameObject* Templates::Instantiate(const std::string& name, GameObject* parent, const Vector3& position,
                                   const Quaternion& rotation) {
  std::string error;
  GameObject* o = TryInstantiate(name, parent, &position, &rotation, error);
  if (!o) Log::Error(error);
  return o;
}

std::optional<std::string> Templates::Validate(const std::string& name) {
  std::string error;
  const Json* t = Load(name, error);
  if (!t) return error;
  World& w = World::Get();
  // Built in a scratch scene inside a batch and unloaded before the batch closes: nothing wakes.
  Scene& scratch = w.CreateScene("__validate__");
  // BuildTree closes a batch of its own, so this outer one must stay open until the scratch scene
  // is unloaded.
  w.BeginBatch();
  Json copy = *t;
  // Works on a copy because the cached description is shared. Without "persistent", BuildTree does
  // not pass the object to DontDestroyOnLoad, and it stays in the scratch scene to be unloaded
  // with it.
  copy.erase("persistent");
  GameObject* o = BuildTree(copy, nullptr, &scratch, PathOf(name), nullptr, nullptr, error);
  w.UnloadScene(scratch);
  w.EndBatch();
  // The object belonged to the scene just unloaded, so the pointer is tested for null and never
  // followed.
  if (!o) return error;
  return std::nullopt;
}

}  // namespace Engine
