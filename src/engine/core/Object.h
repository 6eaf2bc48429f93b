#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

namespace Engine {

// Shared between an object and every handle to it; cleared when the object is really gone.
struct LifeToken {
  bool alive = true;
};

// Base of scene objects and components: an id and a life token that handles watch.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t instanceId() const { return instanceId_; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  // True once Destroy() was asked for; the object stays usable until the end of the frame.
  bool isPendingDestroy() const { return pendingDestroy_; }

 protected:
  friend class World;
  std::shared_ptr<LifeToken> life_;
  uint64_t instanceId_;
  bool pendingDestroy_ = false;
};

// A weak handle: reads as null once its object is destroyed (at the end of the frame in which
// Destroy was called). Never keep raw pointers to scene objects across frames; keep these.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->lifeToken();
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (!ptr_) return nullptr;
    auto l = life_.lock();
    return (l && l->alive) ? ptr_ : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { ptr_ = nullptr; life_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

}  // namespace Engine
