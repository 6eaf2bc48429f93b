/*
 * Owns the list of top-level tweens, steps them each frame and kills them by id, target or all at
 * once. Killing only sets a flag; Prune later releases and erases the flagged nodes. The Busy
 * counter holds Prune back while the list is being walked or callbacks run, so indexes stay valid
 * and nodes stay alive.
 */
#include "engine/core/TweenManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/TweenNode.h"

namespace Engine {

namespace {

void KillNode(TweenNode& n, bool complete) {
  if (n.killed) return;
  // An endless tween has no end to jump to, so it is killed in place. The flag is set after the
  // jump, so callbacks run by it still see a live tween.
  if (complete && n.loops >= 0) {
    ++n.generation;
    n.backwards = false;
    n.delayElapsed = n.delay;
    n.Goto(n.FullDuration(), false);
  }
  n.killed = true;
}

// Drops what a dead tween holds: user callbacks (which may capture handles to it) and children.
void Release(TweenNode& n) {
  n.killed = true;
  n.onUpdate = nullptr;
  n.onComplete = nullptr;
  n.callback = nullptr;
  n.getter = nullptr;
  n.setter = nullptr;
  // Children are marked killed too, so handles to them go dead along with the sequence.
  for (auto& c : n.children) Release(*c.node);
  n.children.clear();
}

}  // namespace

TweenManager::Busy::Busy() { ++Get().busy_; }

TweenManager::Busy::~Busy() {
  TweenManager& m = Get();
  // Busy scopes nest; only the outermost one prunes when it closes.
  if (--m.busy_ == 0) m.Prune();
}

TweenManager& TweenManager::Get() {
  // Never destroyed: the world may outlive any static of ours at exit.
  static TweenManager* manager = [] {
    auto* m = new TweenManager();
    m->order = 100;
    World::Get().AddSystem(m);
    return m;
  }();
  return *manager;
}

void TweenManager::Prune() {
  if (busy_ > 0) return;
  // Killed nodes are released before erasing, since a callback capturing its own handle would
  // otherwise keep the node alive. Nodes taken into a sequence just leave this list.
  std::erase_if(active_, [](const std::shared_ptr<TweenNode>& n) {
    if (n->killed) Release(*n);
    return n->killed || n->nested;
  });
}

void TweenManager::Add(std::shared_ptr<TweenNode> node) {
  // PreLateUpdate compares this with the current frame: a tween made in frame 10 first moves in
  // frame 11.
  node->bornFrame = Time::frameCount();
  active_.push_back(std::move(node));
}

int TweenManager::KillById(std::string_view id, bool complete) {
  int n = 0;
  Busy busy;  // completion callbacks may add or kill tweens while we walk the list
  for (size_t i = 0; i < active_.size(); ++i) {
    // The shared copy keeps the node alive if a callback makes the list grow and reallocate. The
    // size is read again each round, so matching tweens added by callbacks are killed too.
    auto node = active_[i];
    if (!node->killed && !node->nested && node->id == id) {
      KillNode(*node, complete);
      ++n;
    }
  }
  return n;
}

int TweenManager::KillByTarget(const Object* target, bool complete) {
  // Without this, null would match every tween that has no link.
  if (!target) return 0;
  int n = 0;
  Busy busy;
  for (size_t i = 0; i < active_.size(); ++i) {
    auto node = active_[i];
    if (!node->killed && !node->nested && node->target == target) {
      KillNode(*node, complete);
      ++n;
    }
  }
  return n;
}

int TweenManager::KillAll(bool complete) {
  int n = 0;
  Busy busy;
  for (size_t i = 0; i < active_.size(); ++i) {
    auto node = active_[i];
    if (!node->killed && !node->nested) {
      KillNode(*node, complete);
      ++n;
    }
  }
  return n;
}

int TweenManager::ActiveCount() {
  return static_cast<int>(std::count_if(active_.begin(), active_.end(), [](const auto& n) {
    return !n->killed && !n->nested;
  }));
}

void TweenManager::PreLateUpdate() {
  const int64_t frame = Time::frameCount();
  const double scaled = Time::deltaTime();
  const double real = Time::unscaledDeltaTime();
  Busy busy;
  // Indexing, not iterators: callbacks may start new tweens (they wait for the next frame).
  for (size_t i = 0; i < active_.size(); ++i) {
    std::shared_ptr<TweenNode> node = active_[i];
    if (node->killed || node->nested || node->bornFrame >= frame) continue;
    if (node->target) {
      auto life = node->targetLife.lock();
      // Catches a target that died without its destroy notice reaching this tween, before its
      // setter can touch the object.
      if (!life || !life->alive) {
        node->killed = true;
        continue;
      }
    }
    // With deltas of 0.008 scaled and 0.016 real, a tween at time scale 2 advances by 0.016, or by
    // 0.032 if it ignores the game's scale.
    node->Advance((node->ignoreTimeScale ? real : scaled) * node->timeScale);
  }
}

// Does not complete the tweens, so none jumps to its end on an object that is going away.
void TweenManager::OnObjectDestroyed(GameObject& object) { KillByTarget(&object, false); }

void TweenManager::OnComponentDestroyed(Component& component) { KillByTarget(&component, false); }

void TweenManager::OnWorldReset() { KillAll(false); }

}  // namespace Engine
