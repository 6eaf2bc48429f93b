#pragma once
#include <cstddef>
#include <vector>

namespace Engine {

// Every live instance of a render component type, kept by constructor and destructor so the
// renderer never sees a dangling entry whatever order objects go away in.
template <typename T>
class InstanceList {
 public:
  static const std::vector<T*>& All() { return list(); }
  static void Add(T* t, size_t& slot) {
    slot = list().size();
    list().push_back(t);
  }
  // Swap-remove; the moved instance learns its new slot through slotOf.
  template <typename SlotOf>
  static void Remove(size_t slot, SlotOf slotOf) {
    auto& l = list();
    if (slot >= l.size()) return;
    l[slot] = l.back();
    slotOf(l[slot]) = slot;
    l.pop_back();
  }

 private:
  static std::vector<T*>& list() {
    static std::vector<T*> instances;
    return instances;
  }
};

}  // namespace Engine
