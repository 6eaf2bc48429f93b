#pragma once
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Orvik::UI {

// On a list entry's preview: makes every renderer of the model see-through, each keeping its
// own colour and texture, so the preview reads as "not placed yet".
class ItemSlotDragDrop : public Engine::Component {
  ORVIK_COMPONENT(ItemSlotDragDrop)
 public:
  float offsetY_drop = 0;  // added to the drop point's height
  float targetAlpha = 0.5f;
  Engine::MaterialPtr matTransparent;
  std::vector<Engine::Ref<Engine::MeshRenderer>> allRenderers;
  std::vector<Engine::MaterialPtr> originalMaterials;
  std::vector<Engine::MaterialPtr> targetMaterials;

  static void DeclareFields(auto& f) {
    f("offsetY_drop", &ItemSlotDragDrop::offsetY_drop)("targetAlpha", &ItemSlotDragDrop::targetAlpha)(
        "matTransparent", &ItemSlotDragDrop::matTransparent);
  }

  // Collects every renderer on and below `parent` (inactive ones too) and gives each a
  // translucent copy of its material.
  void GetAllRenderersInHierarchy(Engine::Transform& parent);
  void SetFadeObj();
};

}  // namespace Orvik::UI
