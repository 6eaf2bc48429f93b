/*
 * Flattens the live world into one JSON document: DumpWorld appends DumpObject's result for each
 * object the world visits, so parent and child show only through "path".
 */
#include "engine/core/StateDump.h"

#include "engine/core/Layers.h"
#include "engine/core/World.h"

namespace Engine {

Json DumpObject(const GameObject& o) {
  const Transform& t = o.transform();
  Json j;
  j["path"] = o.Path();
  j["name"] = o.name();
  j["scene"] = o.scene() ? o.scene()->name() : "";
  j["tag"] = o.tag();
  j["layer"] = o.layer();
  j["active"] = o.activeSelf();
  j["activeInHierarchy"] = o.activeInHierarchy();
  j["position"] = FieldCodec<Vector3>::Write(t.position());
  j["rotation"] = FieldCodec<Quaternion>::Write(t.rotation());
  j["scale"] = FieldCodec<Vector3>::Write(t.lossyScale());
  Json comps = Json::array();
  for (auto& c : o.components()) {
    // The component's own fields are written first, so "type" and "enabled" overwrite a declared
    // field that happens to share either name.
    Json cj = WriteComponentFields(*c);
    cj["type"] = c->TypeName();
    cj["enabled"] = c->enabled();
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  return j;
}

Json DumpWorld() {
  Json objects = Json::array();
  World::Get().ForEachObject([&](GameObject& o) { objects.push_back(DumpObject(o)); });
  return Json{{"objects", std::move(objects)}};
}

}  // namespace Engine
