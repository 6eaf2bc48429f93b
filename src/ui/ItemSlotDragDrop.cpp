/*
 * Walks a model's object tree from a given node and swaps each mesh renderer's material for a
 * see-through one, keeping renderers, originals and replacements in three parallel lists.
 */
#include "ui/ItemSlotDragDrop.h"

#include "engine/core/GameObject.h"

namespace Orvik::UI {

void ItemSlotDragDrop::GetAllRenderersInHierarchy(Engine::Transform& parent) {
  Engine::GameObject* node = &parent.gameObject();
  for (Engine::MeshRenderer* r : node->GetComponents<Engine::MeshRenderer>()) {
    allRenderers.emplace_back(r);
    Engine::MaterialPtr original = r->sharedMaterial();
    // A null original is stored too, so index i means the same renderer in all three lists.
    originalMaterials.push_back(original);
    // Each renderer gets its own copy, since the colour and texture set below differ between them.
    Engine::MaterialPtr see = matTransparent ? matTransparent->Clone() : Engine::Material::Create("VoxelTransparent");
    if (original) {
      see->SetColor("_Color", original->color());
      if (Engine::TexturePtr tex = original->GetTexture("_MainTex")) see->SetTexture("_MainTex", tex);
    }
    see->SetFloat("_Alpha", targetAlpha);
    targetMaterials.push_back(see);
    r->SetMaterial(see);
  }
  for (auto& child : node->children())
    if (child) GetAllRenderersInHierarchy(child->transform());
}

void ItemSlotDragDrop::SetFadeObj() {
  for (auto& r : allRenderers)
    if (r) r->material()->SetFloat("_Alpha", targetAlpha);
}

ORVIK_REGISTER_COMPONENT(ItemSlotDragDrop)

}  // namespace Orvik::UI
