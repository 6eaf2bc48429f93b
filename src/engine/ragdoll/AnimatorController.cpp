/*
 * Turns the JSON text of a state machine into a controller whose transitions hold state and
 * parameter indices in place of names. Load answers from a cache, or reads the asset and hands it
 * to Parse. Parse takes the parameters first, because conditions are resolved against them, then
 * runs ParseMachine on the top-level object for layer 0 and again on each entry of "layers". The
 * first problem ends the parse: it leaves its message in `error`, the half-built controller is
 * dropped, and Load logs the message.
 */
#include "engine/ragdoll/AnimatorController.h"

#include <algorithm>
#include <cmath>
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

int AnimatorController::Layer::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Results count from 1 because 0 is the base layer, so subtract 1 before indexing `layers`.
int AnimatorController::FindLayer(const std::string& name) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i) + 1;
  return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i] == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Also runs on a list that is still being filled, which is how ParseMachine spots a repeated name.
int FindIn(const std::vector<AnimatorController::State>& states, const std::string& name) {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// "states", "default" and "transitions" of one layer; `where` names the layer in messages.
bool ParseMachine(const Json& j, const AnimatorController& c, const std::string& where,
                  std::vector<AnimatorController::State>& states, std::vector<AnimatorController::Transition>& transitions,
                  int& defaultState, std::string& error) {
  using State = AnimatorController::State;
  using Transition = AnimatorController::Transition;
  // `j` is const, and operator[] on a const Json needs the key to exist, so `contains` has to come
  // first here and in the checks below.
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return error = where + ": needs a non-empty \"states\" array", false;
  for (const Json& s : j["states"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
      return error = where + ": each state needs a \"name\"", false;
    State st;
    st.name = s["name"].get<std::string>();
    // Lookups by name return the first match, so a second state of the same name could not be
    // reached by a transition.
    if (FindIn(states, st.name) >= 0) return error = where + ": state \"" + st.name + "\" is named twice", false;
    if (s.contains("clip")) {
      if (!s["clip"].is_string()) return error = where + ": state \"" + st.name + "\": \"clip\" must be a name", false;
      st.clip = AnimationClip::Load(s["clip"].get<std::string>());  // a missing clip plays the rest pose
      // Follows the presence of the key, not the result of the load: a state whose clip is missing
      // still counts as having one, and so is not taken for an empty state on an override layer.
      st.hasClip = true;
    }
    // A speed that is not a number is ignored and leaves 1; zero and negative numbers are kept as
    // they are.
    if (s.contains("speed") && s["speed"].is_number()) st.speed = s["speed"].get<float>();
    states.push_back(std::move(st));
  }
  // Read after the states, since it is looked up among them. Without the key the caller's initial
  // value stays: 0, the first state, for layer 0, and -1 for an override layer.
  if (j.contains("default")) {
    defaultState = j["default"].is_string() ? FindIn(states, j["default"].get<std::string>()) : -1;
    if (defaultState < 0) return error = where + ": \"default\" names no state", false;
  }
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return error = where + ": \"transitions\" must be an array", false;
    int n = 0;
    for (const Json& t : j["transitions"]) {
      const std::string at = where + ": transition " + std::to_string(n++);
      if (!t.is_object() || !t.contains("from") || !t.contains("to") || !t["from"].is_string() || !t["to"].is_string())
        return error = at + " needs \"from\" and \"to\" state names", false;
      Transition tr;
      const std::string from = t["from"].get<std::string>();
      // -1 means "any state" here but "not found" from FindIn, so the check below compares the
      // name as well. The word is reserved: a state called "any" cannot be singled out as a
      // source.
      tr.from = from == "any" ? -1 : FindIn(states, from);
      tr.to = FindIn(states, t["to"].get<std::string>());
      if ((from != "any" && tr.from < 0) || tr.to < 0) return error = at + " names an unknown state", false;
      if (t.contains("when")) {
        if (!t["when"].is_object()) return error = at + ": \"when\" must map parameters to true/false", false;
        for (auto it = t["when"].begin(); it != t["when"].end(); ++it) {
          const int p = c.FindParameter(it.key());
          if (p < 0 || !it.value().is_boolean())
            return error = at + ": \"when\" must map declared parameters to true/false", false;
          // Stored as an index into the controller's parameters, so their order must not change
          // afterwards.
          tr.conditions.push_back({p, it.value().get<bool>()});
        }
      }
      if (t.contains("exitTime") && t["exitTime"].is_number()) tr.exitTime = t["exitTime"].get<float>();
      // A negative fade becomes an immediate switch: -0.5 is stored as 0.
      if (t.contains("duration") && t["duration"].is_number()) tr.duration = std::max(0.0f, t["duration"].get<float>());
      // With neither, nothing would hold the transition back. An "exitTime" of 0 passes without
      // conditions; one of -1 counts as none and is refused.
      if (tr.conditions.empty() && tr.exitTime < 0) return error = at + " needs conditions or an exit time", false;
      transitions.push_back(std::move(tr));
    }
  }
  return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& file,
                                                               std::string& error) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // tested next.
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
  if (!ParseMachine(j, *c, file, c->states, c->transitions, c->defaultState, error)) return nullptr;
  if (!j.contains("layers")) return c;
  if (!j["layers"].is_array()) return error = file + ": \"layers\" must be an array", nullptr;
  int n = 0;
  for (const Json& l : j["layers"]) {
    // Counts from 1 to agree with the layer numbers FindLayer gives; transitions in messages count
    // from 0.
    std::string where = file + ": layer " + std::to_string(++n);
    if (!l.is_object() || !l.contains("name") || !l["name"].is_string())
      return error = where + " needs a \"name\"", nullptr;
    Layer layer;
    layer.name = l["name"].get<std::string>();
    where += " \"" + layer.name + "\"";
    // Only the layers already added are searched, so of two with the same name the second is
    // reported.
    if (layer.name.empty() || c->FindLayer(layer.name) >= 0)
      return error = where + ": layer names must be unique and not empty", nullptr;
    if (l.contains("weight")) {
      // A JSON number can be too large for a float, such as 1e300; it is refused here, whereas a
      // finite 1.5 is clamped to 1 below.
      if (!l["weight"].is_number() || !std::isfinite(l["weight"].get<float>()))
        return error = where + ": \"weight\" must be a number from 0 to 1", nullptr;
      layer.weight = std::clamp(l["weight"].get<float>(), 0.0f, 1.0f);
    }
    if (!l.contains("mask") || !l["mask"].is_array() || l["mask"].empty())
      return error = where + ": needs a \"mask\" array of bone names", nullptr;
    for (const Json& b : l["mask"]) {
      // An entry that is not a string also becomes -1, so it shares the error path of an unknown
      // bone.
      const int bone = b.is_string() ? HumanBones::Find(b.get<std::string>()) : -1;
      if (bone < 0) return error = where + ": mask: " + (b.is_string() ? "no bone \"" + b.get<std::string>() + "\"" : std::string("bone names only")), nullptr;
      layer.mask[static_cast<size_t>(bone)] = true;
    }
    // The layer's transitions see only its own states, but their conditions use the parameters of
    // `c`, shared by all layers.
    if (!ParseMachine(l, *c, where, layer.states, layer.transitions, layer.defaultState, error)) return nullptr;
    c->layers.push_back(std::move(layer));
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
  // A failure is stored as null too, so a broken file is read and logged once, and later calls get
  // null without another try.
  cache[name] = c;
  return c;
}

}  // namespace Engine
