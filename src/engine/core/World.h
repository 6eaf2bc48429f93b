#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

struct RoutineState;

// A loaded scene: a name and its root objects.
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<GameObject>>& rootObjects() const { return roots_; }
  // Root object by name, or a path below it ("Canvas/Panel").
  GameObject* Find(const std::string& path) const;
  bool persistent() const { return persistent_; }

 private:
  friend class World;
  friend class GameObject;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  bool persistent_ = false;
};

// A platform service stepped by the world (physics, rendering, input, audio, ...). Hooks run
// in the order of `order` (lower first) at their point of the frame.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void EarlyUpdate() {}               // before everything else in the frame (input)
  virtual void FixedStep(float /*dt*/) {}     // after FixedUpdate of every component (physics)
  virtual void PreLateUpdate() {}             // after Update and routines
  virtual void Render() {}                    // after LateUpdate
  virtual void EndOfFrame() {}                // after end-of-frame routines, before destruction
  virtual void OnObjectDestroyed(GameObject&) {}
  virtual void OnComponentDestroyed(Component&) {}
  virtual void OnWorldReset() {}              // after World::Reset removed every object
  int order = 0;
};

struct FrameTimings {
  double updateMs = 0;   // start, update, routines, delayed calls, late update
  double physicsMs = 0;  // fixed updates and physics steps
  double renderMs = 0;
};

// The frame loop. Order of one Step():
//   1. system EarlyUpdate (input, scene loading)
//   2. Start for components not yet started
//   3. each fixed step: FixedUpdate, system FixedStep (physics and its contact events)
//   4. Start again (objects created by physics events), Update, routines, delayed calls
//   5. system PreLateUpdate, LateUpdate
//   6. system Render
//   7. end-of-frame routines, system EndOfFrame, then deferred destruction
class World {
 public:
  static World& Get();

  void Step(float realDeltaSeconds);
  // Runs Start for every component waiting for it, and for the ones those Starts create, as
  // the next frame would before anything else: a driver that acts on a freshly loaded scene
  // (a scenario's first steps) then acts after the scene has set itself up, not before.
  void StartPending();
  // Removes every object, routine, call and system-independent state; systems stay.
  void Reset();

  Scene& activeScene();
  void SetActiveScene(Scene& scene);
  Scene& CreateScene(const std::string& name);
  Scene* FindScene(const std::string& name);
  // The scene of objects that survive scene loads.
  Scene& persistentScene();
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Destroys every object of the scene now and removes it (the active scene moves on).
  void UnloadScene(Scene& scene);
  static void DontDestroyOnLoad(GameObject* object);

  // Deferred destruction, at the end of this frame (or after `delay` game seconds).
  static void Destroy(GameObject* object, float delay = 0.0f);
  static void Destroy(Component* component, float delay = 0.0f);
  // Destroys now; only for tools and tests that own the whole world.
  void DestroyImmediate(GameObject* object);

  // While a batch is open, new components wait to be woken until the batch closes, so a
  // template's components all see each other's fields when Awake runs.
  void BeginBatch();
  void EndBatch();

  void AddSystem(WorldSystem* system);
  void RemoveSystem(WorldSystem* system);

  // Application events.
  void SetPaused(bool paused);
  void Quit();

  // Every live object, depth first, scenes in load order.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  size_t objectCount() const;
  const FrameTimings& lastFrame() const { return lastFrame_; }

  // Internals used by GameObject, Component and routines.
  void OnComponentAttached(Component& c);
  void EnableBehaviour(Component& c);
  void DisableBehaviour(Component& c);
  void WakeComponent(Component& c);
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(Component& owner, RoutineHandle handle);
  void StopAllRoutines(Component& owner);
  void AddInvoke(Component& owner, const std::string& name, double delay, double rate,
                 std::function<void()> fn);
  void CancelInvoke(Component& owner, const std::string* name);
  bool IsInvoking(const Component& owner, const std::string& name) const;
  void DetachFromParent(GameObject* object, std::unique_ptr<GameObject>& out);

  World();
  ~World();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  FrameTimings lastFrame_;

  void RunStarts();
  void RunRoutines(bool endOfFrame, bool fixedStep);
  void Resume(RoutineState& routine);
  // Stops the owner's routines and destroys their frames now, unless running.
  void EndRoutines(Component& owner);
  // True while a routine of a component of `root` or below it is on the stack.
  bool RunsRoutineOf(const GameObject& root) const;
  // Frees the object and what hangs from it, or, when one of their routines is running right
  // now, keeps the memory until no routine is on the stack.
  void FreeObject(std::unique_ptr<GameObject> object);
  void FreeDeadObjects();
  void RunInvokes();
  void ProcessDestroyQueue();
  void DestroyObjectNow(GameObject* object);
  // Everything destroying does short of taking the object out of the tree and freeing it.
  void TearDown(GameObject* object);
  // Takes out and frees torn-down objects, one pass over each list they sit in.
  void FreeTornDown(std::vector<std::pair<GameObject*, std::weak_ptr<LifeToken>>>& objects);
  void DestroyComponentNow(Component* c);
};

}  // namespace Engine
