// Installs the physics world for the run, so scenes without any body yet still step it and
// scene loaders can set gravity and the layer matrix before the first body appears.
#include "app/AppModule.h"
#include "engine/physics/PhysicsWorld.h"

ORVIK_APP_MODULE(Physics) {
  ::Orvik::App::AppModule m;
  m.name = "Physics";
  m.order = 10;
  m.start = [](const ::Orvik::App::AppConfig&) {
    Engine::PhysicsWorld::Get();
    return true;
  };
  return m;
}
