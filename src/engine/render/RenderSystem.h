#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderTexture.h"

namespace Engine {

class Camera;
class Material;
class Shader;
class MeshRenderer;

// Where and how one view is drawn: what a Camera component gives, or an icon shot.
struct ViewSetup {
  Matrix4x4 view{1};
  Matrix4x4 projection{1};
  Vector3 position{0};
  Vector3 forward{0, 0, 1};
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  float fieldOfView = 60.0f;
  float aspect = 1.0f;
  int clearFlags = 0;  // CameraClearFlags
  Color background{0};
  int cullingMask = -1;
  bool postEffects = true;
  const GameObject* onlyUnder = nullptr;  // draw only renderers below this object (icons)
  bool keyLightWhenUnlit = false;         // icons stay readable in scenes without a light
};

// The sun as one view sees it: the scene's main Light, or a built-in key light for icons drawn
// where the scene has none.
struct LightSetup {
  bool on = false;
  Vector3 direction{0, -1, 0};  // where the light goes
  Vector3 color{0};             // colour times intensity
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 0, shadowBias = 0, shadowNormalBias = 0;
  static LightSetup From(const Light* light);
};

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int meshUploads = 0;
  int culled = 0;
};

// The frame renderer: a world system whose Render() draws every active camera, the main one
// into the frame (read back for screenshots, shown in the window). Passes per camera: shadow
// map of the main light (casters drawn from both faces), sky, opaque renderers, transparent
// renderers back to front, particles, lines, then the full-screen effects.
class RenderSystem : public WorldSystem {
 public:
  // Needs a current GLES 3 context. Registers itself as Get() and as a world system.
  static std::unique_ptr<RenderSystem> Create(int width, int height);
  static RenderSystem* Get() { return instance_; }
  ~RenderSystem() override;

  // A size the renderer cannot allocate is drawn smaller, keeping its shape (see FitFrame).
  void Resize(int width, int height);
  // The frame size drawn for a wanted one: each side within what GL allows for textures,
  // renderbuffers and viewports, and all the frame-sized targets (scene colour and depth at
  // the highest anti-aliasing, resolve, effects, the frame and its read-back) within
  // kFrameMemoryBudget. Logs a warning when it has to shrink the frame.
  void FitFrame(int& width, int& height) const;
  static constexpr double kFrameMemoryBudget = 1024.0 * 1024.0 * 1024.0;  // bytes
  int width() const { return frame_->width(); }
  int height() const { return frame_->height(); }

  void Render() override;
  // Scripted headless runs read the frame only for screenshots: with this on, a frame is drawn
  // only when a screenshot wants it (RequestScreenshot, CaptureScreenshot) and every other
  // Render() draws nothing. Off by default; a window needs every frame.
  void SetDrawOnlyShotFrames(bool on) { drawOnlyShotFrames_ = on; }
  // The next Render() draws even when only shot frames are drawn (a clip's frames).
  void RequestDraw() { drawRequested_ = true; }
  // Frames really drawn into the frame since the renderer was made.
  int64_t framesDrawn() const { return framesDrawn_; }
  // Draws one camera now, into its target texture or the frame.
  void RenderCamera(Camera& camera);
  void RenderView(const ViewSetup& view, RenderTexture& target, bool blendOver = false);
  // Frames `object`'s renderers from `viewDirection` into `target` (list icons from item
  // models); only that object's renderers are drawn, on `background` (alpha 0 for cut-outs).
  void RenderObjectToTexture(const GameObject& object, RenderTexture& target,
                             const Vector3& viewDirection = Vector3(-0.5f, -0.6f, 1.0f),
                             const Color& background = Color(0));

