#include "engine/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

// The triangle shape reads these arrays in place, so they live as long as the shape.
struct MeshCollider::TriangleData {
  std::vector<float> vertices;
  std::vector<int> indices;
  btTriangleIndexVertexArray array;
};

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(MeshPtr mesh) {
  mesh_ = std::move(mesh);
  MarkShapeDirty();
}

void MeshCollider::SetConvex(bool convex) {
  if (convex == convex_) return;
  convex_ = convex;
  MarkShapeDirty();
}

bool MeshCollider::ContentChanged() const {
  return mesh_.get() != builtMesh_ || (mesh_ && mesh_->version != builtVersion_);
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vector3& scale, bool convexRequired, Built& out) {
  builtMesh_ = mesh_.get();
  builtVersion_ = mesh_ ? mesh_->version : 0;
  out.offset = Vector3(0);
  const Mesh* m = mesh_.get();
  const bool usable = m && !m->vertices.empty() && m->indices.size() >= 3;
  if (!usable) {
    out.volume = 0;
    return std::make_unique<btEmptyShape>();
  }
  Vector3 mn(1e30f), mx(-1e30f);
  for (auto& v : m->vertices) {
    const Vector3 s = v * scale;
    mn = glm::min(mn, s);
    mx = glm::max(mx, s);
  }
  const Vector3 ext = glm::max(mx - mn, Vector3(1e-3f));
  out.volume = ext.x * ext.y * ext.z;

  if (convex_ || convexRequired) {
    if (!convex_ && !warnedConcave_) {
      Log::Warningf("MeshCollider on '{}' is not convex; its moving body uses the convex hull",
                    gameObject()->name());
      warnedConcave_ = true;
    }
    if (!oldTriangles_) oldTriangles_ = std::move(triangles_);
    triangles_.reset();
    // Voxel meshes repeat each corner for every face that meets there: hull the distinct
    // points only.
    std::vector<Vector3> points;
    points.reserve(m->vertices.size());
    for (auto& v : m->vertices) points.push_back(v * scale);
    std::sort(points.begin(), points.end(), [](const Vector3& a, const Vector3& b) {
      return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    auto hull = std::make_unique<btConvexHullShape>();
    for (auto& s : points) hull->addPoint(btVector3(s.x, s.y, s.z), false);
    hull->recalcLocalAabb();
    if (hull->getNumPoints() > 64) {
      hull->setMargin(0);  // the reduction reads supporting points, margin included
      // Narrow phase cost grows with the point count. The extreme points in a fixed set of
      // directions give a close hull of a few dozen corners, far cheaper to find than the
      // exact hull of a re-meshed voxel model.
      btShapeHull reduced(hull.get());
      if (reduced.buildHull(0) && reduced.numVertices() >= 4)
        hull = std::make_unique<btConvexHullShape>(&reduced.getVertexPointer()->getX(), reduced.numVertices(),
                                                   static_cast<int>(sizeof(btVector3)));
    }
    hull->setMargin(0.005f);
    hull->recalcLocalAabb();  // the cached box holds the margin it was built with
    return hull;
  }

  // Triangle mesh: an uncompressed tree builds about twice as fast as the quantized one,
  // which matters more for meshes rebuilt after every hit than its larger nodes.
  // Copy the arrays (scaled) so later edits to the mesh cannot break the tree.
  auto data = std::make_unique<TriangleData>();
  data->vertices.reserve(m->vertices.size() * 3);
  for (auto& v : m->vertices) {
    const Vector3 s = v * scale;
    data->vertices.insert(data->vertices.end(), {s.x, s.y, s.z});
  }
  const size_t triCount = m->indices.size() / 3;
  data->indices.reserve(triCount * 3);
  const uint32_t nv = static_cast<uint32_t>(m->vertices.size());
  for (size_t t = 0; t < triCount; ++t) {
    const uint32_t a = m->indices[t * 3], b = m->indices[t * 3 + 1], c = m->indices[t * 3 + 2];
    if (a >= nv || b >= nv || c >= nv) continue;
    data->indices.insert(data->indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
  }
  if (data->indices.empty()) {
    if (!oldTriangles_) oldTriangles_ = std::move(triangles_);
    triangles_.reset();
    return std::make_unique<btEmptyShape>();
  }
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(m->vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  data->array.addIndexedMesh(part, PHY_INTEGER);
  auto shape = std::make_unique<btBvhTriangleMeshShape>(&data->array, false, true);
  shape->setMargin(0.005f);
  // The old shape (and its arrays) is released by the caller after this one replaces it.
  if (!oldTriangles_) oldTriangles_ = std::move(triangles_);
  triangles_ = std::move(data);
  return shape;
}

void MeshCollider::ReleaseRetired() {
  Collider::ReleaseRetired();
  oldTriangles_.reset();
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::MeshCollider)
