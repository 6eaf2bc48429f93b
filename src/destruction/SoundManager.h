#pragma once
#include <string>
#include <vector>

#include "destruction/Sound.h"
#include "engine/core/Fields.h"

namespace VoxelDestruction {

// The scene's player of named sounds. The first one becomes `instance` and survives scene
// loads; any later one deletes its own object.
class SoundManager : public Engine::Component {
  ORVIK_COMPONENT(SoundManager)

 public:
  static Engine::Ref<SoundManager> instance;
  std::vector<Sound> sounds;

  static void DeclareFields(auto& f) { f("sounds", &SoundManager::sounds); }

  void Awake() override;
  void OnDestroy() override;

  void Play(const std::string& name, const std::string& auth);
  void Play(const std::string& name, const std::string& auth, bool ignoreExisting);
  void Play(const std::string& name, const std::string& auth, bool ignoreExisting, const Engine::Vector3& pos,
            bool pitchRandomize, float volumescale);
  void Stop(const std::string& name);
  void Stop(const std::string& name, const std::string& auth);
  bool IsPlaying(const std::string& name);
  bool IsPlayingArray(const std::vector<std::string>& names);

  Sound* Find(const std::string& name);

 private:
  void Start(Sound& s, const std::string& auth, bool positional, const Engine::Vector3& pos, bool pitchRandomize,
             float volumescale);
};

}  // namespace VoxelDestruction