  // The last frame, RGBA8, top row first.
  std::vector<uint8_t> ReadFramePixels() const { return frame_->ReadPixels(); }
  RenderTexture& frame() { return *frame_; }
  // Writes the last frame as PNG; false (logged) when the file cannot be written.
  bool SaveScreenshot(const std::filesystem::path& path) const;
  // Writes the frame after the next Render(), so it shows this frame's changes; requests
  // still waiting when the renderer goes away are drawn and written then.
  void RequestScreenshot(const std::filesystem::path& path) { pendingShots_.push_back(path); }
  // Draws the world as it is now and writes it (scenario steps, which run between frames and
  // also after the last one).
  bool CaptureScreenshot(const std::filesystem::path& path);
  size_t pendingScreenshots() const { return pendingShots_.size(); }
  static bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba);
  // Copies the frame onto the window's back buffer (drawable size given).
  void PresentToScreen(int drawableWidth, int drawableHeight) const;

  // Drawn after every camera, with the frame bound and its viewport set: the interface
  // (ImGui) draws here so screenshots and the window show the same thing. Returns an id.
  int AddOverlay(std::function<void(int width, int height)> draw);
  void RemoveOverlay(int id);

  // Uploads the mesh now when it changed since its last upload.
  GpuMesh* Prepare(const MeshPtr& mesh);
  const RenderStats& lastStats() const { return stats_; }
  bool hdr() const { return hdrFormat_ == RenderTextureFormat::RGBA16F; }

 private:
  RenderSystem(int width, int height);
  struct MeshEntry {
    std::weak_ptr<Mesh> owner;
    std::unique_ptr<GpuMesh> gpu;
  };
  struct DrawItem {
    MeshRenderer* renderer;
    Material* material;
    Shader* shader;
    GpuMesh* mesh;
    float distance;
  };

  struct SceneTargets {
    std::unique_ptr<RenderTexture> scene;     // multisampled when anti-aliasing is on
    std::unique_ptr<RenderTexture> resolved;  // the scene colour as a texture (after MSAA)
    int wantedSamples = -1;
    int samples = 0;
    int lastUsed = 0;
  };
  SceneTargets& EnsureTargets(int width, int height);
  bool RenderShadowMap(const ViewSetup& view, Matrix4x4& lightMatrix);
  void CollectDraws(const ViewSetup& view, std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent);
  void BeginShader(Shader& shader, const ViewSetup& view);
  void ApplyMaterial(Shader& shader, const Material& material);
  void ApplyState(const Shader& shader);
  void DrawSky(const ViewSetup& view);
  void DrawParticles(const ViewSetup& view);
  void DrawLines(const ViewSetup& view);
  void PurgeMeshes();
  void DrawFrame();

  static inline RenderSystem* instance_ = nullptr;
  RenderSystem* previous_ = nullptr;  // the renderer Get() returned before this one
  std::unique_ptr<RenderTexture> frame_;
  std::unique_ptr<RenderTexture> shadowMap_;
  std::vector<SceneTargets> targets_;
  std::unique_ptr<PostProcess> post_;
  std::unique_ptr<GpuMesh> dynamic_;
  GLuint emptyVao_ = 0;
  RenderTextureFormat hdrFormat_ = RenderTextureFormat::RGBA8;
  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::vector<GpuVertex> scratch_;
  std::vector<std::pair<float, size_t>> order_;
  std::vector<std::filesystem::path> pendingShots_;
  std::vector<std::pair<int, std::function<void(int, int)>>> overlays_;
  int nextOverlayId_ = 1;
  void WritePendingShots();

  // Per-view state handed to every shader that draws in it.
  LightSetup light_;
  Matrix4x4 lightMatrix_{1};
  bool shadowsOn_ = false;
  uint64_t viewSerial_ = 0;
  std::unordered_map<const Shader*, uint64_t> shaderSerial_;
  const Material* lastMaterial_ = nullptr;
  uint64_t lastMaterialVersion_ = 0;
  const Shader* lastShader_ = nullptr;
  RenderStats stats_;
  int frameCount_ = 0;
  int64_t framesDrawn_ = 0;
  bool drawOnlyShotFrames_ = false;
  bool drawRequested_ = false;
  mutable int warnedSize_[2] = {0, 0};  // the last too-large size asked for, told once
};

}  // namespace Engine
