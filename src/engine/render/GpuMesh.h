#pragma once
#include <cstdint>

#include "engine/render/GL.h"
#include "engine/render/Mesh.h"

namespace Engine {

// Interleaved vertex layout shared by every mesh and the particle and line batches.
struct GpuVertex {
  float position[3];
  float normal[3];
  uint8_t color[4];
  float uv[2];
};

// A mesh's buffers on the GPU. Upload() refills them in place when the new data fits, so
// re-uploading a voxel model after a hit costs one buffer copy.
class GpuMesh {
 public:
  GpuMesh();
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void Upload(const Mesh& mesh);
  // Raw vertices (triangles, no index buffer): particle and line batches.
  void UploadVertices(const GpuVertex* vertices, size_t count);
  void Draw() const;
  uint64_t uploadedVersion = 0;
  int indexCount() const { return indexCount_; }
  int vertexCount() const { return vertexCount_; }
  // Box around the uploaded vertices, computed here so culling never trusts stale mesh bounds.
  const Bounds& localBounds() const { return bounds_; }

 private:
  void Setup();
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t vboCapacity_ = 0, iboCapacity_ = 0;
  int indexCount_ = 0;
  int vertexCount_ = 0;
  GLenum indexType_ = GL_UNSIGNED_SHORT;
  bool indexed_ = true;
  Bounds bounds_;
};

}  // namespace Engine
