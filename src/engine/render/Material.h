#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

class Shader;

// A shader and named float, colour and texture properties. Renderers share a material until one
// asks for its own copy (MeshRenderer::material()). Properties the material does not set read as
// the shader's defaults.
class Material {
 public:
  // shaderName: one of Shader::MaterialShaderNames(); an unknown name logs an error and the
  // material draws nothing.
  explicit Material(std::string shaderName = "Voxel");
  Material(const Material& other) = default;
  Material& operator=(const Material& other) = default;
  static std::shared_ptr<Material> Create(const std::string& shaderName = "Voxel");
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
  // A material file, assets/materials/<name>.json: {"shader": "...", "floats": {...},
  // "colors": {"_Color": [r, g, b, a]}, "textures": {"_MainTex": "textures/x.png"}}.
  // Loaded once and shared; null with an error logged when missing or malformed.
  static std::shared_ptr<Material> Load(const std::string& name);
  // The same from JSON already in memory; the error text says what is wrong.
  static std::shared_ptr<Material> FromJson(const Json& j, const std::string& name, std::string* error);

  const std::string& shaderName() const { return shaderName_; }
  void SetShader(const std::string& shaderName);
  // The compiled shader (needs a GL context); null when it does not build.
  Shader* shader() const;

  void SetFloat(const std::string& property, float value);
  float GetFloat(const std::string& property) const;
  void SetColor(const std::string& property, const Color& value);
  Color GetColor(const std::string& property) const;
  void SetTexture(const std::string& property, TexturePtr texture);
  TexturePtr GetTexture(const std::string& property) const;
  // Set on this material or given a default by its shader.
  bool HasProperty(const std::string& property) const;

  // The main tint ("_Color").
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }

  // Overrides the shader's queue (-1: the shader's).
  int renderQueue = -1;
  int queue() const;
  bool transparent() const;
  std::string name;

  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, TexturePtr>& textures() const { return textures_; }
  // Bumped on every change, so draws can skip re-sending unchanged properties.
  uint64_t version() const { return version_; }

 private:
  std::string shaderName_;
  mutable Shader* shader_ = nullptr;
  mutable uint64_t shaderGeneration_ = 0;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, TexturePtr> textures_;
  uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

// Materials as declared fields: a material file name ("VoxelStatusFlame") or an inline object
// with the file's keys. Written as the name, or inline when the material has none.
template <>
struct FieldCodec<MaterialPtr> {
  static const char* TypeName() { return "material"; }
  static Json Write(const MaterialPtr& m);
  static FieldError Read(const Json& j, MaterialPtr& out, FieldReadContext& ctx);
};

}  // namespace Engine
