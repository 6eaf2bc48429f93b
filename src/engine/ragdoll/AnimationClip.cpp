/*
 * Turns JSON text into keyframed clips and evaluates them at a given time. Load looks in a shared
 * cache first, then reads the asset and hands it to Parse, which checks everything up front and
 * gives up at the first error. Sample relies on those checks: each track has at least one time,
 * times do not decrease, and a rotation or position list is either empty or as long as its times.
 * Locate then turns a time into a key index and a blend fraction.
 */
#include "engine/ragdoll/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/AssetText.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {

// Created on first use and shared by Load and ClearCache. An entry may hold null, which marks a
// clip that failed to load.
std::map<std::string, std::shared_ptr<const AnimationClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimationClip>> cache;
  return cache;
}

bool ReadVec3(const Json& j, Vector3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) return false;
    out[i] = j[static_cast<size_t>(i)].get<float>();
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

// Index of the key at or before t and the fraction towards the next.
void Locate(const std::vector<float>& times, float t, size_t& i, float& f) {
  // Also covers a track with a single key, which holds its value at any time. Returning here keeps
  // the subtraction of 1 below from going under zero.
  if (times.size() < 2 || t <= times.front()) {
    i = 0;
    f = 0;
    return;
  }
  if (t >= times.back()) {
    i = times.size() - 1;
    f = 0;
    return;
  }
  // upper_bound finds the first key later than t, so the key before it is at or before t. With
  // times 0, 1, 3 and t = 2 it finds index 2, giving i = 1 and f = (2 - 1) / (3 - 1) = 0.5. Where
  // two keys share a time, the later one is picked at that time, which makes a sudden jump
  // possible.
  i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
  const float span = times[i + 1] - times[i];
  f = span > 0 ? (t - times[i]) / span : 0.0f;
}

// The "times" and the optional "rotations" and "positions" of one track; false with `error` set.
bool ReadKeys(const Json& d, const std::string& where, std::vector<float>& times, std::vector<Quaternion>& rotations,
              std::vector<Vector3>& positions, std::string& error) {
  if (!d.is_object() || !d.contains("times") || !d["times"].is_array() || d["times"].empty()) {
    error = where + ": needs a non-empty \"times\" array";
    return false;
  }
  for (const Json& t : d["times"]) {
    // Only a time smaller than the one before is refused; equal neighbours pass.
    if (!t.is_number() || (!times.empty() && t.get<float>() < times.back())) {
      error = where + ": \"times\" must be increasing numbers";
      return false;
    }
    times.push_back(t.get<float>());
  }
  for (const char* key : {"rotations", "positions"}) {
    if (!d.contains(key)) continue;
    // Equal sizes let Sample use an index found in the times directly on the rotations and
    // positions.
    if (!d[key].is_array() || d[key].size() != times.size()) {
      error = where + ": \"" + key + "\" needs one [x, y, z] per time";
      return false;
    }
    for (const Json& v : d[key]) {
      Vector3 e(0);
      if (!ReadVec3(v, e)) {
        error = where + ": \"" + key + "\" needs one [x, y, z] per time";
        return false;
      }
      if (key[0] == 'r')
        rotations.push_back(Euler(e));
      else
        positions.push_back(e);
    }
  }
  return true;
}

}  // namespace

