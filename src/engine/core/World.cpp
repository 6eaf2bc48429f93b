/*
 * Owns the scenes and drives the objects in them frame by frame. Step fixes the order of a frame:
 * starts, fixed steps, updates, routines, delayed calls, late updates, rendering, and last the
 * destroy queue. Destroy only queues, and ProcessDestroyQueue later runs the hooks through
 * TearDown and releases the memory through FreeTornDown, while the immediate paths do both at
 * once. User code can add, disable or destroy things during these walks, so lists are walked by
 * index, slots are nulled or entries flagged, and removal waits for a later point. Memory whose
 * own routine is still running is held until no routine is on the stack.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/RoutineState.h"
#include "engine/core/SafeCall.h"
#include "engine/core/Time.h"

namespace Engine {

namespace {

// Frame steps are floats; a wait that ends within this much of now is due, so a timer of
// 0.3 s is not a frame late for the rounding of ten 0.03 s steps.
constexpr double kTimeSlack = 1e-5;

double NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is changed, so differences between two
  // readings stay meaningful.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A delayed call. The owner is a bare pointer, so the life token has to be checked before it is
// used; due is in game time.
struct InvokeEntry {
  Component* owner;
  std::weak_ptr<LifeToken> life;
  std::string name;
  double due;
  double rate;  // < 0: once
  std::function<void()> fn;
  bool cancelled = false;
};

// A destroy request for an object or a component. The pointer is kept as the common base, and
// isComponent tells which type to cast it back to.
struct PendingDestroy {
  Object* object;
  std::weak_ptr<LifeToken> life;
  bool isComponent;
  double due;
};

}  // namespace

struct World::Impl {
  // Components that get update calls, in the order they were enabled. A disabled one leaves a null
  // slot behind, and behaviourIndex_ in the component names its slot.
  std::vector<Component*> behaviours;
  size_t behaviourHoles = 0;
  std::vector<Component*> pendingStart;
  int batchDepth = 0;
  // Components attached while a batch is open; they wake when the outermost batch ends.
  std::vector<Ref<Component>> batchPending;
  std::vector<std::unique_ptr<RoutineState>> routines;
  uint64_t nextRoutineId = 1;
  int routinesOnStack = 0;  // resumes in progress, nested when a routine starts another
  // What was destroyed from inside one of its own routines: the routine is still running on
  // this object's memory, so the memory is freed only once no routine is on the stack.
  std::vector<std::unique_ptr<GameObject>> deadObjects;
  std::vector<std::unique_ptr<Component>> deadComponents;
  std::vector<InvokeEntry> invokes;
  std::vector<PendingDestroy> destroyQueue;
  std::vector<WorldSystem*> systems;
  // Game time not yet used up by fixed steps, carried from frame to frame.
  double fixedAccumulator = 0;
  std::unique_ptr<Scene> persistent;
};

World& World::Get() {
  static World world;
  return world;
}

World::World() : impl_(std::make_unique<Impl>()) {
  // Held apart from scenes_, so FindScene does not return it and unloading cannot remove it.
  impl_->persistent = std::make_unique<Scene>("DontDestroyOnLoad");
  impl_->persistent->persistent_ = true;
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  active_ = scenes_.back().get();
}

World::~World() = default;

// ---------------------------------------------------------------- scenes

GameObject* Scene::Find(const std::string& path) const {
  const size_t slash = path.find('/');
  // For "a/b/c" this is "a", and the rest, "b/c", is looked up below that root. Without a slash
  // the whole path is the name.
  const std::string first = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() == first && !r->isPendingDestroy()) {
      return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
    }
  }
  return nullptr;
}

Scene& World::activeScene() { return *active_; }
void World::SetActiveScene(Scene& scene) {
  // The persistent scene can't become the active one.
  if (!scene.persistent()) active_ = &scene;
}

Scene& World::CreateScene(const std::string& name) {
  scenes_.push_back(std::make_unique<Scene>(name));
  return *scenes_.back();
}

Scene* World::FindScene(const std::string& name) {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene& World::persistentScene() { return *impl_->persistent; }

void World::UnloadScene(Scene& scene) {
  // The persistent scene lives as long as the world, so a request to unload it is ignored.
  if (scene.persistent()) return;
  while (!scene.roots_.empty()) DestroyObjectNow(scene.roots_.back().get());
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  // Must be worked out before the erase, which frees the scene.
  const bool wasActive = active_ == &scene;
  scenes_.erase(it);
  // At least one scene is kept, so active_ has something to point to.
  if (scenes_.empty()) scenes_.push_back(std::make_unique<Scene>("Untitled"));
  if (wasActive) active_ = scenes_.front().get();
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  World& w = Get();
  // The whole tree moves, even when the call names a child deep inside it.
  GameObject* root = object->root();
  if (root->scene_ == w.impl_->persistent.get()) return;
  std::unique_ptr<GameObject> owned;
  w.DetachFromParent(root, owned);
  if (!owned) return;
  Scene* p = w.impl_->persistent.get();
  // The scene pointer has to change throughout the subtree, because a root is later looked up in
  // the roots of the scene it names.
  std::function<void(GameObject&)> setScene = [&](GameObject& o) {
    o.scene_ = p;
    for (auto& ch : o.children_) setScene(*ch);
  };
  setScene(*owned);
  p->roots_.push_back(std::move(owned));
}

// Hands ownership of the object to the caller. If the object is not in its parent's or scene's
// list, out is left as it was, and callers take an empty result to mean there is nothing more to
// do.
void World::DetachFromParent(GameObject* object, std::unique_ptr<GameObject>& out) {
  auto& list = object->parent_ ? object->parent_->children_ : object->scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
  if (it == list.end()) return;
  out = std::move(*it);
  list.erase(it);
}

// Visits a parent before its children, and the persistent scene last. The size is read again on
// each turn, so children that fn appends to an object are visited too.
void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (auto& s : scenes_)
    for (size_t i = 0; i < s->roots_.size(); ++i) walk(*s->roots_[i]);
  for (size_t i = 0; i < impl_->persistent->roots_.size(); ++i) walk(*impl_->persistent->roots_[i]);
}

size_t World::objectCount() const {
  size_t n = 0;
  ForEachObject([&](GameObject&) { ++n; });
  return n;
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAttached(Component& c) {
  // Inside a batch nothing wakes yet, so an object's parts can be put together before the first
  // Awake runs.
  if (impl_->batchDepth > 0) {
    impl_->batchPending.emplace_back(&c);
    return;
  }
  if (c.gameObject()->activeInHierarchy()) WakeComponent(c);
}

void World::WakeComponent(Component& c) {
  if (!c.awoken_) {
    // Set before the call, so Awake is not entered a second time if it leads back here.
    c.awoken_ = true;
    SafeCall(c, "Awake", [&] { c.Awake(); });
  }
  // Checked after Awake, which may itself have disabled or destroyed the component or switched its
  // object off.
  if (c.enabled_ && !c.isPendingDestroy() && c.gameObject()->activeInHierarchy()) EnableBehaviour(c);
}

void World::EnableBehaviour(Component& c) {
  // Repeated calls do nothing, and OnEnable does not come before Awake.
  if (c.enabledCalled_ || !c.awoken_) return;
  c.enabledCalled_ = true;
  c.behaviourIndex_ = static_cast<int>(impl_->behaviours.size());
  impl_->behaviours.push_back(&c);
  // Start runs once in a component's life, so enabling it again after that queues nothing.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    impl_->pendingStart.push_back(&c);
  }
  SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::DisableBehaviour(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  if (c.behaviourIndex_ >= 0 && c.behaviourIndex_ < static_cast<int>(impl_->behaviours.size()) &&
      impl_->behaviours[c.behaviourIndex_] == &c) {
    // The slot is nulled, not erased, because Step may be walking this list by index and a shift
    // would make it skip a component. Step closes the gaps at the end of a frame.
    impl_->behaviours[c.behaviourIndex_] = nullptr;
    impl_->behaviourHoles++;
  }
  c.behaviourIndex_ = -1;
  SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::BeginBatch() { impl_->batchDepth++; }

void World::EndBatch() {
  if (impl_->batchDepth == 0) return;
  // Batches nest; only the outermost end goes on to wake the components.
  if (--impl_->batchDepth > 0) return;
  // The list is taken out first. The depth is back at 0 by now, so a component attached from
  // within an Awake wakes directly instead of joining this list.
  auto pending = std::move(impl_->batchPending);
  impl_->batchPending.clear();
  for (auto& ref : pending) {
    Component* c = ref.Get();
    if (c && !c->isPendingDestroy() && c->gameObject()->activeInHierarchy()) WakeComponent(*c);
  }
}

void World::RunStarts() {
  // Components enabled by a Start go into the emptied list and wait for the next RunStarts.
  auto pending = std::move(impl_->pendingStart);
  impl_->pendingStart.clear();
  for (Component* c : pending) {
    c->startQueued_ = false;
    // A component disabled before its turn is passed over. Its queued flag is already cleared, so
    // enabling it later queues its Start again.
    if (c->started_ || !c->enabledCalled_) continue;
    c->started_ = true;
    SafeCall(*c, "Start", [&] { c->Start(); });
  }
}

void World::StartPending() {
  // Bounded: a Start that always creates another waiting component must not hang the caller;
  // what is left starts with the next frame as usual.
  for (int round = 0; round < 16 && !impl_->pendingStart.empty(); ++round) RunStarts();
}

// Runs one frame. The order of the calls below is what components and systems rely on, so moving
// one changes what they see of each other within the frame.
void World::Step(float realDeltaSeconds) {
  Time::BeginFrame(realDeltaSeconds);
  FrameTimings t;

  for (auto* s : impl_->systems) s->EarlyUpdate();

  double t0 = NowMs();
  // Runs ahead of the fixed steps, so a component waiting since the last frame has had its Start
  // before its first FixedUpdate.
  RunStarts();
  double tUpdate = NowMs() - t0;

  t0 = NowMs();
  impl_->fixedAccumulator += Time::deltaTime();
  const float fixed = Time::fixedDeltaTime;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The small tolerance
  // keeps rounding from putting a step off to the next frame, and a step of 0 or less skips the
  // loop, which would otherwise not end.
  while (fixed > 0 && impl_->fixedAccumulator >= fixed - 1e-7) {
    impl_->fixedAccumulator -= fixed;
    Time::BeginFixedStep();
    auto& b = impl_->behaviours;
    for (size_t i = 0; i < b.size(); ++i) {
      Component* c = b[i];
      // A component enabled during this walk is appended and met here, but it gets no update
      // before its Start has run.
      if (c && c->started_) SafeCall(*c, "FixedUpdate", [&] { c->FixedUpdate(); });
    }
    for (auto* s : impl_->systems) s->FixedStep(fixed);
    RunRoutines(false, true);
    Time::EndFixedStep();
  }
  t.physicsMs = NowMs() - t0;

  t0 = NowMs();
  // Components that appeared during the fixed steps get their Start here and so join this frame's
  // Update.
  RunStarts();
  {
    auto& b = impl_->behaviours;
    for (size_t i = 0; i < b.size(); ++i) {
      Component* c = b[i];
      if (c && c->started_) SafeCall(*c, "Update", [&] { c->Update(); });
    }
  }
  RunRoutines(false, false);
  RunInvokes();
  for (auto* s : impl_->systems) s->PreLateUpdate();
  {
    auto& b = impl_->behaviours;
    for (size_t i = 0; i < b.size(); ++i) {
      Component* c = b[i];
      if (c && c->started_) SafeCall(*c, "LateUpdate", [&] { c->LateUpdate(); });
    }
  }
  t.updateMs = tUpdate + (NowMs() - t0);

  t0 = NowMs();
  for (auto* s : impl_->systems) s->Render();
  t.renderMs = NowMs() - t0;

  // Resumes the routines that wait for the end of the frame, now that the systems have rendered.
  RunRoutines(true, false);
  for (auto* s : impl_->systems) s->EndOfFrame();
  // Queued objects stay in the tree until this point, so the update and render code above can
  // still meet them.
  ProcessDestroyQueue();

  // Compact the update list once enough slots are empty; order is kept.
  auto& b = impl_->behaviours;
  // With 70 holes, a list of 200 slots is packed (280 > 200) and one of 400 is not. The two
  // conditions keep the cost of the copy rare. It must stay outside the loops above, which hold
  // indices into the list.
  if (impl_->behaviourHoles > 64 && impl_->behaviourHoles * 4 > b.size()) {
    size_t w = 0;
    for (size_t r = 0; r < b.size(); ++r) {
      if (!b[r]) continue;
      b[w] = b[r];
      b[w]->behaviourIndex_ = static_cast<int>(w);
      ++w;
    }
    b.resize(w);
    impl_->behaviourHoles = 0;
  }
  lastFrame_ = t;
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return {};
  if (owner.isPendingDestroy() || !owner.gameObject() || !owner.gameObject()->activeInHierarchy()) {
    Log::Warningf("Routine not started: {} on '{}' is inactive", owner.TypeName(),
                  owner.gameObject() ? owner.gameObject()->name() : std::string("?"));
    return {};
  }
  auto st = std::make_unique<RoutineState>();
  st->id = impl_->nextRoutineId++;
  st->owner = &owner;
  st->ownerLife = owner.lifeToken();
  st->root = routine.release();
  // The promise points back at its state, whose address stays the same when the list grows,
  // because the list holds pointers.
  st->root.promise().state = st.get();
  st->leaf = st->root;
  RoutineState* raw = st.get();
  impl_->routines.push_back(std::move(st));
  // Runs at once up to its first wait.
  const uint64_t id = raw->id;
  // The routine may already be finished, stopped or without a frame when this returns; its entry
  // stays in the list until RunRoutines clears it.
  Resume(*raw);
  return {id};
}

void World::Resume(RoutineState& r) {
  // While this is set, EndRoutines, RunRoutines and Reset leave the frame alone, since destroying
  // a coroutine that is not suspended is undefined.
  r.running = true;
  ++impl_->routinesOnStack;
  r.leaf.resume();
  --impl_->routinesOnStack;
  r.running = false;
  // An exception from the routine is kept in the root's promise; it is thrown again here just to
  // log its text, and the routine counts as done.
  if (auto& err = r.root.promise().error) {
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& e) {
      Log::Errorf("Routine of {} failed: {}", r.owner->TypeName(), e.what());
    } catch (...) {
      Log::Errorf("Routine of {} failed", r.owner->TypeName());
    }
    r.done = true;
  }
  // The owner died while this routine ran: its frame goes now, while the owner's memory is
  // still held, so the frame's locals end against a live object.
  auto life = r.ownerLife.lock();
  if (r.root && (!life || !life->alive)) {
    r.stopped = true;
    // The handle is emptied before the frame is destroyed, so code reached from the destructors of
    // its locals can't destroy it twice.
    std::exchange(r.root, {}).destroy();
  }
  // Has to come last, as the lines above still use the owner. Nested resumes leave the freeing to
  // the outermost one.
  if (impl_->routinesOnStack == 0) FreeDeadObjects();
}

void World::FreeDeadObjects() {
  // Their destructors may destroy more; take the lists first.
  while (!impl_->deadObjects.empty() || !impl_->deadComponents.empty()) {
    auto objects = std::move(impl_->deadObjects);
    auto components = std::move(impl_->deadComponents);
    impl_->deadObjects.clear();
    impl_->deadComponents.clear();
  }
}

// Only marks the routine, which may be the caller itself; RunRoutines frees it later. Both id and
// owner must match, so a handle passed with another component stops nothing.
void World::StopRoutine(Component& owner, RoutineHandle handle) {
  for (auto& r : impl_->routines)
    if (r->id == handle.id && r->owner == &owner) r->stopped = true;
}

void World::StopAllRoutines(Component& owner) {
  for (auto& r : impl_->routines)
    if (r->owner == &owner) r->stopped = true;
}

void World::EndRoutines(Component& owner) {
  // A routine's frame may hold locals whose destructors reach into the owner, so frames are
  // destroyed before the owner is freed; a running one ends as soon as it gives control back.
  std::vector<Routine::Handle> frames;
  for (auto& r : impl_->routines) {
    if (r->owner != &owner) continue;
    r->stopped = true;
    // Frames are collected first and destroyed after the loop, because a destructor that starts a
    // routine would grow the list being walked.
    if (!r->running && r->root) frames.push_back(std::exchange(r->root, {}));
  }
  for (Routine::Handle h : frames) h.destroy();
}

// Tells whether any component in this subtree owns a routine that is on the stack now, which means
// its memory can't be freed yet.
bool World::RunsRoutineOf(const GameObject& root) const {
  if (impl_->routinesOnStack == 0) return false;
  std::unordered_set<const Component*> owners;
  std::function<void(const GameObject&)> gather = [&](const GameObject& o) {
    for (const auto& c : o.components_) owners.insert(c.get());
    for (const auto& ch : o.children_) gather(*ch);
  };
  gather(root);
  for (const auto& r : impl_->routines)
    if (r->running && owners.count(r->owner)) return true;
  return false;
}

void World::FreeObject(std::unique_ptr<GameObject> object) {
  if (!object) return;
  if (!RunsRoutineOf(*object)) {
    object.reset();
    return;
  }
  // The memory stays for now, so the life tokens are switched off by hand; whoever checks one then
  // sees the object as dead.
  std::function<void(GameObject&)> kill = [&](GameObject& o) {
    o.life_->alive = false;
    for (auto& c : o.components_) c->life_->alive = false;
    for (auto& ch : o.children_) kill(*ch);
  };
  kill(*object);
  impl_->deadObjects.push_back(std::move(object));
}

// Resumes the routines whose wait is over. Step calls it at three points of the frame, and the two
// flags say which: both false is the normal point after Update, where waits for frames, time and
// conditions are tested.
void World::RunRoutines(bool endOfFrame, bool fixedStep) {
  auto& list = impl_->routines;
  const int64_t frame = Time::frameCount();
  // A resumed routine may start others, which are appended and reached in this same pass. The
  // pointer taken below stays valid when the list grows.
  for (size_t i = 0; i < list.size(); ++i) {
    RoutineState* r = list[i].get();
    if (r->done || r->stopped) continue;
    auto life = r->ownerLife.lock();
    if (!life || !life->alive) {
      r->stopped = true;
      continue;
    }
    bool ready = false;
    using K = RoutineWait::Kind;
    switch (r->wait.kind) {
      case K::EndOfFrame: ready = endOfFrame; break;
      case K::FixedStep: ready = fixedStep; break;
      default:
        if (endOfFrame || fixedStep) break;
        switch (r->wait.kind) {
          // A wait recorded with this frame's number is not over before the next frame.
          case K::NextFrame: ready = frame > r->waitFrame; break;
          case K::Frames: ready = frame >= r->wait.frames; break;
          case K::GameSeconds: ready = Time::time() >= r->wait.until - kTimeSlack; break;
          case K::RealSeconds: ready = Time::unscaledTime() >= r->wait.until - kTimeSlack; break;
          case K::Until: {
            Component* owner = r->owner;
            // A wait without a condition is over at once.
            SafeCall(*owner, "routine condition", [&] { ready = !r->wait.condition || r->wait.condition(); });
            break;
          }
          default: break;
        }
    }
    if (!ready) continue;
    Resume(*r);
  }
  // Finished and stopped routines are freed here, never while one of them runs. A frame's
  // destructors may start routines, so the list is settled before any frame goes.
  std::vector<Routine::Handle> frames;
  std::erase_if(list, [&](const std::unique_ptr<RoutineState>& r) {
    if ((r->done || r->stopped) && !r->running) {
      // Only the handle is noted here; the state is erased with the list entry and the frame is
      // destroyed after it.
      if (r->root) frames.push_back(r->root);
      return true;
    }
    return false;
  });
  for (Routine::Handle h : frames) h.destroy();
}

// ---------------------------------------------------------------- delayed calls

void World::AddInvoke(Component& owner, const std::string& name, double delay, double rate,
                      std::function<void()> fn) {
  // A negative delay counts as 0. A negative rate marks a call that runs once, while 0 repeats it
  // on each run of the list.
  impl_->invokes.push_back({&owner, owner.lifeToken(), name, Time::time() + std::max(0.0, delay), rate,
                            std::move(fn)});
}

// A null name cancels all calls of the owner. Entries are only marked, because RunInvokes may be
// walking the list; it erases them when it is through.
void World::CancelInvoke(Component& owner, const std::string* name) {
  for (auto& e : impl_->invokes)
    if (e.owner == &owner && (!name || e.name == *name)) e.cancelled = true;
}

bool World::IsInvoking(const Component& owner, const std::string& name) const {
  for (auto& e : impl_->invokes)
    if (e.owner == &owner && e.name == name && !e.cancelled) return true;
  return false;
}

void World::RunInvokes() {
  const double now = Time::time();
  auto& list = impl_->invokes;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].cancelled || list[i].due > now + kTimeSlack) continue;
    auto life = list[i].life.lock();
    if (!life || !life->alive) {
      list[i].cancelled = true;
      continue;
    }
    Component* owner = list[i].owner;
    auto fn = list[i].fn;  // the list may grow while it runs
    if (list[i].rate < 0) {
      // Marked before the call, so IsInvoking no longer counts it while fn runs and fn can
      // schedule the same name again.
      list[i].cancelled = true;
    } else {
      // Counted from the due time, not from now, so the rhythm does not drift. An entry runs once
      // per pass: due 1.0, rate 0.5 and now 2.2 give one call and a due time of 1.5, and the next
      // frame makes the next call.
      list[i].due += list[i].rate;
    }
    SafeCall(*owner, "Invoke", [&] { fn(); });
  }
  std::erase_if(list, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject* object, float delay) {
  if (!object || object->isPendingDestroy()) return;
  World& w = Get();
  // Only a destroy without delay marks the object at once. A delayed one looks alive until it
  // falls due, so it can still be destroyed earlier, and the stale request is then dropped by its
  // life token.
  if (delay <= 0) object->pendingDestroy_ = true;
  w.impl_->destroyQueue.push_back({object, object->lifeToken(), false, Time::time() + std::max(0.0f, delay)});
}

void World::Destroy(Component* component, float delay) {
  if (!component || component->isPendingDestroy()) return;
  World& w = Get();
  if (delay <= 0) component->pendingDestroy_ = true;
  w.impl_->destroyQueue.push_back({component, component->lifeToken(), true, Time::time() + std::max(0.0f, delay)});
}

void World::ProcessDestroyQueue() {
  const double now = Time::time();
  // OnDestroy hooks may destroy more; keep going until the due part of the queue is empty.
  for (int pass = 0; pass < 16; ++pass) {
    // One pass splits the queue, both parts in their order (a clear queues thousands).
    std::vector<PendingDestroy> due, later;
    for (PendingDestroy& d : impl_->destroyQueue) (d.due <= now + kTimeSlack ? due : later).push_back(std::move(d));
    // Swapped back before any hook runs, so what the hooks destroy lands in the live queue and is
    // found by the next pass.
    impl_->destroyQueue.swap(later);
    if (due.empty()) break;
    // Objects are torn down in queue order and taken out of the tree together at the end of
    // the pass: taking each out at once would move its later siblings every time.
    std::vector<std::pair<GameObject*, std::weak_ptr<LifeToken>>> torn;
    for (auto& d : due) {
      auto life = d.life.lock();
      if (!life || !life->alive) continue;
      if (d.isComponent) {
        DestroyComponentNow(static_cast<Component*>(d.object));
      } else {
        auto* o = static_cast<GameObject*>(d.object);
        // Already torn down in this pass together with an ancestor, which will take it along.
        if (o->tornDown_) continue;
        TearDown(o);
        torn.emplace_back(o, d.life);
      }
    }
    FreeTornDown(torn);
  }
}

// Takes objects that were torn down out of their parents or scenes and then frees them. Each
// sibling list is packed once, however many of its members leave.
void World::FreeTornDown(std::vector<std::pair<GameObject*, std::weak_ptr<LifeToken>>>& objects) {
  std::unordered_set<GameObject*> leaving;
  std::vector<std::vector<std::unique_ptr<GameObject>>*> lists;
  auto gone = [](const std::weak_ptr<LifeToken>& life) {
    auto l = life.lock();
    return !l || !l->alive;
  };
  for (auto& [o, life] : objects) {
    if (gone(life)) continue;  // freed meanwhile with an ancestor
    leaving.insert(o);
    lists.push_back(o->parent_ ? &o->parent_->children_ : &o->scene_->roots_);
  }
  // Siblings add the same list several times; sorting brings the repeats together so that unique
  // can drop them.
  std::sort(lists.begin(), lists.end());
  lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
  // Holds what was taken out until the last list is packed, since a list may belong to an object
  // that is leaving too. Freeing earlier could leave a pointer to a list that no longer exists.
  std::unordered_map<GameObject*, std::unique_ptr<GameObject>> owned;
  for (auto* list : lists) {
    size_t w = 0;
    for (size_t r = 0; r < list->size(); ++r) {
      if (leaving.count((*list)[r].get())) {
        GameObject* o = (*list)[r].get();
        owned.emplace(o, std::move((*list)[r]));
      } else {
        // Packs the survivors toward the front in their old order; with B leaving A, B, C, only C
        // moves.
        if (w != r) (*list)[w] = std::move((*list)[r]);
        ++w;
      }
    }
    list->resize(w);
  }
  // Freed in the order they were destroyed.
  for (auto& [o, life] : objects) {
    // Checked again, because the destructors of objects freed earlier in this loop may have taken
    // this one along.
    if (gone(life)) continue;
    if (auto it = owned.find(o); it != owned.end()) FreeObject(std::move(it->second));
  }
}

void World::DestroyImmediate(GameObject* object) {
  if (object) DestroyObjectNow(object);
}

// The hooks come first, while the component is still whole and attached: OnDisable, then OnDestroy
// if it ever woke. Its routines, delayed calls and queued Start follow, then the systems are told,
// and the memory goes last.
void World::DestroyComponentNow(Component* c) {
  c->pendingDestroy_ = true;
  DisableBehaviour(*c);
  if (c->awoken_) SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
  EndRoutines(*c);
  CancelInvoke(*c, nullptr);
  std::erase(impl_->pendingStart, c);
  for (auto* s : impl_->systems) s->OnComponentDestroyed(*c);
  GameObject* owner = c->gameObject();
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
  if (it == list.end()) return;
  std::unique_ptr<Component> owned = std::move(*it);
  list.erase(it);
  // One of its own routines is calling, so the memory is parked and marked dead until Resume frees
  // it. Otherwise the component is freed as owned leaves scope.
  if (impl_->routinesOnStack > 0 && std::any_of(impl_->routines.begin(), impl_->routines.end(), [&](auto& r) {
        return r->running && r->owner == c;
      })) {
    c->life_->alive = false;
    impl_->deadComponents.push_back(std::move(owned));
  }
}

void World::DestroyObjectNow(GameObject* object) {
  // Torn down by a pass of the queue already: only taking it out is left.
  if (!object->tornDown_) TearDown(object);
  std::unique_ptr<GameObject> owned;
  DetachFromParent(object, owned);
  FreeObject(std::move(owned));
}

void World::TearDown(GameObject* object) {
  // Gather the subtree first: disable everything, then OnDestroy. A descendant torn down
  // already in this pass is left out, as it would be gone by now.
  std::vector<GameObject*> subtree;
  std::function<void(GameObject*)> gather = [&](GameObject* o) {
    o->pendingDestroy_ = true;
    o->tornDown_ = true;
    subtree.push_back(o);
    for (auto& ch : o->children_)
      if (!ch->tornDown_) gather(ch.get());
  };
  gather(object);
  // Disabling the whole subtree is a pass of its own, so no OnDestroy in it runs while another of
  // its components still counts as enabled.
  for (GameObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) DisableBehaviour(*o->components_[i]);
  for (GameObject* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      c->pendingDestroy_ = true;
      if (c->awoken_) SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
      EndRoutines(*c);
      CancelInvoke(*c, nullptr);
      std::erase(impl_->pendingStart, c);
      for (auto* s : impl_->systems) s->OnComponentDestroyed(*c);
    }
    // Systems hear of an object after its components, and of a parent before its children.
    for (auto* s : impl_->systems) s->OnObjectDestroyed(*o);
  }
}

// ---------------------------------------------------------------- systems and app events

void World::AddSystem(WorldSystem* system) {
  // Adding a system twice has no effect, so it is not called twice a frame.
  if (std::find(impl_->systems.begin(), impl_->systems.end(), system) != impl_->systems.end()) return;
  impl_->systems.push_back(system);
  // Lower order runs first; the stable sort keeps systems of equal order as they were added.
  std::stable_sort(impl_->systems.begin(), impl_->systems.end(),
                   [](WorldSystem* a, WorldSystem* b) { return a->order < b->order; });
}

void World::RemoveSystem(WorldSystem* system) { std::erase(impl_->systems, system); }

void World::SetPaused(bool paused) {
  ForEachObject([&](GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      // Disabled components are told as well, as long as they have had their Awake.
      if (c->awoken_) SafeCall(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
  });
}

void World::Quit() {
  ForEachObject([&](GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c->awoken_) SafeCall(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
  });
}

// Brings the world back to one empty scene. Objects go first, while scenes and systems are still
// there for their hooks to use. Systems stay registered and are told at the end, and routine ids
// go on counting, so an old handle can't match a new routine.
void World::Reset() {
  for (auto& s : scenes_)
    while (!s->roots_.empty()) DestroyObjectNow(s->roots_.back().get());
  while (!impl_->persistent->roots_.empty()) DestroyObjectNow(impl_->persistent->roots_.back().get());
  // Every owner is gone and took its routines' frames along; what is left is running (Reset
  // called from a routine) and ends when it gives control back.
  std::vector<Routine::Handle> frames;
  std::erase_if(impl_->routines, [&](const std::unique_ptr<RoutineState>& r) {
    // A running routine keeps its entry, because Resume still uses that state when control comes
    // back to it.
    if (r->running) return false;
    if (r->root) frames.push_back(r->root);
    return true;
  });
  for (Routine::Handle h : frames) h.destroy();
  impl_->invokes.clear();
  impl_->destroyQueue.clear();
  impl_->behaviours.clear();
  impl_->behaviourHoles = 0;
  impl_->pendingStart.clear();
  impl_->batchPending.clear();
  impl_->batchDepth = 0;
  impl_->fixedAccumulator = 0;
  scenes_.clear();
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  // Must follow the lines above, since clearing the scenes freed the one active_ pointed to.
  active_ = scenes_.back().get();
  Time::Reset();
  for (auto* s : impl_->systems) s->OnWorldReset();
}

}  // namespace Engine
