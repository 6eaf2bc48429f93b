#pragma once
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/InstanceList.h"
#include "engine/render/Ray.h"

namespace Engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, DepthOnly };

// A perspective camera looking along its object's +Z (left-handed, Y up). Screen points are
// pixels with the origin at the bottom left, x right and y up; a point's z is its depth in
// metres along the camera's forward axis.
class Camera : public Component {
  ORVIK_COMPONENT(Camera)

 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Cameras draw in increasing depth; the main camera draws into the frame.
  float depth = 0.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  int cullingMask = -1;  // bit per layer
  bool postEffects = true;
  // Draws into this texture instead of the frame (icons, previews). Not owned.
  RenderTexture* targetTexture = nullptr;

  static void DeclareFields(auto& f) {
    f("fieldOfView", &Camera::fieldOfView)("nearClipPlane", &Camera::nearClipPlane)(
        "farClipPlane", &Camera::farClipPlane)("depth", &Camera::depth)("clearFlags", &Camera::clearFlags)(
        "backgroundColor", &Camera::backgroundColor)("cullingMask", &Camera::cullingMask)(
        "postEffects", &Camera::postEffects);
  }

  // The first enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* main();
  static const std::vector<Camera*>& allInstances() { return InstanceList<Camera>::All(); }

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Ray ScreenPointToRay(const Vector2& screen) const;
  Ray ScreenPointToRay(const Vector3& screen) const { return ScreenPointToRay(Vector2(screen)); }
  // x, y in pixels; z: depth along forward (negative behind the camera).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(float x, float y, float depth) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const { return ScreenToWorldPoint(screen.x, screen.y, screen.z); }
  // Viewport: 0..1 across the target, origin bottom left.
  Vector3 WorldToViewportPoint(const Vector3& world) const;

  // Draws this camera now (into targetTexture when set): icons made outside the frame loop.
  void Render();

  size_t registrySlot = 0;
};

}  // namespace Engine

ORVIK_ENUM_NAMES(Engine::CameraClearFlags, {Engine::CameraClearFlags::Skybox, "Skybox"},
                 {Engine::CameraClearFlags::SolidColor, "SolidColor"},
                 {Engine::CameraClearFlags::DepthOnly, "DepthOnly"})
