/*
 * Loads scenes from JSON through one step function, Advance, which both loading paths share.
 * LoadScene calls it in a loop with an unlimited budget, while LoadSceneAsync queues the load for
 * SceneLoadSystem to advance at the start of each frame. A load parses its file, builds its
 * objects inactive, resolves their references, runs the section handlers and only then replaces
 * the old scenes and activates its objects. Callers watch the shared SceneLoad, or register
 * listeners that hear of every load.
 */
#include "engine/core/SceneManager.h"

#include <map>

#include "engine/core/AssetText.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"

namespace Engine {

int SceneManager::objectsPerFrame = 8;

namespace {

// Built on first use, so handlers can be registered even from static initialisers in other source
// files.
std::map<std::string, SceneManager::SectionHandler>& Sections() {
  static std::map<std::string, SceneManager::SectionHandler> s;
  return s;
}

std::vector<std::pair<int, std::function<void(Scene&, LoadSceneMode)>>>& Listeners() {
  static std::vector<std::pair<int, std::function<void(Scene&, LoadSceneMode)>>> l;
  return l;
}
// Shared by both listener lists, so an id from one never matches an entry in the other.
int nextListener = 1;

std::vector<std::pair<int, std::function<void(const std::string&)>>>& LoadingListeners() {
  static std::vector<std::pair<int, std::function<void(const std::string&)>>> l;
  return l;
}

}  // namespace

// Advances asynchronous loads at the start of each frame.
class SceneLoadSystem : public WorldSystem {
 public:
  // The first call also adds the system to the World, so nothing is registered until an
  // asynchronous load is requested.
  static SceneLoadSystem& Get() {
    static SceneLoadSystem s;
    static bool added = [] {
      s.order = -100;
      World::Get().AddSystem(&s);
      return true;
    }();
    (void)added;
    return s;
  }
  void EarlyUpdate() override {
    // Callbacks run by Advance may queue further loads, which would invalidate iterators into
    // loads_. Walking a copy avoids that, and its shared pointers keep each load alive meanwhile.
    auto loads = loads_;
    for (auto& l : loads) SceneManager::Advance(*l, static_cast<size_t>(std::max(1, SceneManager::objectsPerFrame)));
    std::erase_if(loads_, [](auto& l) { return l->isDone(); });
  }
  void OnWorldReset() override { loads_.clear(); }
  std::vector<std::shared_ptr<SceneLoad>> loads_;
};

void SceneManager::RegisterSection(const std::string& key, SectionHandler handler) {
  Sections()[key] = std::move(handler);
}

bool SceneManager::Exists(const std::string& sceneName) {
  std::string error;
  // Only reads the text without parsing it, so a malformed scene file still counts as existing.
  return ReadAssetText(PathOf(sceneName), error).has_value();
}

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn) {
  Listeners().emplace_back(nextListener, std::move(fn));
  return nextListener++;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
  std::erase_if(Listeners(), [id](auto& p) { return p.first == id; });
}

int SceneManager::AddSceneLoadingListener(std::function<void(const std::string&)> fn) {
  LoadingListeners().emplace_back(nextListener, std::move(fn));
  return nextListener++;
}

void SceneManager::RemoveSceneLoadingListener(int id) {
  std::erase_if(LoadingListeners(), [id](auto& p) { return p.first == id; });
}

