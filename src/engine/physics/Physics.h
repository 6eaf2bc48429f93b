#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;

// The physics settings a scene carries and the world queries, in one static face.
// Layers are 0..31; a layer mask has bit n set for layer n.
class Physics {
 public:
  static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  // Rays that name no mask test these layers (all but `IgnoreRaycastLayer`).
  static uint32_t DefaultRaycastLayers();
  static void SetIgnoreRaycastLayer(int layer);
  static int IgnoreRaycastLayer();
  // Whether queries report triggers when they say QueryTriggerInteraction::UseGlobal.
  static bool queriesHitTriggers;

  // The mask with the given layers' bits set.
  static uint32_t LayerMask(std::initializer_list<int> layers);

  // Scene settings.
  static Vector3 gravity();
  static void SetGravity(const Vector3& g);
  static void SetLayerCollision(int layerA, int layerB, bool collide);
  static bool GetLayerCollision(int layerA, int layerB);
  // Sets the whole matrix: masks[n] is the set of layers layer n collides with.
  static void SetLayerCollisionMatrix(const std::array<uint32_t, 32>& masks);
  static uint32_t GetLayerCollisionMask(int layer);
  static void ResetLayerCollisionMatrix();
  // Contacts slower than this (m/s) do not bounce.
  static void SetBounceThreshold(float speed);
  // Puts back gravity, the matrix, the bounce threshold and the query defaults.
  static void ResetSettings();
  // A scene's physics settings, from the defaults:
  //   {"gravity": [0, -9.81, 0], "bounceThreshold": 2, "queriesHitTriggers": true,
  //    "ignoreLayerCollisions": [["Item", "Ragdoll_path"], [6, 8]]}
  // Layers by number or by their registered name. Returns what is wrong, naming the key;
  // the keys before it are applied.
  static std::optional<std::string> ApplySceneSettings(const nlohmann::json& settings);

  // Nearest hit along the ray within maxDistance (Infinity: no limit). Direction need not
  // be normalised.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                      float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                      uint32_t layerMask = DefaultRaycastLayers(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first (one per collider).
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = Infinity, uint32_t layerMask = DefaultRaycastLayers(),
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = DefaultRaycastLayers(),
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Pushes transforms moved by game code into the physics world now.
  static void SyncTransforms();

 private:
  static int ignoreRaycastLayer_;
};

}  // namespace Engine
