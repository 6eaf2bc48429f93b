/*
 * Builds and edits the object tree: each object is owned by its parent's child list or, without a
 * parent, by its scene's root list, while parent_ and scene_ are plain back pointers. Creation and
 * reparenting keep the owning list and those pointers in step. Activity is worked out by walking
 * up the parents, and when a flag or a move changes the result, the change runs down the subtree
 * through World's component calls.
 */
#include "engine/core/GameObject.h"

#include <functional>

#include "engine/core/World.h"

namespace Engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Children and components go first so their handles read as gone with us.
  children_.clear();
  // Members would otherwise be destroyed in reverse order of declaration, components_ before
  // children_.
  components_.clear();
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
  World& w = World::Get();
  auto obj = std::unique_ptr<GameObject>(new GameObject(name));
  GameObject* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    raw->scene_ = parent->scene_;
    parent->children_.push_back(std::move(obj));
  } else {
    Scene& s = w.activeScene();
    raw->scene_ = &s;
    s.roots_.push_back(std::move(obj));
  }
  raw->transform_.MarkDirty();
  return raw;
}

GameObject* GameObject::CreateInScene(const std::string& name, Scene& scene) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(name));
  GameObject* raw = obj.get();
  raw->scene_ = &scene;
  scene.roots_.push_back(std::move(obj));
  return raw;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  // Below an inactive parent both values are false, so the flag changes but no hooks run.
  const bool now = activeInHierarchy();
  if (was != now) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool becameActive) {
  World& w = World::Get();
  // Index loops: hooks may add components or children while we walk.
  for (size_t i = 0; i < components_.size(); ++i) {
    // The raw pointer is taken out first, as growth of the vector during a hook moves the
    // unique_ptrs but not the components.
    Component* c = components_[i].get();
    if (c->isPendingDestroy() && !becameActive) {
      w.DisableBehaviour(*c);
      continue;
    }
    if (becameActive) {
      if (!c->awoken_) {
        w.WakeComponent(*c);
      } else if (c->enabled_) {
        w.EnableBehaviour(*c);
      }
    } else {
      w.DisableBehaviour(*c);
      w.StopAllRoutines(*c);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    GameObject* ch = children_[i].get();
    // A child switched off itself was inactive before and stays so, with all below it.
    if (ch->activeSelf_) ch->PropagateActivation(becameActive);
  }
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent == this || (newParent && newParent->IsChildOf(this))) return;  // no cycles
  World& w = World::Get();
  // Activity and world pose depend on the old parents, so they are read before the detach.
  const bool wasActive = activeInHierarchy();
  const Vector3 pos = transform_.position();
  const Quaternion rot = transform_.rotation();
  const Vector3 scale = transform_.lossyScale();

  std::unique_ptr<GameObject> self;
  w.DetachFromParent(this, self);
  if (!self) return;
  parent_ = newParent;
  ++reparentCount_;
  if (newParent) {
    scene_ = newParent->scene_;
    newParent->children_.push_back(std::move(self));
  } else {
    if (!scene_) scene_ = &w.activeScene();
    scene_->roots_.push_back(std::move(self));
  }
  // Children follow into the new scene.
  std::function<void(GameObject&)> fixScene = [&](GameObject& o) {
    for (auto& ch : o.children_) {
      ch->scene_ = o.scene_;
      fixScene(*ch);
    }
  };
  fixScene(*this);

  if (worldPositionStays) {
    if (newParent) {
      // World scale is divided by the parent's on each axis: 6 under a parent scale of 2 gives
      // local 3, and a zero parent axis gives 0.
      const Vector3 ps = newParent->transform_.lossyScale();
      transform_.localScale_ = Vector3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                                       ps.z != 0 ? scale.z / ps.z : 0);
    } else {
      transform_.localScale_ = scale;
    }
    transform_.SetPositionAndRotation(pos, rot);
  } else {
    transform_.MarkDirty();
  }
  // Compared only once parent, scene and pose are set, so hooks see the object in its final place.
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) PropagateActivation(nowActive);
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

GameObject* GameObject::Find(const std::string& path) {
  if (path.empty() || path == ".") return this;
  GameObject* cur = this;
  size_t start = 0;
  // For "a/b", start is 0 and then 2, going down one child each time; a part with no match leaves
  // cur null and ends the loop.
  while (cur && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    GameObject* next = nullptr;
    for (auto& ch : cur->children_) {
      if (ch->name_ == part && !ch->isPendingDestroy()) { next = ch.get(); break; }
    }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return cur;
}

std::string GameObject::Path() const {
  std::string p = name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  // gameObject_ and the list entry are in place before World hears of the component.
  World::Get().OnComponentAttached(*raw);
  return raw;
}

}  // namespace Engine
