/*
 * Keeps a process-wide table of named volume groups and multiplies volumes up the parent chain.
 * The table shares ownership of its groups, so they live until ClearAll even when no source uses
 * them.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <algorithm>
#include <map>

namespace Engine {

namespace {
std::map<std::string, std::shared_ptr<AudioMixerGroup>>& Groups() {
  static std::map<std::string, std::shared_ptr<AudioMixerGroup>> groups;
  return groups;
}
}  // namespace

AudioMixerGroup::AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
    : name_(std::move(name)), parent_(std::move(parent)) {}

std::shared_ptr<AudioMixerGroup> AudioMixerGroup::Get(const std::string& name,
                                                      std::shared_ptr<AudioMixerGroup> parent) {
  auto& groups = Groups();
  auto it = groups.find(name);
  // An existing group keeps its parent; the one passed here is ignored.
  if (it != groups.end()) return it->second;
  auto g = std::make_shared<AudioMixerGroup>(name, std::move(parent));
  groups[name] = g;
  return g;
}

std::shared_ptr<AudioMixerGroup> AudioMixerGroup::Find(const std::string& name) {
  auto it = Groups().find(name);
  return it == Groups().end() ? nullptr : it->second;
}

// Groups still held elsewhere live on, but a later Get of the same name makes a separate one.
void AudioMixerGroup::ClearAll() { Groups().clear(); }

void AudioMixerGroup::SetVolume(float linear) { volume_ = std::clamp(linear, 0.0f, 1.0f); }

float AudioMixerGroup::EffectiveVolume() const {
  float v = mute ? 0.0f : volume_;
  // Depth-limited so a parent cycle made by hand cannot hang the mixer.
  int depth = 0;
  // A group at 0.5 under a parent at 0.8 gives 0.4; one muted ancestor gives 0.
  for (auto p = parent_; p && depth < 16; p = p->parent_, ++depth) v *= p->mute ? 0.0f : p->volume_;
  return v;
}

}  // namespace Engine
