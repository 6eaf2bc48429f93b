/*
 * Converts a mesh into interleaved vertices and keeps them in GPU buffers that grow but never
 * shrink. Setup records the vertex layout in a vertex array once, and each upload or draw then
 * binds that array and unbinds it afterwards. An upload also decides how Draw works: Upload
 * selects indexed triangles, UploadVertices plain ones. All of it needs the GL context to be
 * current.
 */
#include "engine/render/GpuMesh.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Clamps first, as converting an out of range float to a byte is undefined, then rounds to
// nearest: 0.5 becomes 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Grows the bound buffer when needed, else overwrites in place.
void Fill(GLenum target, size_t bytes, const void* data, size_t& capacity) {
  if (bytes > capacity) {
    // A quarter of headroom spares small growth a new allocation: 1000 bytes reserve 1250, and
    // anything up to 1250 then fits.
    capacity = bytes + bytes / 4;
    // This discards the old contents, which is fine because the whole used range is written next.
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

GpuMesh::GpuMesh() { Setup(); }

GpuMesh::~GpuMesh() {
  // The context that made these objects must still be current here.
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
}

void GpuMesh::Setup() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer stores whichever array buffer is bound at the call, so this must come
  // before the attributes.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  // Normalised, so byte 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
  // The index buffer binding belongs to the vertex array, so it is made while vao_ is bound;
  // uploads and draws then need only bind vao_.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
}

void GpuMesh::Upload(const Mesh& mesh) {
  const size_t n = mesh.vertices.size();
  // Reused between uploads (main thread only): voxel models re-upload after every hit.
  static std::vector<GpuVertex> verts;
  static std::vector<uint16_t> small;
  verts.resize(n);
  // An array whose length differs from the vertex count is ignored whole: normals and uvs become
  // zero, colours white.
  const bool hasNormals = mesh.normals.size() == n;
  const bool hasColors = mesh.colors.size() == n;
  const bool hasUvs = mesh.uvs.size() == n;
  Vector3 mn(0), mx(0);
  // Starting from the first vertex keeps the origin out of the box unless the mesh reaches it; an
  // empty mesh gets a zero box.
  if (n) mn = mx = mesh.vertices[0];
  for (size_t i = 0; i < n; ++i) {
    GpuVertex& v = verts[i];
    const Vector3& p = mesh.vertices[i];
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
    v.position[0] = p.x; v.position[1] = p.y; v.position[2] = p.z;
    const Vector3 nn = hasNormals ? mesh.normals[i] : Vector3(0);
    v.normal[0] = nn.x; v.normal[1] = nn.y; v.normal[2] = nn.z;
    const Color c = hasColors ? mesh.colors[i] : Color(1);
    v.color[0] = ToByte(c.r); v.color[1] = ToByte(c.g); v.color[2] = ToByte(c.b); v.color[3] = ToByte(c.a);
    const Vector2 uv = hasUvs ? mesh.uvs[i] : Vector2(0);
    v.uv[0] = uv.x; v.uv[1] = uv.y;
  }
  // Indices that point past the vertices would read garbage on the GPU: drop those triangles.
  size_t bad = 0;
  uint32_t maxIndex = 0;
  std::vector<uint32_t> checked;
  const std::vector<uint32_t>* indices = &mesh.indices;
  for (uint32_t i : mesh.indices) maxIndex = std::max(maxIndex, i);
  // The copy is made only when some index is out of range. With 4 vertices, triangle 0, 1, 2 stays
  // and 2, 3, 4 goes.
  if (!mesh.indices.empty() && maxIndex >= n) {
    checked.reserve(mesh.indices.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
      if (a < n && b < n && c < n) checked.insert(checked.end(), {a, b, c});
      else ++bad;
    }
    indices = &checked;
    Log::Warningf("Mesh: {} triangles index past its {} vertices and are not drawn", bad, n);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  Fill(GL_ARRAY_BUFFER, n * sizeof(GpuVertex), verts.data(), vboCapacity_);
  // Cuts a trailing partial triangle: 8 indices become 6.
  const size_t count = indices->size() - indices->size() % 3;
  // 65536 vertices still fit, since their highest index is 65535. Larger meshes get 32-bit indices
  // even if they ask for 16.
  if (mesh.indexFormat == IndexFormat::UInt16 && n <= 65536) {
    small.resize(count);
    for (size_t i = 0; i < count; ++i) small[i] = static_cast<uint16_t>((*indices)[i]);
    Fill(GL_ELEMENT_ARRAY_BUFFER, count * 2, small.data(), iboCapacity_);
    indexType_ = GL_UNSIGNED_SHORT;
  } else {
    Fill(GL_ELEMENT_ARRAY_BUFFER, count * 4, indices->data(), iboCapacity_);
    indexType_ = GL_UNSIGNED_INT;
  }
  glBindVertexArray(0);
  indexCount_ = static_cast<int>(count);
  vertexCount_ = static_cast<int>(n);
  bounds_ = Bounds::FromMinMax(mn, mx);
  indexed_ = true;
  // Lets the owner compare versions and skip an upload when the mesh has not changed.
  uploadedVersion = mesh.version;
}

void GpuMesh::UploadVertices(const GpuVertex* vertices, size_t count) {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  Fill(GL_ARRAY_BUFFER, count * sizeof(GpuVertex), vertices, vboCapacity_);
  glBindVertexArray(0);
  vertexCount_ = static_cast<int>(count);
  // Makes Draw ignore the index buffer, which keeps its contents, until the next Upload.
  indexed_ = false;
}

void GpuMesh::Draw() const {
  glBindVertexArray(vao_);
  if (indexed_) {
    // With an index buffer bound, the null pointer means offset zero into it.
    if (indexCount_ > 0) glDrawElements(GL_TRIANGLES, indexCount_, indexType_, nullptr);
  } else if (vertexCount_ > 0) {
    glDrawArrays(GL_TRIANGLES, 0, vertexCount_);
  }
  glBindVertexArray(0);
}

}  // namespace Engine
