/*
 * Draws the world's cameras into an offscreen frame, which can then be shown or saved as PNG. For
 * each view, RenderView draws the shadow map first, then opaque meshes, sky, transparent meshes,
 * particles and lines into a scene target, and the post pass carries the result to the output. GL
 * state, per-view uniforms and material values are sent only when they change, tracked by
 * lastShader_, lastMaterial_ and viewSerial_; code that changes GL state directly has to clear the
 * first two. A current GL context is needed throughout, including in the destructor.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <stb_image_write.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostEffectsVolume.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"

namespace Engine {

namespace {

// Texture unit of the shadow map. Unit 0 belongs to _MainTex, so the map can stay bound for the
// whole view while materials swap textures.
constexpr int kShadowUnit = 1;

// Six clip planes taken from a view-projection matrix. glm stores columns, so after the transpose
// t[i] is row i, and -w <= x <= w becomes row 3 plus or minus row 0, and likewise for y and z. The
// planes are not normalized; Visible only looks at the sign, and both sides of its sum scale
// alike.
struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const Matrix4x4& m) {
    const Matrix4x4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  // Rejects a box only when it lies wholly outside one plane; a box near a corner may pass
  // although it is off screen. r is the reach of the box along the normal. For a plane x >= -1, a
  // box centred at -1.5 with extent 0.25 gives -1.5 + 1 + 0.25 = -0.25 and is culled; extent 1
  // gives 0.5 and stays.
  bool Visible(const Bounds& b) const {
    for (const Vector4& p : planes) {
      const Vector3 n(p);
      const float r = glm::dot(b.extents, glm::abs(n));
      if (glm::dot(n, b.center) + p.w + r < 0) return false;
    }
    return true;
  }
};

// Layers outside 0..31 have no bit in the mask and pass, which also keeps the shift within the
// width of an int.
bool InMask(int mask, int layer) { return layer < 0 || layer > 31 || (mask & (1 << layer)) != 0; }

// With no root set everything passes; otherwise the root itself and its descendants do.
bool UnderFilter(const GameObject* o, const ViewSetup& v) { return !v.onlyUnder || o == v.onlyUnder || o->IsChildOf(v.onlyUnder); }

// Adding 0.5 rounds to the nearest step instead of down: 0.5 gives 128. Values above 1 are cut
// off, so vertex colours cannot carry HDR brightness.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The value-initialized vertex leaves the fields not set here at zero.
GpuVertex MakeVertex(const Vector3& p, const Color& c, float u, float v) {
  GpuVertex g{};
  g.position[0] = p.x; g.position[1] = p.y; g.position[2] = p.z;
  g.color[0] = ToByte(c.r); g.color[1] = ToByte(c.g); g.color[2] = ToByte(c.b); g.color[3] = ToByte(c.a);
  g.uv[0] = u; g.uv[1] = v;
  return g;
}

}  // namespace

// Returns null without a context or when the frame cannot be allocated. The system becomes the
// current instance and joins the world only after both checks, so a failed start leaves the
// earlier instance in place.
std::unique_ptr<RenderSystem> RenderSystem::Create(int width, int height) {
  if (!glGetString(GL_VERSION)) {
    Log::Error("RenderSystem: no current OpenGL ES context");
    return nullptr;
  }
  std::unique_ptr<RenderSystem> r(new RenderSystem(width, height));
  if (!r->frame_->valid()) return nullptr;
  // Kept so the destructor can hand the role back to the renderer that was current before.
  r->previous_ = instance_;
  instance_ = r.get();
  World::Get().AddSystem(r.get());
  return r;
}

RenderSystem::RenderSystem(int width, int height) {
  order = 1000;  // after every other system's Render hook (interface draws over the frame later)
  // GLES 3.0 can render to float colour only through an extension; otherwise hdrFormat_ keeps its
  // default. This has to be settled before FitFrame, which counts memory by that format.
  if (GL::HasExtension("GL_EXT_color_buffer_float") || GL::HasExtension("GL_EXT_color_buffer_half_float"))
    hdrFormat_ = RenderTextureFormat::RGBA16F;
  FitFrame(width, height);
  frame_ = std::make_unique<RenderTexture>(width, height, RenderTextureFormat::RGBA8, false);
  post_ = std::make_unique<PostProcess>();
  dynamic_ = std::make_unique<GpuMesh>();
  glGenVertexArrays(1, &emptyVao_);
  Screen::Set(frame_->width(), frame_->height(), Screen::dpi());
}

RenderSystem::~RenderSystem() {
  // Queued screenshots still need a drawn frame, so this happens before the system leaves the
  // world and its GPU meshes are dropped.
  if (!pendingShots_.empty()) Render();
  World::Get().RemoveSystem(this);
  if (instance_ == this) instance_ = previous_;
  meshes_.clear();
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  Shader::ReleaseAll();
}

// Shrinks the requested size in place, keeping its proportions up to rounding, until it fits the
// driver's limits and the frame memory budget. A size that already fits is left untouched.
void RenderSystem::FitFrame(int& width, int& height) const {
  const int wanted[2] = {width, height};
  GLint maxTexture = 0, maxRenderbuffer = 0, maxViewport[2] = {0, 0}, maxSamples = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // GLES 3 guarantees 2048 a side; a driver that answers less (or nothing) is not believed.
  const int sideW = std::max(2048, std::min({maxTexture, maxRenderbuffer, maxViewport[0]}));
  const int sideH = std::max(2048, std::min({maxTexture, maxRenderbuffer, maxViewport[1]}));
  const double colour = hdrFormat_ == RenderTextureFormat::RGBA16F ? 8.0 : 4.0;
  // Counts samples for the highest quality level, not the current one, so raising the level later
  // does not outgrow a frame size chosen earlier.
  const int samples = std::max(1, std::min(QualitySettings::maxAntiAliasing(), static_cast<int>(maxSamples)));
  // Scene colour and depth per sample, its resolve, three quarter-size effect buffers, the
  // frame, and a screenshot: the frame read back, turned upright, filtered and compressed.
  const double bytesPerPixel = (colour + 4.0) * samples + (samples > 1 ? colour : 0.0) + 3.0 * colour / 16.0 + 4.0 + 16.0;
  // The tightest of the two side limits, and never above 1, so a small frame is not enlarged. The
  // max with 1 avoids dividing by zero.
  double scale = std::min({1.0, static_cast<double>(sideW) / std::max(1, width), static_cast<double>(sideH) / std::max(1, height)});
  const double pixels = static_cast<double>(width) * height * scale * scale;
  // Pixel count goes with the square of the scale, hence the root: a frame needing four times the
  // budget is halved on each side. With 16-bit float colour and 4 samples a pixel counts as 48 + 8
  // + 1.5 + 4 + 16 = 77.5 bytes.
  if (pixels * bytesPerPixel > kFrameMemoryBudget) scale *= std::sqrt(kFrameMemoryBudget / (pixels * bytesPerPixel));
  if (scale >= 1.0) return;
  // Remembers the last oversized request so the same size is reported once, not on every call.
  const bool told = warnedSize_[0] == width && warnedSize_[1] == height;  // a window resizes every frame
  warnedSize_[0] = width;
  warnedSize_[1] = height;
  width = std::clamp(static_cast<int>(width * scale), 1, sideW);
  height = std::clamp(static_cast<int>(height * scale), 1, sideH);
  if (told) return;
  Log::Warningf("Screen size {}x{} is more than the renderer can allocate ({}x{} a side, {} MB for the frame); "
                "drawing at {}x{}",
                wanted[0], wanted[1], sideW, sideH, static_cast<int>(kFrameMemoryBudget / (1024 * 1024)), width, height);
}

// Compares after fitting, so repeated requests for the same oversized window end at the same frame
// size and do not rebuild it. Screen is told the fitted size, not the requested one.
void RenderSystem::Resize(int width, int height) {
  FitFrame(width, height);
  if (width == frame_->width() && height == frame_->height()) return;
  frame_ = std::make_unique<RenderTexture>(width, height, RenderTextureFormat::RGBA8, false);
  Screen::Set(frame_->width(), frame_->height(), Screen::dpi());
}

// Finds or builds the scene buffers for one output size at the current sample count. The reference
// points into targets_, which a later call may grow or erase from, so use it before asking for
// another size.
RenderSystem::SceneTargets& RenderSystem::EnsureTargets(int width, int height) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const int samples = std::min(QualitySettings::antiAliasing(), static_cast<int>(maxSamples));
  // One set per target size, so icons or a preview camera drawn every frame beside the main
  // view do not rebuild the multisampled buffers twice a frame.
  SceneTargets* slot = nullptr;
  for (auto& t : targets_)
    if (t.scene->width() == width && t.scene->height() == height) slot = &t;
  // Compares the requested count, not the one achieved. After a fallback samples can be 0 while
  // wantedSamples is 4, and comparing samples would rebuild the buffers on every frame.
  if (slot && slot->wantedSamples == samples) {
    slot->lastUsed = frameCount_;
    return *slot;
  }
  if (!slot) {
    // At most four sizes are kept; the one unused for longest makes room. A size match with a
    // different sample count reuses its slot and evicts nothing.
    if (targets_.size() >= 4) {
      auto oldest = std::min_element(targets_.begin(), targets_.end(),
                                     [](const SceneTargets& a, const SceneTargets& b) { return a.lastUsed < b.lastUsed; });
      targets_.erase(oldest);
    }
    slot = &targets_.emplace_back();
  }
  slot->wantedSamples = samples;
  slot->samples = samples;
  slot->lastUsed = frameCount_;
  slot->scene = std::make_unique<RenderTexture>(width, height, hdrFormat_, true, samples);
  // Phones differ in what they can multisample: fall back to 8-bit colour, then to no MSAA.
  if (!slot->scene->valid() && hdrFormat_ != RenderTextureFormat::RGBA8) {
    // Changes the member, not just this target, so later targets start with 8-bit colour and do
    // not repeat the failed attempt.
    hdrFormat_ = RenderTextureFormat::RGBA8;
    slot->scene = std::make_unique<RenderTexture>(width, height, hdrFormat_, true, samples);
  }
  if (!slot->scene->valid() && slot->samples > 1) {
    slot->samples = 0;
    slot->scene = std::make_unique<RenderTexture>(width, height, hdrFormat_, true, 0);
  }
  // A multisampled scene has to be resolved before the post pass can sample it; with one sample
  // RenderView reads the scene texture directly and this stays null.
  slot->resolved = slot->samples > 1 ? std::make_unique<RenderTexture>(width, height, hdrFormat_, false) : nullptr;
  return *slot;
}

// Returns the GPU copy of a mesh, uploading it when the mesh's version differs from the uploaded
// one. Null in gives null out. The cache owns the result.
GpuMesh* RenderSystem::Prepare(const MeshPtr& mesh) {
  if (!mesh) return nullptr;
  MeshEntry& e = meshes_[mesh.get()];
  // The key is a bare address, and a new mesh can be allocated where a dead one was. The weak
  // owner tells the two apart, so the old buffers are not drawn for the new mesh.
  if (!e.gpu || e.owner.expired() || e.owner.lock() != mesh) {
    e.owner = mesh;
    e.gpu = std::make_unique<GpuMesh>();
    e.gpu->uploadedVersion = 0;
  }
  if (e.gpu->uploadedVersion != mesh->version) {
    e.gpu->Upload(*mesh);
    ++stats_.meshUploads;
  }
  return e.gpu.get();
}

// The cache holds meshes weakly, so it does not keep them alive; this frees the GPU side of those
// that are gone. Erasing yields the next iterator, so the loop never advances an invalid one.
void RenderSystem::PurgeMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();)
    it = it->second.owner.expired() ? meshes_.erase(it) : std::next(it);
}

// In shot-only mode a frame is drawn only when a screenshot is queued or a draw was requested. The
// request is cleared up front and therefore counts for a single frame.
void RenderSystem::Render() {
  const bool requested = drawRequested_;
  drawRequested_ = false;
  if (drawOnlyShotFrames_ && pendingShots_.empty() && !requested) {
    // A skipped frame reports zero work instead of the numbers of the last drawn one.
    stats_ = {};
    // The mesh cache still lets go of meshes that are gone, at the same pace.
    if (++frameCount_ % 120 == 0) PurgeMeshes();
    return;
  }
  DrawFrame();
}

// Draws all active cameras, then the overlays, and only then writes queued screenshots, so these
// include the overlays.
void RenderSystem::DrawFrame() {
  stats_ = {};
  ++framesDrawn_;
  std::vector<Camera*> cams;
  for (Camera* c : Camera::allInstances())
    if (c->isActiveAndEnabled() && !c->isPendingDestroy()) cams.push_back(c);
  // Lower depth draws first. The stable sort leaves cameras of equal depth in list order.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  bool frameDrawn = false;
  for (Camera* c : cams) {
    RenderCamera(*c);
    // Cameras with their own texture do not touch the frame. If no other camera drew, the frame is
    // cleared below so it does not keep an old picture.
    frameDrawn = frameDrawn || !c->targetTexture;
  }
  if (!frameDrawn) {
    frame_->Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (!overlays_.empty()) {
    const auto overlays = overlays_;  // an overlay may remove itself
    for (auto& [id, draw] : overlays) {
      // Bound again for each overlay, since the one before may have left another framebuffer
      // bound.
      frame_->Bind();
      draw(frame_->width(), frame_->height());
    }
    // Overlays may have changed programs and blending behind the state cache, so nothing in it can
    // be relied on.
    lastShader_ = nullptr;
    lastMaterial_ = nullptr;
  }
  // frameCount_ is also the clock behind lastUsed in EnsureTargets.
  if (++frameCount_ % 120 == 0) PurgeMeshes();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  WritePendingShots();
}

// Draws a fresh frame at once, even in shot-only mode, and also writes any shots still queued,
// because DrawFrame does so. Returns false if the file could not be written.
bool RenderSystem::CaptureScreenshot(const std::filesystem::path& path) {
  DrawFrame();
  const bool ok = SaveScreenshot(path);
  if (ok) Log::Infof("Screenshot {}", path.string());
  return ok;
}

// Overlays draw in the order they were added, later ones on top. The id is what RemoveOverlay
// needs.
int RenderSystem::AddOverlay(std::function<void(int, int)> draw) {
  const int id = nextOverlayId_++;
  overlays_.emplace_back(id, std::move(draw));
  return id;
}

// An id that is not in the list changes nothing.
void RenderSystem::RemoveOverlay(int id) {
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const auto& o) { return o.first == id; }),
                  overlays_.end());
}

void RenderSystem::WritePendingShots() {
  // The list is taken out before writing, so each path is tried once; a failed write is not
  // retried on the next frame.
  auto shots = std::move(pendingShots_);
  pendingShots_.clear();
  for (auto& p : shots)
    if (SaveScreenshot(p)) Log::Infof("Screenshot {}", p.string());
}

// Copies the camera into a ViewSetup so that cameras and object previews share the same drawing
// path.
void RenderSystem::RenderCamera(Camera& c) {
  ViewSetup v;
  v.view = c.worldToCameraMatrix();
  v.projection = c.projectionMatrix();
  v.position = c.transform().position();
  v.forward = c.transform().forward();
  v.nearClip = c.nearClipPlane;
  v.farClip = c.farClipPlane;
  v.fieldOfView = c.fieldOfView;
  v.clearFlags = static_cast<int>(c.clearFlags);
  v.background = c.backgroundColor;
  v.cullingMask = c.cullingMask;
  v.postEffects = c.postEffects;
  v.aspect = c.aspect();
  RenderTexture& target = c.targetTexture ? *c.targetTexture : *frame_;
  // Cameras after the first one drawing into the frame are layered over it.
  bool over = false;
  // Looks for another active camera that draws into the frame earlier, by depth and then by
  // registry slot. With depths -1 and 0 the first camera fills the frame and the second is layered
  // on it. Cameras with their own texture never layer.
  if (!c.targetTexture) {
    for (Camera* o : Camera::allInstances())
      if (o != &c && o->isActiveAndEnabled() && !o->targetTexture &&
          (o->depth < c.depth || (o->depth == c.depth && o->registrySlot < c.registrySlot)))
        over = true;
  }
  RenderView(v, target, over);
}

// Renders one object and its children as an icon: a 30 degree camera is placed along viewDirection
// so that their joint bounds fit, with a plain background and no post effects.
void RenderSystem::RenderObjectToTexture(const GameObject& object, RenderTexture& target, const Vector3& viewDirection,
                                     const Color& background) {
  std::vector<MeshRenderer*> rs;
  object.GetComponentsInChildren(rs, false);
  bool any = false;
  Bounds b;
  for (MeshRenderer* r : rs) {
    if (!r->mesh()) continue;
    const Bounds rb = r->bounds();
    // The first mesh supplies the starting bounds, so a default Bounds does not widen the result.
    if (!any) b = rb;
    else {
      b.Encapsulate(rb.min());
      b.Encapsulate(rb.max());
    }
    any = true;
  }
  if (!any) b = {object.transform().position(), Vector3(0.5f)};
  ViewSetup v;
  v.fieldOfView = 30.0f;
  const float radius = std::max(glm::length(b.extents), 0.05f);
  // Distance at which a sphere of this radius touches the edges of the vertical field of view,
  // plus 5 percent margin. Radius 1 gives 1 / sin(15°) * 1.05, about 4.06, with clip planes at
  // about 2.06 and 6.06.
  const float dist = radius / std::sin(v.fieldOfView * 0.5f * Deg2Rad) * 1.05f;
  const Vector3 dir = Normalized(viewDirection) == Vector3(0) ? Vec3::forward : Normalized(viewDirection);
  v.position = b.center - dir * dist;
  v.forward = dir;
  // Looking almost straight up or down, the usual up vector is nearly parallel to the view and
  // lookAt would have no defined roll.
  const Vector3 up = std::abs(dir.y) > 0.99f ? Vec3::forward : Vec3::up;
  v.view = glm::lookAtLH(v.position, b.center, up);
  v.nearClip = std::max(0.01f, dist - radius * 2);
  v.farClip = dist + radius * 2;
  v.aspect = static_cast<float>(target.width()) / static_cast<float>(target.height());
  v.projection = glm::perspectiveLH_NO(v.fieldOfView * Deg2Rad, v.aspect, v.nearClip, v.farClip);
  v.clearFlags = static_cast<int>(CameraClearFlags::SolidColor);
  v.background = background;
  v.postEffects = false;
  // Restricts both the visible draws and the shadow casters to this object, so the rest of the
  // world stays out of the icon.
  v.onlyUnder = &object;
  v.keyLightWhenUnlit = true;
  RenderView(v, target, false);
}

// Takes a snapshot of the light, which RenderView may then alter for an unlit preview without
// touching the component. A null light gives the default setup.
LightSetup LightSetup::From(const Light* light) {
  LightSetup s;
  if (!light) return s;
  s.on = true;
  s.direction = light->direction();
  s.color = Vector3(light->color) * light->intensity;
  // A light with no intensity has nothing to shadow, so the whole shadow pass is skipped.
  s.shadows = light->intensity > 0 ? light->shadows : LightShadows::None;
  s.shadowStrength = light->shadowStrength;
  s.shadowBias = light->shadowBias;
  s.shadowNormalBias = light->shadowNormalBias;
  return s;
}

// Draws casters into the depth map and returns the world-to-light matrix for sampling it. Returns
// false, with lightMatrix unchanged, when there is no shadowing light or the map or shader cannot
// be had; the view is then drawn without shadows.
bool RenderSystem::RenderShadowMap(const ViewSetup& view, Matrix4x4& lightMatrix) {
  const LightSetup& light = light_;
  if (!light.on || light.shadows == LightShadows::None) return false;
  const int size = QualitySettings::shadowMapSize();
  if (!shadowMap_ || shadowMap_->width() != size)
    shadowMap_ = std::make_unique<RenderTexture>(size, size, RenderTextureFormat::Depth);
  if (!shadowMap_->valid()) return false;
  Shader* shader = Shader::Find("Internal/Shadow");
  if (!shader) return false;

  // A sphere around the part of the view that gets shadows keeps the map steady as the camera turns.
  const float farD = std::min(view.farClip, std::max(view.nearClip + 1.0f, RenderSettings::shadowDistance));
  const float tanHalf = std::tan(view.fieldOfView * 0.5f * Deg2Rad);
  const float aspect = std::max(view.aspect, 1e-3f);
  // Half the diagonal of the view's cross-section at the shadow distance, that is, how far its
  // corners are from the view axis.
  const float halfDiag = farD * tanHalf * std::sqrt(1 + aspect * aspect);
  const float mid = (view.nearClip + farD) * 0.5f;
  const Vector3 center = view.position + view.forward * mid;
  // Centred halfway along the axis, the sphere reaches the far corners, and the narrower near end
  // falls inside. Near 0.3, far 30, 60 degrees and aspect 1 give a half diagonal of 24.5 and a
  // radius of about 28.6.
  const float radius = std::sqrt((farD - mid) * (farD - mid) + halfDiag * halfDiag);
  const Vector3 dir = light.direction;
  const Vector3 up = std::abs(dir.y) > 0.99f ? Vec3::forward : Vec3::up;
  // Rotation only, without the camera position, so light-space coordinates of a fixed point do not
  // move with the camera. The texel snapping below depends on that.
  const Matrix4x4 rot = glm::lookAtLH(Vector3(0), dir, up);
  Vector3 c = Vector3(rot * Vector4(center, 1));
  // World size of one map texel. Rounding the centre down to whole texels makes the map move in
  // full steps, so shadow edges do not shimmer as the camera moves. Radius 28.6 on a 2048 map
  // gives about 0.028.
  const float texel = 2 * radius / size;
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // The near plane is pulled 60 units further towards the light, so casters outside the sphere can
  // still throw shadows into it.
  const Matrix4x4 proj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - 60.0f,
                                         c.z + radius);
  lightMatrix = proj * rot;

  shadowMap_->Bind();
  // glClear respects the depth mask; if an earlier pass left it off, the old depths would survive.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Both faces cast, so thin walls and open models shadow whichever way they face the sun.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light so that surfaces do not shadow themselves
  // through rounding.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shader->program());
  shader->SetMatrix("u_LightMatrix", lightMatrix);
  const Frustum frustum(lightMatrix);
  for (MeshRenderer* r : MeshRenderer::allInstances()) {
    if (!r->castShadows || !r->isActiveAndEnabled() || r->isPendingDestroy()) continue;
    if (!UnderFilter(r->gameObject(), view)) continue;
    const MaterialPtr& m = r->sharedMaterial();
    // Without a material the Voxel shader decides, matching the fallback material in CollectDraws.
    Shader* ms = m ? m->shader() : Shader::Find("Voxel");
    if (!ms || !ms->castsShadows() || (m && m->transparent())) continue;
    MeshPtr mesh = r->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    GpuMesh* g = Prepare(mesh);
    if (!frustum.Visible(r->WorldBounds(g->localBounds()))) continue;
    shader->SetMatrix("u_Model", r->transform().localToWorldMatrix());
    // Casters share one shadow program, and uniforms keep their values between draws. Other
    // materials therefore set 1, 0 and 1 explicitly instead of inheriting the dissolve of the
    // caster before.
    const bool dissolve = m && ms->name() == "VoxelDissolve";
    shader->SetFloat("_FullGlowDissolveFade", dissolve ? m->GetFloat("_FullGlowDissolveFade") : 1.0f);
    shader->SetFloat("_GlowWidth", dissolve ? m->GetFloat("_GlowWidth") : 0.0f);
    shader->SetFloat("_DissolveScale", dissolve ? m->GetFloat("_DissolveScale") : 1.0f);
    g->Draw();
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  return true;
}

// Makes the program current and sends the values shared by the whole view. A program keeps its
// uniforms, so this is done once per shader and view; viewSerial_ tells whether they are out of
// date.
void RenderSystem::BeginShader(Shader& s, const ViewSetup& v) {
  glUseProgram(s.program());
  uint64_t& serial = shaderSerial_[&s];
  if (serial == viewSerial_) return;
  serial = viewSerial_;
  s.SetMatrix("u_View", v.view);
  s.SetMatrix("u_Proj", v.projection);
  s.SetMatrix("u_ViewProj", v.projection * v.view);
  s.SetVector("u_CameraPos", v.position);
  const LightSetup& light = light_;
  s.SetVector("u_LightDir", light.direction);
  s.SetVector("u_LightColor", light.color);
  const float ai = RenderSettings::ambientIntensity;
  s.SetVector("u_AmbientSky", Vector3(RenderSettings::ambientSkyColor) * ai);
  s.SetVector("u_AmbientEquator", Vector3(RenderSettings::ambientEquatorColor) * ai);
  s.SetVector("u_AmbientGround", Vector3(RenderSettings::ambientGroundColor) * ai);
  s.SetMatrix("u_ShadowMatrix", lightMatrix_);
  s.SetInt("u_ShadowMap", kShadowUnit);
  s.SetInt("u_ShadowOn", shadowsOn_ ? 1 : 0);
  s.SetFloat("u_ShadowStrength", light.shadowStrength);
  s.SetFloat("u_ShadowBias", light.shadowBias);
  s.SetFloat("u_ShadowNormalBias", light.shadowNormalBias);
  // Side of the square filter: 9 taps give 3, 4 give 2 and 1 gives 1. Lights without soft shadows
  // use 1.
  const int kernel = light.shadows == LightShadows::Soft
                         ? static_cast<int>(std::lround(std::sqrt(static_cast<float>(QualitySettings::shadowTaps()))))
                         : 1;
  s.SetInt("u_ShadowKernel", kernel);
  s.SetFloat("u_ShadowTexel", shadowMap_ ? 1.0f / shadowMap_->width() : 0.0f);
  s.SetVector("u_FogParams", Vector3(RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
                                     RenderSettings::fog ? 1.0f : 0.0f));
  s.SetVector("u_FogColor", Vector3(RenderSettings::fogColor));
  s.SetInt("_MainTex", 0);
}

// Sets depth writing, culling and blending, and returns early if the shader is the last one
// applied. That holds only while nobody changes this state elsewhere, so the passes that do clear
// lastShader_.
void RenderSystem::ApplyState(const Shader& s) {
  if (lastShader_ == &s) return;
  lastShader_ = &s;
  glDepthMask(s.zWrite() ? GL_TRUE : GL_FALSE);
  if (s.cull()) glEnable(GL_CULL_FACE);
  else glDisable(GL_CULL_FACE);
  switch (s.blend()) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      break;
    case BlendMode::AlphaBlend:
      glEnable(GL_BLEND);
      // Alpha uses its own factors so that the target gathers coverage: 0.5 over 0.5 gives 0.5 +
      // 0.5 * 0.5 = 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // Adds colour scaled by its alpha and leaves the target's alpha as it was.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

// Sends material values and the main texture. The version is part of the check, so a material
// edited between two draws is sent again. The shader's program has to be current already.
void RenderSystem::ApplyMaterial(Shader& s, const Material& m) {
  if (lastMaterial_ == &m && lastMaterialVersion_ == m.version() && lastShader_ == &s) return;
  lastMaterial_ = &m;
  lastMaterialVersion_ = m.version();
  // Each declared property is written, from the material or else from the shader's default.
  // Skipping unset ones would leave the value of the previous material on the same program. The
  // loops after these add properties the shader has no default for.
  for (auto& [name, v] : s.defaultFloats()) s.SetFloat(name, m.floats().count(name) ? m.floats().at(name) : v);
  for (auto& [name, v] : s.defaultColors()) s.SetVector(name, m.colors().count(name) ? m.colors().at(name) : v);
  for (auto& [name, v] : m.floats())
    if (!s.defaultFloats().count(name)) s.SetFloat(name, v);
  for (auto& [name, v] : m.colors())
    if (!s.defaultColors().count(name)) s.SetVector(name, v);
  glActiveTexture(GL_TEXTURE0);
  TexturePtr tex = m.GetTexture("_MainTex");
  glBindTexture(GL_TEXTURE_2D, tex ? tex->id() : Texture::White().id());
}

// Picks the renderers this view can see and sorts them into two draw lists. Items hold raw
// pointers, so the lists are only for use within the same view.
void RenderSystem::CollectDraws(const ViewSetup& v, std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent) {
  const Frustum frustum(v.projection * v.view);
  static MaterialPtr fallback;
  if (!fallback) fallback = Material::Create("Voxel");
  for (MeshRenderer* r : MeshRenderer::allInstances()) {
    if (!r->isActiveAndEnabled() || r->isPendingDestroy()) continue;
    GameObject* o = r->gameObject();
    if (!InMask(v.cullingMask, o->layer()) || !UnderFilter(o, v)) continue;
    MeshPtr mesh = r->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    // Comes before the visibility test because the local bounds live on the GPU mesh; a mesh that
    // is then culled has still been uploaded.
    GpuMesh* g = Prepare(mesh);
    const Bounds b = r->WorldBounds(g->localBounds());
    if (!frustum.Visible(b)) {
      ++stats_.culled;
      continue;
    }
    Material* m = r->sharedMaterial() ? r->sharedMaterial().get() : fallback.get();
    Shader* s = m->shader();
    if (!s) continue;
    // Squared distance is enough for ordering and saves a root.
    DrawItem d{r, m, s, g, glm::length2(b.center - v.position)};
    (m->transparent() ? transparent : opaque).push_back(d);
  }
  // Within a queue, equal shaders and materials are placed together so that the state caches skip
  // repeated work. The pointer order carries no meaning beyond grouping.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->queue() != b.material->queue()) return a.material->queue() < b.material->queue();
    if (a.shader != b.shader) return a.shader < b.shader;
    if (a.material != b.material) return a.material < b.material;
    return a.distance < b.distance;  // front to back: hidden pixels fail the depth test early
  });
  // Blending depends on order, so within a queue these go strictly from far to near, without
  // grouping by material.
  std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->queue() != b.material->queue()) return a.material->queue() < b.material->queue();
    return a.distance > b.distance;
  });
}

void RenderSystem::DrawSky(const ViewSetup& v) {
  Shader* sky = Shader::Find("Internal/Sky");
  if (!sky) return;
  // Drawn after the opaque pass at the far plane, so only uncovered pixels pay for it.
  glEnable(GL_DEPTH_TEST);
  // Depth was cleared to 1 and the sky is drawn at 1, so a strict less-than test would reject it
  // everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(sky->program());
  sky->SetFloat("u_Depth", 1.0f);
  sky->SetMatrix("u_InvViewProj", glm::inverse(v.projection * v.view));
  sky->SetVector("u_SkyTop", Vector3(RenderSettings::skyTopColor));
  sky->SetVector("u_SkyHorizon", Vector3(RenderSettings::skyHorizonColor));
  sky->SetVector("u_SkyBottom", Vector3(RenderSettings::skyBottomColor));
  // The light direction points the way the light travels; negated, it points to the sun.
  sky->SetVector("u_SunDir", -light_.direction);
  sky->SetVector("u_SunColor", light_.color);
  glBindVertexArray(emptyVao_);
  // One triangle without vertex attributes, which is why an empty vertex array is bound.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // The state was set by hand above, so the next draw must apply its own in full.
  lastShader_ = nullptr;
  lastMaterial_ = nullptr;
}

// Draws one view into target. The new serial and the cleared caches come first, so no uniform or
// GL state from an earlier view is taken for current.
void RenderSystem::RenderView(const ViewSetup& v, RenderTexture& target, bool blendOver) {
  ++viewSerial_;
  lastMaterial_ = nullptr;
  lastShader_ = nullptr;
  light_ = LightSetup::From(Light::main());
  if (!light_.on && v.keyLightWhenUnlit) {
    light_.on = true;
    light_.direction = Normalized(Vector3(0.4f, -0.8f, 0.45f));
    light_.color = Vector3(0.9f, 0.87f, 0.8f);
  }
  Matrix4x4 lightMatrix(1);
  // Runs before the scene target is bound, because it binds its own framebuffer and viewport.
  // BeginShader later reads the stored matrix and flag.
  shadowsOn_ = RenderShadowMap(v, lightMatrix);
  lightMatrix_ = lightMatrix;

  SceneTargets& targets = EnsureTargets(target.width(), target.height());
  RenderTexture& scene = *targets.scene;
  // Whatever drew before us (the interface) may have left these on.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  scene.Bind();
  // Masks apply to clears as well, so both are opened before glClear.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const auto flags = static_cast<CameraClearFlags>(v.clearFlags);
  if (flags == CameraClearFlags::SolidColor) glClearColor(v.background.r, v.background.g, v.background.b, v.background.a);
  else glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  // Without shadows the unit is emptied, so a map left from another view is not sampled.
  glBindTexture(GL_TEXTURE_2D, shadowsOn_ ? shadowMap_->texture() : 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // left-handed: front faces wind clockwise on screen
  glCullFace(GL_BACK);

  std::vector<DrawItem> opaque, transparent;
  CollectDraws(v, opaque, transparent);
  // The order matters: ApplyState records the shader that ApplyMaterial checks, and BeginShader
  // makes the program current before any uniform is set.
  auto draw = [&](const DrawItem& d) {
    ApplyState(*d.shader);
    BeginShader(*d.shader, v);
    ApplyMaterial(*d.shader, *d.material);
    const Matrix4x4& model = d.renderer->transform().localToWorldMatrix();
    d.shader->SetMatrix("u_Model", model);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves the x part of a normal.
    d.shader->SetMatrix("u_NormalMatrix", glm::transpose(glm::inverse(model)));
    d.shader->SetInt("u_ReceiveShadows", d.renderer->receiveShadows ? 1 : 0);
    d.mesh->Draw();
    ++stats_.drawCalls;
    stats_.triangles += d.mesh->indexCount() / 3;
  };
  for (auto& d : opaque) draw(d);
  if (flags == CameraClearFlags::Skybox) DrawSky(v);
  // Blended draws come after the opaque meshes and the sky, since they mix with what is already in
  // the target.
  for (auto& d : transparent) draw(d);
  DrawParticles(v);
  DrawLines(v);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  GLuint sceneTexture = scene.texture();
  if (targets.resolved) {
    scene.BlitTo(*targets.resolved);
    sceneTexture = targets.resolved->texture();
  }
  post_->Apply(sceneTexture, target.width(), target.height(), v.postEffects ? PostEffectsVolume::active() : nullptr,
               target, blendOver);
  lastShader_ = nullptr;
  lastMaterial_ = nullptr;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GL::CheckErrors("RenderSystem::RenderView");
}

// Builds camera-facing quads on the CPU, with one upload and one draw per particle system.
void RenderSystem::DrawParticles(const ViewSetup& v) {
  // glm indexes by column and then row, so these pick the first two rows of the view matrix: the
  // camera's right and up axes in world space.
  const Vector3 right(v.view[0][0], v.view[1][0], v.view[2][0]);
  const Vector3 up(v.view[0][1], v.view[1][1], v.view[2][1]);
  static MaterialPtr fallback;
  if (!fallback) fallback = Material::Create("Particle");
  for (ParticleSystem* ps : ParticleSystem::allInstances()) {
    if (!ps->isActiveAndEnabled() || ps->particles().empty()) continue;
    if (!InMask(v.cullingMask, ps->gameObject()->layer()) || !UnderFilter(ps->gameObject(), v)) continue;
    Material* m = ps->material ? ps->material.get() : fallback.get();
    Shader* s = m->shader();
    if (!s) continue;
    scratch_.clear();
    // Blended particles go back to front so smoke and sparks overlap the right way round.
    const auto& all = ps->particles();
    order_.resize(all.size());
    // Pairs of squared distance and index, so sorting leaves the particle list itself alone.
    // Additive particles give the same sum in any order and stay unsorted.
    for (size_t i = 0; i < all.size(); ++i) order_[i] = {glm::length2(ps->WorldPosition(all[i]) - v.position), i};
    if (s->blend() == BlendMode::AlphaBlend)
      std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [dist, index] : order_) {
      const Particle& p = all[index];
      const float t = p.age / p.lifetime;
      // Half the edge length, since the corners lie this far from the centre. Size 2 with an end
      // scale of 0.5 gives 1 at birth, 0.75 at half life and 0.5 at the end.
      const float size = p.size * LerpUnclamped(1.0f, ps->endSizeScale, t) * 0.5f;
      Color c = p.color;
      // Full alpha for the first two thirds of the life, then a linear fade: at t = 0.9 the factor
      // is 0.3.
      if (ps->fadeOut) c.a *= std::clamp((1.0f - t) * 3.0f, 0.0f, 1.0f);
      const Vector3 w = ps->WorldPosition(p);
      const Vector3 r = right * size, u = up * size;
      const GpuVertex a = MakeVertex(w - r - u, c, 0, 0), b = MakeVertex(w - r + u, c, 0, 1),
                      cc = MakeVertex(w + r + u, c, 1, 1), d = MakeVertex(w + r - u, c, 1, 0);
      scratch_.insert(scratch_.end(), {a, b, cc, a, cc, d});
    }
    ApplyState(*s);
    BeginShader(*s, v);
    ApplyMaterial(*s, *m);
    // The corners are already in world space.
    s->SetMatrix("u_Model", Matrix4x4(1));
    // dynamic_ is shared by all particle systems and lines, so each batch is drawn before the next
    // upload replaces it.
    dynamic_->UploadVertices(scratch_.data(), scratch_.size());
    dynamic_->Draw();
    ++stats_.drawCalls;
  }
}

// Turns each line into a flat ribbon that faces the camera, two vertices per point. Neighbouring
// segments share them, so joints have no gaps.
void RenderSystem::DrawLines(const ViewSetup& v) {
  static MaterialPtr fallback;
  if (!fallback) fallback = Material::Create("UnlitTransparent");
  for (LineRenderer* l : LineRenderer::allInstances()) {
    // Fewer than two points make no segment, and n - 1 below would be zero for a single one.
    if (!l->isActiveAndEnabled() || l->positionCount() < 2) continue;
    if (!InMask(v.cullingMask, l->gameObject()->layer()) || !UnderFilter(l->gameObject(), v)) continue;
    Material* m = l->material ? l->material.get() : fallback.get();
    Shader* s = m->shader();
    if (!s) continue;
    scratch_.clear();
    const int n = l->positionCount();
    std::vector<Vector3> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = l->WorldPoint(i);
    std::vector<GpuVertex> ring;
    for (int i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      const Vector3 p = pts[static_cast<size_t>(i)];
      // Direction from the previous to the next point, with the index clamped at the ends. With
      // three points, the first uses p1 - p0, the middle p2 - p0 and the last p2 - p1.
      const Vector3 tangent = Normalized(pts[static_cast<size_t>(std::min(i + 1, n - 1))] - pts[static_cast<size_t>(std::max(i - 1, 0))]);
      Vector3 side = Normalized(glm::cross(tangent, v.position - p));
      // The cross product vanishes when the camera looks along the line or neighbouring points
      // coincide; a fixed side keeps the vertices defined.
      if (side == Vector3(0)) side = Vector3(1, 0, 0);
      const float w = LerpUnclamped(l->startWidth, l->endWidth, t) * 0.5f;
      const Color c = Lerp(l->startColor, l->endColor, t);
      ring.push_back(MakeVertex(p - side * w, c, t, 0));
      ring.push_back(MakeVertex(p + side * w, c, t, 1));
    }
    for (int i = 0; i + 1 < n; ++i) {
      const auto k = static_cast<size_t>(i) * 2;
      // Segment i starts at ring index 2i, so segment 1 gives triangles 2, 3, 5 and 2, 5, 4.
      scratch_.insert(scratch_.end(), {ring[k], ring[k + 1], ring[k + 3], ring[k], ring[k + 3], ring[k + 2]});
    }
    ApplyState(*s);
    BeginShader(*s, v);
    ApplyMaterial(*s, *m);
    s->SetMatrix("u_Model", Matrix4x4(1));
    s->SetMatrix("u_NormalMatrix", Matrix4x4(1));
    dynamic_->UploadVertices(scratch_.data(), scratch_.size());
    dynamic_->Draw();
    ++stats_.drawCalls;
  }
}

// Expects tightly packed rows of four bytes per pixel, width * height * 4 in all. A failure to
// create the folder is not reported by itself; it shows when the write fails.
bool RenderSystem::WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Errorf("Cannot write screenshot {}", path.string());
    return false;
  }
  return true;
}

bool RenderSystem::SaveScreenshot(const std::filesystem::path& path) const {
  std::vector<uint8_t> pixels = frame_->ReadPixels();
  // The frame's alpha can be below 1 after blending; forcing it to opaque keeps viewers from
  // showing the picture as see-through.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return WritePng(path, frame_->width(), frame_->height(), pixels);
}

// Stretches the whole frame over the drawable. The sizes can differ because FitFrame may have
// shrunk the frame, hence the linear filter.
void RenderSystem::PresentToScreen(int drawableWidth, int drawableHeight) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, frame_->width(), frame_->height(), 0, 0, drawableWidth, drawableHeight,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace Engine
