#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/World.h"

namespace Engine {

enum class LoadSceneMode { Single, Additive };

// One scene load in progress. Progress runs 0..1; the scene's objects wake together when it
// completes (and, for Single loads, the scenes before it are unloaded first).
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  Scene* scene() const { return scene_; }
  void OnCompleted(std::function<void(SceneLoad&)> fn) { completed_.push_back(std::move(fn)); }

 private:
  friend class SceneManager;
  std::string name_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  Json data_;
  size_t next_ = 0;
  std::vector<std::pair<GameObject*, bool>> built_;  // root and the active flag it asked for
  std::vector<std::function<std::optional<std::string>()>> unresolved_;  // references, resolved at the end
  Scene* scene_ = nullptr;
  float progress_ = 0;
  bool parsed_ = false;
  bool done_ = false;
  std::string error_;
  std::vector<std::function<void(SceneLoad&)>> completed_;
};

// Scenes are JSON files under assets/scenes/NAME.json:
//   { "name": "SandboxScene", "objects": [ ...object descriptions as in templates... ],
//     "physics": { ... }, ... }
// Sections other than "name" and "objects" go to the handler registered for that key.
class SceneManager {
 public:
  using SectionHandler = std::function<std::optional<std::string>(const Json& section, Scene& scene)>;
  static void RegisterSection(const std::string& key, SectionHandler handler);

  static std::string PathOf(const std::string& sceneName) { return "scenes/" + sceneName + ".json"; }
  static bool Exists(const std::string& sceneName);

  // Loads in one go. Null (with the message logged) when the scene cannot be read.
  static Scene* LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Spread over frames, `objectsPerFrame` top-level objects a frame.
  static std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static bool UnloadScene(const std::string& name);
  static Scene& GetActiveScene() { return World::Get().activeScene(); }

  // Called when a scene begins to load, before any of its objects exists (services that every
  // scene relies on make sure they are there).
  static int AddSceneLoadingListener(std::function<void(const std::string& sceneName)> fn);
  static void RemoveSceneLoadingListener(int id);

  // Called whenever a scene finished loading.
  static int AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn);
  static void RemoveSceneLoadedListener(int id);

  static int objectsPerFrame;

 private:
  friend class SceneLoadSystem;
  static void Advance(SceneLoad& load, size_t budget);
};

}  // namespace Engine
