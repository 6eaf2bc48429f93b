#include "ui/ModelIcon.h"

#include "destruction/VoxelObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace Orvik::UI {

namespace {
// Far below the room, so the model never shows in the scene or touches it for its one frame.
const Engine::Vector3 kStudio(0, -500, 0);
}  // namespace

std::map<std::string, ModelIcon::Entry>& ModelIcon::Cache() {
  // Never destroyed: at exit the GL context may already be gone, and the pictures go with it.
  static auto* cache = new std::map<std::string, Entry>();
  return *cache;
}

void ModelIcon::Clear() { Cache().clear(); }

Engine::TexturePtr ModelIcon::ForTemplate(const std::string& templateName) {
  Engine::RenderSystem* r = Engine::RenderSystem::Get();
  if (!r || templateName.empty()) return nullptr;
  auto& cache = Cache();
  if (auto it = cache.find(templateName); it != cache.end()) {
    if (it->second.renderer == r && it->second.target) return it->second.target->AsTexture();
    cache.erase(it);
  }
  Engine::GameObject* model =
      Engine::Templates::Instantiate(templateName, nullptr, kStudio, glm::identity<Engine::Quaternion>());
  if (!model) return nullptr;
  // Voxel models that build as they start (no loading time) are started now: the picture is
  // taken before the next frame would start them.
  std::vector<VoxelDestruction::VoxelObject*> voxels;
  model->GetComponentsInChildren(voxels, false);
  // The model is put away before that frame, so the world never starts them a second time.
  for (auto* v : voxels)
    if (v->loadingTime == 0 && !v->started()) v->Start();
  auto target = std::make_unique<Engine::RenderTexture>(kSize, kSize);
  if (!target->valid()) {
    Engine::World::Destroy(model);
    return nullptr;
  }
  // A three-quarter view from the front-left and above, as toy boxes show their contents.
  r->RenderObjectToTexture(*model, *target, Engine::Vector3(0.55f, -0.45f, 1.0f), Engine::Color(0, 0, 0, 0));
  model->SetActive(false);
  Engine::World::Destroy(model);
  Entry& e = cache[templateName];
  e.target = std::move(target);
  e.renderer = r;
  return e.target->AsTexture();
}

std::vector<uint8_t> ModelIcon::Pixels(const std::string& templateName) {
  if (!ForTemplate(templateName)) return {};
  const Entry& e = Cache()[templateName];
  return e.target ? e.target->ReadPixels() : std::vector<uint8_t>{};
}

}  // namespace Orvik::UI
