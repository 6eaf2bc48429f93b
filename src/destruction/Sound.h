#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Fields.h"

namespace VoxelDestruction {

// One named sound of the scene's SoundManager.
struct Sound {
  std::string name;
  Engine::AudioClipRef clip;
  std::vector<Engine::Ref<Engine::GameObject>> source;  // players alive for this sound
  std::string auth;                                     // owner of the last play
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool use3Daudio = false;
  float maxDis = 50;
  float pitchRandomize = 0;
  Engine::AudioMixerGroupRef group;

  static void DeclareFields(auto& f) {
    f("name", &Sound::name)("clip", &Sound::clip)("volume", &Sound::volume)("pitch", &Sound::pitch)(
        "loop", &Sound::loop)("use3Daudio", &Sound::use3Daudio)("maxDis", &Sound::maxDis)(
        "pitchRandomize", &Sound::pitchRandomize)("group", &Sound::group);
  }
  // Forgets players that no longer exist; true when one is left.
  bool Alive();
};

}  // namespace VoxelDestruction
