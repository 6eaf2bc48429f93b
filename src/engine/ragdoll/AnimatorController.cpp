#include "engine/ragdoll/AnimatorController.h"

#include <map>

#include "engine/core/AssetText.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/ragdoll/AnimationClip.h"

namespace Engine {

int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i] == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& file,
                                                               std::string& error) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  if (j.contains("parameters")) {
    if (!j["parameters"].is_array()) return error = file + ": \"parameters\" must be an array of names", nullptr;
    for (const Json& p : j["parameters"]) {
      if (!p.is_string()) return error = file + ": \"parameters\" must be an array of names", nullptr;
      c->parameters.push_back(p.get<std::string>());
    }
  }
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return error = file + ": needs a non-empty \"states\" array", nullptr;
  for (const Json& s : j["states"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
      return error = file + ": each state needs a \"name\"", nullptr;
    State st;
    st.name = s["name"].get<std::string>();
    if (c->FindState(st.name) >= 0) return error = file + ": state \"" + st.name + "\" is named twice", nullptr;
    if (s.contains("clip")) {
      if (!s["clip"].is_string()) return error = file + ": state \"" + st.name + "\": \"clip\" must be a name", nullptr;
      st.clip = AnimationClip::Load(s["clip"].get<std::string>());  // a missing clip plays the rest pose
    }
    if (s.contains("speed") && s["speed"].is_number()) st.speed = s["speed"].get<float>();
    c->states.push_back(std::move(st));
  }
  if (j.contains("default")) {
    c->defaultState = j["default"].is_string() ? c->FindState(j["default"].get<std::string>()) : -1;
    if (c->defaultState < 0) return error = file + ": \"default\" names no state", nullptr;
  }
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return error = file + ": \"transitions\" must be an array", nullptr;
    int n = 0;
    for (const Json& t : j["transitions"]) {
      const std::string where = file + ": transition " + std::to_string(n++);
      if (!t.is_object() || !t.contains("from") || !t.contains("to") || !t["from"].is_string() || !t["to"].is_string())
        return error = where + " needs \"from\" and \"to\" state names", nullptr;
      Transition tr;
      const std::string from = t["from"].get<std::string>();
      tr.from = from == "any" ? -1 : c->FindState(from);
      tr.to = c->FindState(t["to"].get<std::string>());
      if ((from != "any" && tr.from < 0) || tr.to < 0) return error = where + " names an unknown state", nullptr;
      if (t.contains("when")) {
        if (!t["when"].is_object()) return error = where + ": \"when\" must map parameters to true/false", nullptr;
        for (auto it = t["when"].begin(); it != t["when"].end(); ++it) {
          const int p = c->FindParameter(it.key());
          if (p < 0 || !it.value().is_boolean())
            return error = where + ": \"when\" must map declared parameters to true/false", nullptr;
          tr.conditions.push_back({p, it.value().get<bool>()});
        }
      }
      if (t.contains("exitTime") && t["exitTime"].is_number()) tr.exitTime = t["exitTime"].get<float>();
      if (t.contains("duration") && t["duration"].is_number()) tr.duration = std::max(0.0f, t["duration"].get<float>());
      if (tr.conditions.empty() && tr.exitTime < 0)
        return error = where + " needs conditions or an exit time", nullptr;
      c->transitions.push_back(std::move(tr));
    }
  }
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& name) {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::string path = "animations/" + name + ".json";
  std::string error;
  std::shared_ptr<const AnimatorController> c;
  if (auto text = ReadAssetText(path, error)) c = Parse(*text, path, error);
  if (!c) Log::Errorf("Animator controller '{}': {}", name, error);
  cache[name] = c;
  return c;
}

}  // namespace Engine
