/*
 * Holds a shader name and the values set for it, falling back to the shader's own defaults for
 * floats and colours. The shader is looked up by name when first needed and again whenever the
 * shader generation changes. Setters raise a version number so that users can notice changes.
 * Materials come from code, from JSON or from named files kept in a cache, and the field codec
 * writes them back as a name or an inline object.
 */
#include "engine/render/Material.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Assets.h"
#include "engine/render/Shader.h"

namespace Engine {

Material::Material(std::string shaderName) : shaderName_(std::move(shaderName)) {}

std::shared_ptr<Material> Material::Create(const std::string& shaderName) {
  return std::make_shared<Material>(shaderName);
}

void Material::SetShader(const std::string& shaderName) {
  shaderName_ = shaderName;
  shader_ = nullptr;
  // Clears the generation so that the next shader() call sees a mismatch and looks up the new
  // name; this relies on the live generation not being 0.
  shaderGeneration_ = 0;
  ++version_;
}

Shader* Material::shader() const {
  // A failed lookup is remembered as well: null is returned until the generation changes.
  if (shaderGeneration_ != Shader::generation()) {
    shader_ = Shader::Find(shaderName_);
    shaderGeneration_ = Shader::generation();
  }
  return shader_;
}

void Material::SetFloat(const std::string& p, float v) {
  floats_[p] = v;
  // Raised even when the value is the same as before.
  ++version_;
}

float Material::GetFloat(const std::string& p) const {
  // A value set here wins over the shader's default, and a name known to neither gives 0.
  if (auto it = floats_.find(p); it != floats_.end()) return it->second;
  if (Shader* s = shader())
    if (auto it = s->defaultFloats().find(p); it != s->defaultFloats().end()) return it->second;
  return 0.0f;
}

void Material::SetColor(const std::string& p, const Color& v) {
  colors_[p] = v;
  ++version_;
}

Color Material::GetColor(const std::string& p) const {
  if (auto it = colors_.find(p); it != colors_.end()) return it->second;
  if (Shader* s = shader())
    if (auto it = s->defaultColors().find(p); it != s->defaultColors().end()) return it->second;
  return Color(0);
}

void Material::SetTexture(const std::string& p, TexturePtr t) {
  textures_[p] = std::move(t);
  ++version_;
}

TexturePtr Material::GetTexture(const std::string& p) const {
  auto it = textures_.find(p);
  // Textures have no shader default to fall back on, so an unset one is null.
  return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& p) const {
  // A texture set to null still counts as present, since only the key is checked.
  if (floats_.count(p) || colors_.count(p) || textures_.count(p)) return true;
  if (Shader* s = shader()) return s->defaultFloats().count(p) || s->defaultColors().count(p);
  return false;
}

int Material::queue() const {
  // Only a negative value defers to the shader, so 0 is a real override.
  if (renderQueue >= 0) return renderQueue;
  if (Shader* s = shader()) return s->queue();
  return Shader::kQueueOpaque;
}

bool Material::transparent() const { return queue() >= Shader::kQueueTransparent; }

std::shared_ptr<Material> Material::FromJson(const Json& j, const std::string& name, std::string* error) {
  // Every failure returns through here, dropping the half-built material; callers may pass no
  // error string.
  auto fail = [&](const std::string& why) -> std::shared_ptr<Material> {
    if (error) *error = why;
    return nullptr;
  };
  if (!j.is_object()) return fail("a material must be an object");
  std::string shaderName = "Voxel";
  if (j.contains("shader")) {
    if (!j["shader"].is_string()) return fail("\"shader\" must be a string");
    shaderName = j["shader"].get<std::string>();
  }
  const auto known = Shader::MaterialShaderNames();
  // Checked before anything is built, so a misspelt shader is reported at load and not at the
  // first draw.
  if (std::find(known.begin(), known.end(), shaderName) == known.end())
    return fail("unknown shader \"" + shaderName + "\"");
  auto m = Create(shaderName);
  m->name = name;
  for (auto& [k, v] : j.items()) {
    if (k == "shader") continue;
    if (k == "renderQueue") {
      if (!v.is_number_integer()) return fail("\"renderQueue\" must be an integer");
      m->renderQueue = v.get<int>();
    } else if (k == "floats") {
      if (!v.is_object()) return fail("\"floats\" must be an object");
      for (auto& [p, f] : v.items()) {
        if (!f.is_number()) return fail("float \"" + p + "\" must be a number");
        m->SetFloat(p, f.get<float>());
      }
    } else if (k == "colors") {
      if (!v.is_object()) return fail("\"colors\" must be an object");
      for (auto& [p, c] : v.items()) {
        if (!c.is_array() || (c.size() != 3 && c.size() != 4)) return fail("color \"" + p + "\" must be [r, g, b, a]");
        // Starting from ones makes a colour of three numbers opaque: [0.2, 0.4, 0.6] gets alpha 1.
        Color col(1);
        for (size_t i = 0; i < c.size(); ++i) {
          if (!c[i].is_number()) return fail("color \"" + p + "\" must hold numbers");
          col[static_cast<int>(i)] = c[i].get<float>();
        }
        m->SetColor(p, col);
      }
    } else if (k == "textures") {
      if (!v.is_object()) return fail("\"textures\" must be an object");
      for (auto& [p, t] : v.items()) {
        if (!t.is_string()) return fail("texture \"" + p + "\" must be a file name");
        m->SetTexture(p, Texture::Load(t.get<std::string>()));
      }
    } else if (k != "name") {
      // Unknown keys fail so that typing mistakes show. A "name" key is accepted but unused, as
      // the name comes from the argument.
      return fail("unknown key \"" + k + "\"");
    }
  }
  return m;
}

std::shared_ptr<Material> Material::Load(const std::string& name) {
  // Holds a reference to each loaded material until exit. Everyone who loads the same name shares
  // one object, so a change made through one user shows for all. Failures are not stored and are
  // tried again on the next call.
  static std::unordered_map<std::string, MaterialPtr> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  const auto text = Assets::ReadAllText("materials/" + name + ".json");
  if (!text) {
    Log::Errorf("Material \"{}\" not found", name);
    return nullptr;
  }
  // The last argument turns exceptions off, so bad text gives a discarded value that is tested
  // below.
  const Json j = Json::parse(*text, nullptr, false);
  std::string error;
  auto m = j.is_discarded() ? nullptr : FromJson(j, name, &error);
  if (!m) {
    Log::Errorf("Material \"{}\": {}", name, j.is_discarded() ? std::string("not valid JSON") : error);
    return nullptr;
  }
  cache[name] = m;
  return m;
}

Json FieldCodec<MaterialPtr>::Write(const MaterialPtr& m) {
  if (!m) return nullptr;
  // A named material is written as its name alone, so values changed since loading are not saved
  // with the field.
  if (!m->name.empty()) return m->name;
  Json j = {{"shader", m->shaderName()}};
  // The "floats" object appears with its first value, so a material without any leaves the key
  // out.
  for (auto& [k, v] : m->floats()) j["floats"][k] = v;
  for (auto& [k, c] : m->colors()) j["colors"][k] = {c.r, c.g, c.b, c.a};
  return j;
}

FieldError FieldCodec<MaterialPtr>::Read(const Json& j, MaterialPtr& out, FieldReadContext&) {
  if (j.is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (j.is_string()) {
    // On failure out is left null, and the material it held before is released.
    out = Material::Load(j.get<std::string>());
    if (!out) return "material \"" + j.get<std::string>() + "\" cannot be loaded";
    return std::nullopt;
  }
  std::string error;
  // The empty name makes Write store this material inline again. Unlike one read by name, it is a
  // new object for each field.
  out = Material::FromJson(j, "", &error);
  if (!out) return error;
  return std::nullopt;
}

}  // namespace Engine
