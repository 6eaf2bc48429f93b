/*
 * Keeps the enabled listeners in the order they were enabled, so that when the newest is disabled,
 * Current falls back to the one enabled before it.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

namespace Engine {

float AudioListener::volume = 1.0f;

namespace {
std::vector<AudioListener*>& Enabled() {
  static std::vector<AudioListener*> list;
  return list;
}
}  // namespace

AudioListener* AudioListener::Current() { return Enabled().empty() ? nullptr : Enabled().back(); }

void AudioListener::OnEnable() { Enabled().push_back(this); }

void AudioListener::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

ORVIK_REGISTER_COMPONENT(AudioListener)

}  // namespace Engine
