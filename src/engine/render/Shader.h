#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GL.h"

namespace Engine {

enum class BlendMode { Opaque, AlphaBlend, Additive };

// A GPU program built from GLSL ES 3.00 files under assets/shaders/ with a set of defines, plus
// the render state and property defaults its materials start from.
class Shader {
 public:
  // Render queue: opaque 2000 draws first, transparent 3000 after (sorted back to front).
  static constexpr int kQueueOpaque = 2000;
  static constexpr int kQueueTransparent = 3000;

  // The named shader ("Voxel", "VoxelDissolve", "VoxelTransparent", "Unlit", "UnlitTransparent",
  // "Particle", internal passes). Built on first use; null with an error logged when unknown
  // or when it fails to compile. Needs a current GL context.
  static Shader* Find(const std::string& name);
  // Names of the shaders materials can use.
  static std::vector<std::string> MaterialShaderNames();
  // Drops every program (the context is going away).
  static void ReleaseAll();
  // Bumped by ReleaseAll, so holders of Shader pointers know to look them up again.
  static uint64_t generation() { return generation_; }

  ~Shader();
  const std::string& name() const { return name_; }
  GLuint program() const { return program_; }
  GLint Location(const std::string& uniform);
  BlendMode blend() const { return blend_; }
  bool zWrite() const { return zWrite_; }
  bool cull() const { return cull_; }
  int queue() const { return queue_; }
  bool castsShadows() const { return castsShadows_; }
  const std::map<std::string, float>& defaultFloats() const { return defaultFloats_; }
  const std::map<std::string, Color>& defaultColors() const { return defaultColors_; }

  // Uniform setters by name (ignored when the program lacks the uniform).
  void SetFloat(const std::string& n, float v);
  void SetInt(const std::string& n, int v);
  void SetVector(const std::string& n, const Vector2& v);
  void SetVector(const std::string& n, const Vector3& v);
  void SetVector(const std::string& n, const Vector4& v);
  void SetMatrix(const std::string& n, const Matrix4x4& m);

 private:
  Shader() = default;
  static std::unique_ptr<Shader> Build(const std::string& name);
  static inline uint64_t generation_ = 1;
  std::string name_;
  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> locations_;
  BlendMode blend_ = BlendMode::Opaque;
  bool zWrite_ = true;
  bool cull_ = true;
  bool castsShadows_ = true;
  int queue_ = kQueueOpaque;
  std::map<std::string, float> defaultFloats_;
  std::map<std::string, Color> defaultColors_;
};

}  // namespace Engine
