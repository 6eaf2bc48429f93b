#pragma once
// A mixer group: a named volume that every source routed to it is multiplied by, nested under
// an optional parent group ("Master/SFX").
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace Engine {

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent);

  // The group of that name, made on first use (under `parent` when given then).
  static std::shared_ptr<AudioMixerGroup> Get(const std::string& name,
                                              std::shared_ptr<AudioMixerGroup> parent = nullptr);
  static std::shared_ptr<AudioMixerGroup> Find(const std::string& name);
  static void ClearAll();

  const std::string& name() const { return name_; }
  const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }
  float volume() const { return volume_; }
  void SetVolume(float linear);  // clamped to 0..1
  bool mute = false;
  // This group's volume times its ancestors'.
  float EffectiveVolume() const;

 private:
  std::string name_;
  std::shared_ptr<AudioMixerGroup> parent_;
  float volume_ = 1.0f;
};

using AudioMixerGroupRef = std::shared_ptr<AudioMixerGroup>;

// Group fields read and write as group names.
template <>
struct FieldCodec<AudioMixerGroupRef> {
  static const char* TypeName() { return "audiomixergroup"; }
  static Json Write(const AudioMixerGroupRef& g) { return g ? Json(g->name()) : Json(nullptr); }
  static FieldError Read(const Json& j, AudioMixerGroupRef& out, FieldReadContext&) {
    if (j.is_null()) {
      out.reset();
      return std::nullopt;
    }
    if (!j.is_string()) return TypeError(j, "null or a group name");
    out = AudioMixerGroup::Get(j.get<std::string>());
    return std::nullopt;
  }
};

}  // namespace Engine
