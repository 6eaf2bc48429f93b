#pragma once
#include <optional>

#include "common/ProjectilesType.h"
#include "engine/render/Material.h"

namespace Engine {
class Camera;
class GameObject;
}  // namespace Engine
namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Utils {

// What the layers under the game controller need of the sandbox they live in: the container
// its objects hang under, the depth of its creation plane, its camera, and the two things they
// tell it (a doll died; the selected list entry is done with). The game controller and the
// camera controller answer while they are in the scene, each for its own part; with neither
// there every query answers "none" and every notice is dropped, so the lower layers work in a
// bare scene (tests, tools) just as well.
class SandboxScene {
 public:
  // The game controller's part.
  class Host {
   public:
    virtual Engine::GameObject* SceneContainer() const = 0;
    virtual std::optional<float> CreationDepth() const = 0;
    virtual void OnDollDead(Orvik::Controller::RagdollController* doll) = 0;
    virtual void ClearSelection() = 0;
    // The tint a bone takes under a status (fire, acid); null when the sandbox has none.
    virtual Engine::MaterialPtr GetMatByStatus(Orvik::Data::Projectiles_Type type) const = 0;
    // True while the sandbox is crowded enough (four dolls or more) that explosions carve less.
    virtual bool CheckScaleExplosive() = 0;

   protected:
    ~Host() = default;
  };
  // The camera controller's part.
  class View {
   public:
    virtual Engine::Camera* SceneCamera() = 0;

   protected:
    ~View() = default;
  };

  // A newer host or view takes over; leaving only clears it when it is still the one in place.
  static void Enter(Host* host) { host_ = host; }
  static void Leave(const Host* host) {
    if (host_ == host) host_ = nullptr;
  }
  static void Enter(View* view) { view_ = view; }
  static void Leave(const View* view) {
    if (view_ == view) view_ = nullptr;
  }
  static Host* GetHost() { return host_; }
  static View* GetView() { return view_; }

  static Engine::GameObject* Container() { return host_ ? host_->SceneContainer() : nullptr; }
  static std::optional<float> CreationDepth() { return host_ ? host_->CreationDepth() : std::nullopt; }
  // The sandbox camera, or the scene's main camera when no camera controller is there.
  static Engine::Camera* Camera();
  static void DollDied(Orvik::Controller::RagdollController* doll) {
    if (host_) host_->OnDollDead(doll);
  }
  static void ClearSelection() {
    if (host_) host_->ClearSelection();
  }
  static Engine::MaterialPtr StatusMaterial(Orvik::Data::Projectiles_Type type) {
    return host_ ? host_->GetMatByStatus(type) : nullptr;
  }
  static bool Crowded() { return host_ && host_->CheckScaleExplosive(); }

 private:
  static inline Host* host_ = nullptr;
  static inline View* view_ = nullptr;
};

}  // namespace Orvik::Utils
