#pragma once
#include <initializer_list>
#include <string>

namespace Engine {

// Names of the 32 physics layers. The game registers its own names at start-up; data files
// may then name layers instead of numbering them.
class Layers {
 public:
  static constexpr int Count = 32;
  static void SetName(int layer, const std::string& name);
  static const std::string& LayerToName(int layer);
  // -1 when no layer has that name.
  static int NameToLayer(const std::string& name);
  static unsigned GetMask(std::initializer_list<const char*> names);
};

}  // namespace Engine
