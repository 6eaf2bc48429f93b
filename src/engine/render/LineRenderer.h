/*
 * Holds the points and look of a line for the renderer to read through the list of instances.
 * Points are stored as given, and useWorldSpace decides on reading whether the object's transform
 * applies.
 */
#pragma once
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/InstanceList.h"
#include "engine/render/Material.h"

namespace Engine {

// A strip through `positions`, facing the camera, its width and colour blended from start to end.
class LineRenderer : public Component {
  ORVIK_COMPONENT(LineRenderer)

 public:
  LineRenderer();
  ~LineRenderer() override;

  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor{1};
  Color endColor{1};
  MaterialPtr material;  // default "UnlitTransparent"

  // registrySlot is left out because it is run-time state that belongs to the instance list.
  static void DeclareFields(auto& f) {
    f("positions", &LineRenderer::positions)("useWorldSpace", &LineRenderer::useWorldSpace)(
        "startWidth", &LineRenderer::startWidth)("endWidth", &LineRenderer::endWidth)(
        "startColor", &LineRenderer::startColor)("endColor", &LineRenderer::endColor)(
        "material", &LineRenderer::material);
  }

  int positionCount() const { return static_cast<int>(positions.size()); }
  // A negative count empties the line.
  void SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }
  void SetPosition(int i, const Vector3& p) {
    // An index out of range is ignored and does not grow the line, so set the count first.
    if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
  }
  void SetPositions(const std::vector<Vector3>& p) { positions = p; }
  Vector3 GetPosition(int i) const { return i >= 0 && i < positionCount() ? positions[static_cast<size_t>(i)] : Vector3(0); }
  Vector3 WorldPoint(int i) const;

  static const std::vector<LineRenderer*>& allInstances() { return InstanceList<LineRenderer>::All(); }
  // Place in the instance list, rewritten when a removal moves this line; the destructor depends
  // on it being right.
  size_t registrySlot = 0;
};

}  // namespace Engine
