/*
 * Builds GL programs by name from a fixed table and hands them out from a cache. Find looks in the
 * cache first and calls Build on a miss; Build reads the sources, compiles both stages, links them
 * and copies the table row's draw state into the Shader. The setters then look up uniform
 * locations once per name and remember them. Building, setting and releasing need a current GL
 * context.
 */
#include "engine/render/Shader.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Assets.h"

namespace Engine {

namespace {

// Rows in kShaders are filled by position, so the order of these fields matters: swapping two
// neighbouring bools still compiles but changes how the shader draws.
struct ShaderDef {
  const char* name;
  const char* vert;
  const char* frag;
  const char* defines;
  BlendMode blend;
  bool zWrite;
  bool cull;
  int queue;
  bool castsShadows;
  bool forMaterials;
};

// Defaults every lit material starts with; a material only stores what it changes.
const std::map<std::string, float> kLitFloats = {
    {"_FullGlowDissolveFade", 1.0f}, {"_GlowWidth", 0.12f}, {"_GlowIntensity", 2.5f},
    {"_DissolveScale", 3.5f},        {"_Alpha", 1.0f},      {"_Smoothness", 0.12f}};
const std::map<std::string, Color> kLitColors = {
    {"_Color", Color(1)}, {"_AddColorColor", Color(0, 0, 0, 0)}, {"_GlowColor", Color(1.0f, 0.45f, 0.1f, 1)}};

// Variants share source files and differ by their define, as Voxel and VoxelDissolve do. Each
// blended row has depth writes and shadow casting off, so it does not hide what is drawn behind it
// later.
const ShaderDef kShaders[] = {
    {"Voxel", "lit.vert", "lit.frag", "", BlendMode::Opaque, true, true, Shader::kQueueOpaque, true, true},
    {"VoxelDissolve", "lit.vert", "lit.frag", "#define DISSOLVE 1\n", BlendMode::Opaque, true, true,
     Shader::kQueueOpaque, true, true},
    {"VoxelTransparent", "lit.vert", "lit.frag", "#define TRANSPARENT 1\n", BlendMode::AlphaBlend, false, true,
     Shader::kQueueTransparent, false, true},
    {"Unlit", "unlit.vert", "unlit.frag", "", BlendMode::Opaque, true, true, Shader::kQueueOpaque, true, true},
    {"UnlitTransparent", "unlit.vert", "unlit.frag", "#define TRANSPARENT 1\n", BlendMode::AlphaBlend, false, false,
     Shader::kQueueTransparent, false, true},
    {"Particle", "particle.vert", "particle.frag", "", BlendMode::AlphaBlend, false, false,
     Shader::kQueueTransparent, false, true},
    {"ParticleAdditive", "particle.vert", "particle.frag", "", BlendMode::Additive, false, false,
     Shader::kQueueTransparent, false, true},
    // Internal passes.
    {"Internal/Shadow", "shadow.vert", "shadow.frag", "", BlendMode::Opaque, true, false, 0, false, false},
    {"Internal/Sky", "fullscreen.vert", "sky.frag", "", BlendMode::Opaque, false, false, 0, false, false},
    {"Internal/BloomPrefilter", "fullscreen.vert", "bloom_prefilter.frag", "", BlendMode::Opaque, false, false, 0,
     false, false},
    {"Internal/Blur", "fullscreen.vert", "blur.frag", "", BlendMode::Opaque, false, false, 0, false, false},
    {"Internal/Composite", "fullscreen.vert", "composite.frag", "", BlendMode::Opaque, false, false, 0, false,
     false},
};

const ShaderDef* FindDef(const std::string& name) {
  for (auto& d : kShaders)
    if (name == d.name) return &d;
  return nullptr;
}

std::unordered_map<std::string, std::unique_ptr<Shader>>& Cache() {
  static std::unordered_map<std::string, std::unique_ptr<Shader>> cache;
  return cache;
}

GLuint Compile(GLenum type, const std::string& source, const std::string& label) {
  GLuint s = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof(log), nullptr, log);
    Log::Errorf("Shader {} does not compile: {}", label, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

std::unique_ptr<Shader> Shader::Build(const std::string& name) {
  const ShaderDef* def = FindDef(name);
  if (!def) {
    Log::Errorf("Unknown shader \"{}\"", name);
    return nullptr;
  }
  const auto vs = Assets::ReadAllText(std::string("shaders/") + def->vert);
  const auto fs = Assets::ReadAllText(std::string("shaders/") + def->frag);
  const auto common = Assets::ReadAllText("shaders/common.glsl");
  if (!vs || !fs || !common) {
    Log::Errorf("Shader {}: missing source under {}/shaders", name, Assets::Root().string());
    return nullptr;
  }
  // GLSL wants the version line first. GLES gives fragment floats and sampler2DShadow no default
  // precision, so both are set before any code uses them. The defines come before the common
  // source so that it can test them too, and each ends in a newline to keep the next text off its
  // line.
  const std::string header = std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n") +
                             "precision highp sampler2DShadow;\n" + def->defines + *common + "\n";
  GLuint v = Compile(GL_VERTEX_SHADER, header + *vs, name + " (" + def->vert + ")");
  GLuint f = Compile(GL_FRAGMENT_SHADER, header + *fs, name + " (" + def->frag + ")");
  // Both stages are compiled before this check, so errors in both are logged in one go.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return nullptr;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here; GL frees it together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof(log), nullptr, log);
    Log::Errorf("Shader {} does not link: {}", name, log);
    glDeleteProgram(p);
    return nullptr;
  }
  std::unique_ptr<Shader> s(new Shader());
  s->name_ = name;
  s->program_ = p;
  s->blend_ = def->blend;
  s->zWrite_ = def->zWrite;
  s->cull_ = def->cull;
  s->queue_ = def->queue;
  s->castsShadows_ = def->castsShadows;
  // Given to every shader offered to materials, the unlit and particle ones included; internal
  // passes get no defaults.
  if (def->forMaterials) {
    s->defaultFloats_ = kLitFloats;
    s->defaultColors_ = kLitColors;
  }
  return s;
}

// The cache keeps ownership, so the pointer is good only until ReleaseAll. Null means an unknown
// name or a failed build, and callers must check for it.
Shader* Shader::Find(const std::string& name) {
  auto& cache = Cache();
  auto it = cache.find(name);
  if (it != cache.end()) return it->second.get();
  // A failed build is remembered as null so the error is logged once.
  auto built = Build(name);
  Shader* raw = built.get();
  cache[name] = std::move(built);
  return raw;
}

std::vector<std::string> Shader::MaterialShaderNames() {
  std::vector<std::string> out;
  for (auto& d : kShaders)
    if (d.forMaterials) out.push_back(d.name);
  return out;
}

// Deletes every program and leaves pointers from Find dangling. The raised generation_ no longer
// matches a value saved earlier, which shows that such pointers are stale. Names that failed
// before are built afresh on the next Find.
void Shader::ReleaseAll() {
  Cache().clear();
  ++generation_;
}

Shader::~Shader() {
  if (program_) glDeleteProgram(program_);
}

// A uniform the program lacks, or that the GLSL compiler dropped as unused, gives -1. That is
// cached as well, so GL is asked once per name.
GLint Shader::Location(const std::string& uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  const GLint loc = glGetUniformLocation(program_, uniform.c_str());
  locations_[uniform] = loc;
  return loc;
}

// glUniform calls act on the program in use, so this shader's program must be current before any
// setter. Missing uniforms are skipped silently; 0 is a valid location.
void Shader::SetFloat(const std::string& n, float v) {
  if (GLint l = Location(n); l >= 0) glUniform1f(l, v);
}
void Shader::SetInt(const std::string& n, int v) {
  if (GLint l = Location(n); l >= 0) glUniform1i(l, v);
}
void Shader::SetVector(const std::string& n, const Vector2& v) {
  if (GLint l = Location(n); l >= 0) glUniform2f(l, v.x, v.y);
}
void Shader::SetVector(const std::string& n, const Vector3& v) {
  if (GLint l = Location(n); l >= 0) glUniform3f(l, v.x, v.y, v.z);
}
void Shader::SetVector(const std::string& n, const Vector4& v) {
  if (GLint l = Location(n); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w);
}
// glm stores matrices column by column, as GL expects, hence no transpose.
void Shader::SetMatrix(const std::string& n, const Matrix4x4& m) {
  if (GLint l = Location(n); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace Engine
