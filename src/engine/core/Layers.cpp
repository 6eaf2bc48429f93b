/*
 * Keeps one process-wide table of layer names and translates between names, indices and bit masks;
 * out-of-range indices are ignored or give an empty name.
 */
#include "engine/core/Layers.h"

#include <array>
#include <initializer_list>

namespace Engine {

namespace {
std::array<std::string, Layers::Count>& Names() {
  static std::array<std::string, Layers::Count> names = [] {
    std::array<std::string, Layers::Count> n;
    n[0] = "Default";
    return n;
  }();
  return names;
}
}  // namespace

void Layers::SetName(int layer, const std::string& name) {
  if (layer >= 0 && layer < Count) Names()[layer] = name;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string empty;
  return layer >= 0 && layer < Count ? Names()[layer] : empty;
}

int Layers::NameToLayer(const std::string& name) {
  // Unnamed layers hold empty strings, so an empty query would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < Count; ++i)
    if (Names()[i] == name) return i;
  return -1;
}

unsigned Layers::GetMask(std::initializer_list<const char*> names) {
  unsigned mask = 0;
  for (const char* n : names) {
    const int l = NameToLayer(n);
    // Layer 3 adds the value 8; unknown names add nothing.
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

}  // namespace Engine
