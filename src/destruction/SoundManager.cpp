/*
 * Plays named sounds by creating a child object with its own audio source for each play and
 * remembering it in the sound's `source` list. The Play overloads look the sound up, drop dead
 * players through Alive, and hand over to Start, which sets up the source. Stop and IsPlaying work
 * on that same list, so a player missing from it can be neither stopped nor seen.
 */
#include "destruction/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace VoxelDestruction {

ORVIK_REGISTER_COMPONENT(SoundManager)

Engine::Ref<SoundManager> SoundManager::instance;

bool Sound::Alive() {
  std::erase_if(source, [](const Engine::Ref<Engine::GameObject>& o) { return !o || o->isPendingDestroy(); });
  return !source.empty();
}

void SoundManager::Awake() {
  if (instance && instance.Get() != this) {
    Engine::World::Destroy(gameObject());
    return;
  }
  instance = this;
  // Only a root object is marked to outlive scene loads; a manager under a parent is not.
  if (!gameObject()->parent()) Engine::World::DontDestroyOnLoad(gameObject());
}

void SoundManager::OnDestroy() {
  // A rejected duplicate is destroyed too, and must not clear the reference to the manager that
  // stayed.
  if (instance.Get() == this) instance.Reset();
}

// The first match wins when names repeat. The pointer leads into `sounds`, so it must not be kept
// across a change to that vector.
Sound* SoundManager::Find(const std::string& name) {
  for (Sound& s : sounds)
    if (s.name == name) return &s;
  Engine::Log::Warning("Sound whit name " + name + " not found!");
  return nullptr;
}

void SoundManager::Play(const std::string& name, const std::string& auth) {
  if (Sound* s = Find(name)) {
    // Called only to prune the list; this overload starts another player even while one is
    // running.
    s->Alive();
    Start(*s, auth, false, Engine::Vector3(0), false, 1);
  }
}

void SoundManager::Play(const std::string& name, const std::string& auth, bool ignoreExisting) {
  if (Sound* s = Find(name)) {
    if (s->Alive() && !ignoreExisting) return;
    Start(*s, auth, false, Engine::Vector3(0), false, 1);
  }
}

void SoundManager::Play(const std::string& name, const std::string& auth, bool ignoreExisting,
                        const Engine::Vector3& pos, bool pitchRandomize, float volumescale) {
  if (Sound* s = Find(name)) {
    if (s->Alive() && !ignoreExisting) return;
    Start(*s, auth, true, pos, pitchRandomize, volumescale);
  }
}

void SoundManager::Start(Sound& s, const std::string& auth, bool positional, const Engine::Vector3& pos,
                         bool pitchRandomize, float volumescale) {
  Engine::GameObject* o = Engine::GameObject::Create(s.name + " source", gameObject());
  if (positional) {
    o->transform().SetPositionAndRotation(pos, Engine::IdentityRotation());
  } else {
    o->transform().SetLocalPosition(Engine::Vector3(0));
  }
  s.source.push_back(o);
  auto* a = o->AddComponent<Engine::AudioSource>();
  a->clip = s.clip;
  a->volume = positional ? s.volume * volumescale : s.volume;
  // Pitch 1 with pitchRandomize 0.1 gives a value between 0.9 and 1.1; plays without a position
  // use the plain pitch.
  a->pitch = positional && pitchRandomize ? Engine::Random::Range(s.pitch - s.pitchRandomize, s.pitch + s.pitchRandomize)
                                          : s.pitch;
  a->loop = s.loop;
  a->outputAudioMixerGroup = s.group;
  a->minDistance = 1;
  a->maxDistance = s.maxDis;
  a->spatialBlend = positional && s.use3Daudio ? 1.0f : 0.0f;
  s.auth = auth;
  a->Play();
  // A looping player gets no timed removal and stays until Stop or its parent's end.
  if (!s.loop) Engine::World::Destroy(o, (s.clip ? s.clip->length() : 0.0f) + 0.1f);
}

void SoundManager::Stop(const std::string& name) {
  if (Sound* s = Find(name)) {
    for (auto& o : s->source)
      if (Engine::GameObject* g = o.Get()) Engine::World::Destroy(g);
    s->source.clear();
  }
}

void SoundManager::Stop(const std::string& name, const std::string& auth) {
  Sound* s = Find(name);
  // `auth` holds only the latest starter: after plays by A and then B, a stop by A does nothing,
  // while one by B ends the players of both.
  if (s && s->auth == auth) Stop(name);
}

bool SoundManager::IsPlaying(const std::string& name) {
  Sound* s = Find(name);
  return s && s->Alive();
}

bool SoundManager::IsPlayingArray(const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    Sound* s = Find(n);
    if (!s) return false;
    if (s->Alive()) return true;
  }
  return false;
}

}  // namespace VoxelDestruction