// The first call only parses the file and creates the empty scene. Later calls build up to
// `budget` objects each, and the one that builds the last object also finishes the load. With 20
// objects and a budget of 8, the calls reach 0, 8, 16 and 20 objects.
void SceneManager::Advance(SceneLoad& load, size_t budget) {
  if (load.done_) return;
  World& w = World::Get();
  const std::string file = PathOf(load.name_);
  // Discards the half-built scene and still marks the load done, so that loops and waiting callers
  // end. Completion callbacks run here too and must check failed(); the scene-loaded listeners are
  // not called.
  auto fail = [&](std::string message) {
    load.error_ = std::move(message);
    Log::Error(load.error_);
    if (load.scene_) w.UnloadScene(*load.scene_);
    load.scene_ = nullptr;
    load.done_ = true;
    load.progress_ = 1.0f;
    for (auto& fn : load.completed_) fn(load);
  };

  if (!load.parsed_) {
    auto loading = LoadingListeners();
    for (auto& [id, fn] : loading) fn(load.name_);
    std::string error;
    auto text = ReadAssetText(file, error);
    if (!text) return fail("Scene '" + load.name_ + "' could not be loaded: " + error);
    // The last argument turns parse exceptions off; bad text yields a discarded value, tested
    // next.
    load.data_ = Json::parse(*text, nullptr, false);
    if (load.data_.is_discarded() || !load.data_.is_object())
      return fail("Scene '" + load.name_ + "' could not be loaded: " + file + ": not a valid JSON object");
    for (auto& [key, value] : load.data_.items()) {
      // Unknown keys are rejected before the scene exists, so the section loop further down finds
      // a registered handler for each key.
      if (key != "name" && key != "objects" && !Sections().count(key))
        return fail("Scene '" + load.name_ + "' could not be loaded: " + file + ": unknown section '" + key + "'");
    }
    if (load.data_.contains("objects") && !load.data_["objects"].is_array())
      return fail("Scene '" + load.name_ + "' could not be loaded: " + file + ": objects must be a list");
    load.scene_ = &w.CreateScene(load.name_);
    load.parsed_ = true;
    load.progress_ = 0.1f;
    return;
  }

  static const Json kEmpty = Json::array();
  const Json& objects = load.data_.contains("objects") ? load.data_["objects"] : kEmpty;
  for (size_t n = 0; n < budget && load.next_ < objects.size(); ++n, ++load.next_) {
    const Json& d = objects[load.next_];
    std::string error;
    // Built inactive: the whole scene wakes together when it is complete.
    Json copy = d;
    // A missing or non-boolean flag counts as active. The wish is kept in built_ because the copy
    // is forced inactive.
    const bool active = !(copy.contains("active") && copy["active"].is_boolean()) || copy["active"].get<bool>();
    copy["active"] = false;
    GameObject* o = Templates::Build(copy, nullptr, load.scene_, file, error, &load.unresolved_);
    if (!o) return fail("Scene '" + load.name_ + "' could not be loaded: " + error);
    load.built_.emplace_back(o, active);
  }
  // At least 1, so a scene without objects does not divide zero by zero. With 8 of 20 built,
  // progress is 0.1 + 0.85 * 0.4 = 0.44.
  const float total = static_cast<float>(std::max<size_t>(1, objects.size()));
  load.progress_ = 0.1f + 0.85f * static_cast<float>(load.next_) / total;
  if (load.next_ < objects.size()) return;

  // Objects of a scene may refer to each other ("/Scene/Container"), so references wait for all.
  for (auto& resolve : load.unresolved_)
    if (auto err = resolve()) return fail("Scene '" + load.name_ + "' could not be loaded: " + *err);
  load.unresolved_.clear();
  for (auto& [key, value] : load.data_.items()) {
    if (key == "name" || key == "objects") continue;
    if (auto err = Sections()[key](value, *load.scene_))
      return fail("Scene '" + load.name_ + "' could not be loaded: " + file + ": " + key + ": " + *err);
  }

  // Every failure returns before this point, so a failed Single load leaves the previous scenes in
  // place.
  if (load.mode_ == LoadSceneMode::Single) {
    std::vector<Scene*> old;
    for (auto& s : w.scenes())
      if (s.get() != load.scene_) old.push_back(s.get());
    for (Scene* s : old) w.UnloadScene(*s);
  }
  // Comes before the activation loop, so code that runs as objects wake already sees this scene as
  // the active one.
  w.SetActiveScene(*load.scene_);
  for (auto& [o, active] : load.built_) {
    // Objects moved to the persistent scene while building stay valid pointers.
    o->SetActive(active);
  }
  load.built_.clear();
  load.progress_ = 1.0f;
  load.done_ = true;
  Log::Infof("Scene loaded: {}", load.name_);
  // Copied so that a listener may add or remove listeners while being called.
  auto listeners = Listeners();
  for (auto& [id, fn] : listeners) fn(*load.scene_, load.mode_);
  for (auto& fn : load.completed_) fn(load);
}

Scene* SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
  SceneLoad load;
  load.name_ = name;
  load.mode_ = mode;
  while (!load.done_) Advance(load, SIZE_MAX);
  // Null after a failure, because the failure path clears scene_.
  return load.scene_;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto load = std::make_shared<SceneLoad>();
  load->name_ = name;
  load->mode_ = mode;
  // Nothing is read yet, so the caller can still attach OnCompleted before the first step runs.
  SceneLoadSystem::Get().loads_.push_back(load);
  return load;
}

bool SceneManager::UnloadScene(const std::string& name) {
  World& w = World::Get();
  Scene* s = w.FindScene(name);
  if (!s) return false;
  w.UnloadScene(*s);
  return true;
}

}  // namespace Engine