void AnimationClip::Sample(float time, HumanPose& out) const {
  // Starts from a fresh pose, so bones without a track keep the HumanPose defaults and parts from
  // an earlier call do not pile up.
  out = HumanPose();
  float t = time;
  if (loop && length > 0) {
    // fmod keeps the sign of its input, so negative times need the shift: with length 2, a time of
    // -0.5 stays -0.5 and becomes 1.5.
    t = std::fmod(t, length);
    if (t < 0) t += length;
  } else {
    t = std::clamp(t, 0.0f, length);
  }
  for (const Track& tr : tracks_) {
    size_t i = 0;
    float f = 0;
    Locate(tr.times, t, i, f);
    // At the last key there is no next one, so j falls back to i and the blend returns that key
    // unchanged.
    const size_t j = std::min(i + 1, tr.times.size() - 1);
    if (!tr.rotations.empty()) out.rotations[static_cast<size_t>(tr.bone)] = Slerp(tr.rotations[i], tr.rotations[j], f);
    if (!tr.positions.empty()) out.pelvisOffset = tr.positions[i] + (tr.positions[j] - tr.positions[i]) * f;
  }
  for (const PartTrack& tr : parts_) {
    size_t i = 0;
    float f = 0;
    Locate(tr.times, t, i, f);
    const size_t j = std::min(i + 1, tr.times.size() - 1);
    HumanPose::Part part;
    part.path = tr.path;
    // The flags tell whoever applies the part which values are keyed, so an unkeyed one can be
    // left alone.
    part.hasRotation = !tr.rotations.empty();
    part.hasPosition = !tr.positions.empty();
    if (part.hasRotation) part.rotation = Slerp(tr.rotations[i], tr.rotations[j], f);
    if (part.hasPosition) part.position = tr.positions[i] + (tr.positions[j] - tr.positions[i]) * f;
    out.parts.push_back(std::move(part));
  }
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& file,
                                                     std::string& error) {
  // The last argument turns exceptions off: malformed text yields a discarded value, which is
  // tested next.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name = j.value("name", std::string());
  if (j.contains("length")) {
    if (!j["length"].is_number() || !(j["length"].get<float>() > 0)) {
      error = file + ": \"length\" must be a positive number";
      return nullptr;
    }
    clip->length = j["length"].get<float>();
  }
  // A value that is not a boolean counts as false and raises no error.
  if (j.contains("loop")) clip->loop = j["loop"].is_boolean() && j["loop"].get<bool>();
  if (j.contains("tracks")) {
    if (!j["tracks"].is_object()) {
      error = file + ": \"tracks\" must be an object of bone names";
      return nullptr;
    }
    for (auto it = j["tracks"].begin(); it != j["tracks"].end(); ++it) {
      const std::string where = file + ": track \"" + it.key() + "\"";
      Track tr;
      tr.bone = HumanBones::Find(it.key());
      if (tr.bone < 0) {
        error = where + ": no such bone";
        return nullptr;
      }
      if (!ReadKeys(it.value(), where, tr.times, tr.rotations, tr.positions, error)) return nullptr;
      if (!tr.positions.empty() && tr.bone != int(HumanBone::Pelvis)) {
        error = where + ": only the pelvis track may have positions";
        return nullptr;
      }
      clip->tracks_.push_back(std::move(tr));
    }
  }
  if (j.contains("transforms")) {
    if (!j["transforms"].is_object()) {
      error = file + ": \"transforms\" must be an object of child paths";
      return nullptr;
    }
    for (auto it = j["transforms"].begin(); it != j["transforms"].end(); ++it) {
      const std::string where = file + ": transform \"" + it.key() + "\"";
      if (it.key().empty()) {
        error = where + ": needs a child path";
        return nullptr;
      }
      PartTrack tr;
      tr.path = it.key();
      if (!ReadKeys(it.value(), where, tr.times, tr.rotations, tr.positions, error)) return nullptr;
      clip->parts_.push_back(std::move(tr));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) {
      error = file + ": \"events\" must be an array";
      return nullptr;
    }
    for (const Json& e : j["events"]) {
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
          !e["function"].is_string()) {
        error = file + ": each event needs \"time\" and \"function\"";
        return nullptr;
      }
      clip->events.push_back({e["time"].get<float>(), e["function"].get<std::string>()});
    }
    // The stable sort keeps events with equal times in the order the file lists them.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
  }
  return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const std::string path = "animations/" + name + ".json";
  std::string error;
  std::shared_ptr<const AnimationClip> clip;
  if (auto text = ReadAssetText(path, error)) {
    auto parsed = Parse(*text, path, error);
    // The name can be filled in only here, while the clip is still held through a non-const
    // pointer.
    if (parsed && parsed->name.empty()) parsed->name = name;
    clip = parsed;
  }
  if (!clip) Log::Errorf("Animation clip '{}': {}", name, error);
  // Null is stored as well, so later calls return it without reading the file again until
  // ClearCache.
  cache[name] = clip;  // a broken clip is reported once
  return clip;
}

// Clips still held elsewhere stay alive through their shared pointers; the next Load of a name
// reads its file again.
void AnimationClip::ClearCache() { Cache().clear(); }

}  // namespace Engine
