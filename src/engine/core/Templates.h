#pragma once
#include <optional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace Engine {

// Object templates: JSON files under assets/templates/ describing an object tree
//   { "name": "Crate", "tag": "item", "layer": "Item", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "RigidBody", "mass": 2 } ],
//     "children": [ { "name": "Lid", ... }, { "template": "bolt", "name": "Bolt1" } ] }
// Fields that reference objects inside the template are {"ref": "Child/Path"} relative to the
// template's root, resolved when it is instantiated.
class Templates {
 public:
  // "crate" means templates/crate.json; a name with a folder or ".json" is an asset path.
  static std::string PathOf(const std::string& name);

  // Loads (once) and builds the template. The root gets the given world pose when one is
  // given, else keeps the template's own as its local pose. On failure the message is logged
  // and nothing is left behind.
  static GameObject* Instantiate(const std::string& name, GameObject* parent = nullptr);
  static GameObject* Instantiate(const std::string& name, GameObject* parent, const Vector3& position,
                                 const Quaternion& rotation);
  // The same, reporting the failure instead of logging it.
  static GameObject* TryInstantiate(const std::string& name, GameObject* parent, const Vector3* position,
                                    const Quaternion* rotation, std::string& error);

  // Reads and checks a template without building it into the world for long.
  static std::optional<std::string> Validate(const std::string& name);

  using Resolver = std::function<std::optional<std::string>()>;
  // Builds one object description (as in a template or a scene). `scene` is used for roots.
  // With `unresolved`, references are handed back instead of resolved (a scene resolves them
  // once all of its objects exist).
  static GameObject* Build(const Json& description, GameObject* parent, Scene* scene, const std::string& file,
                           std::string& error, std::vector<Resolver>* unresolved = nullptr);

  // The parsed JSON of a template, cached by path.
  static const Json* Load(const std::string& name, std::string& error);
  static void ClearCache();

  // A template made in memory, found by name before any file of that name; it stays until
  // undefined or defined again.
  static void Define(const std::string& name, Json description);
  static void Undefine(const std::string& name);
};

}  // namespace Engine
