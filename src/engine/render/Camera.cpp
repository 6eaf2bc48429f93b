/*
 * Takes points from world to view, clip, viewport and pixels, and back from a pixel and depth to
 * the world. All conversions rest on the object's transform, the clamped lens settings and the
 * pixel size of the target texture or screen. The camera lists itself while it lives, and the
 * choice of main camera walks that list.
 */
#include "engine/render/Camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace Engine {

ORVIK_REGISTER_COMPONENT(Camera)

Camera::Camera() { InstanceList<Camera>::Add(this, registrySlot); }
Camera::~Camera() {
  // Returns the slot by reference so the list can correct the camera it moves into the gap.
  InstanceList<Camera>::Remove(registrySlot, [](Camera* c) -> size_t& { return c->registrySlot; });
}

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : allInstances()) {
    if (!c->isActiveAndEnabled() || c->isPendingDestroy()) continue;
    // A tagged camera wins even when it draws into a texture; the fallback below skips such
    // cameras.
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first && !c->targetTexture) first = c;
  }
  return first;
}

// A screen of zero size counts as one pixel, which keeps aspect() from dividing by zero.
int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : std::max(1, Screen::width()); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : std::max(1, Screen::height()); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  const Vector3 p = t.position();
  return glm::lookAtLH(p, p + t.forward(), t.up());
}

Matrix4x4 Camera::projectionMatrix() const {
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  return glm::perspectiveLH_NO(std::clamp(fieldOfView, 1.0f, 179.0f) * Deg2Rad, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
  const Vector4 clip = projectionMatrix() * view;
  // Here clip.w equals the view depth, so a point in the camera's own plane would divide by zero.
  // Behind the camera w is negative and x and y come out mirrored; callers must check z.
  const float w = std::abs(clip.w) < 1e-8f ? 1e-8f : clip.w;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vector3 Camera::ScreenToWorldPoint(float x, float y, float d) const {
  const float ndcX = x / pixelWidth() * 2.0f - 1.0f;
  const float ndcY = y / pixelHeight() * 2.0f - 1.0f;
  const float tanHalf = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * Deg2Rad * 0.5f);
  // With a 90 degree view tanHalf is 1, so at aspect 2 and depth 5 the middle of the right edge
  // gives (10, 0, 5).
  const Vector3 local(ndcX * tanHalf * aspect() * d, ndcY * tanHalf * d, d);
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vector2& s) const {
  const Vector3 nearPoint = ScreenToWorldPoint(s.x, s.y, nearClipPlane);
  const Vector3 farPoint = ScreenToWorldPoint(s.x, s.y, nearClipPlane + 1.0f);
  // Both points lie under the same pixel, one unit apart in depth, so their difference is the
  // ray's direction.
  return Ray(nearPoint, farPoint - nearPoint);
}

void Camera::Render() {
  if (RenderSystem* r = RenderSystem::Get()) r->RenderCamera(*this);
}

}  // namespace Engine
