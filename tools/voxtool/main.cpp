// voxtool: inspect and mesh .vox files from the command line; output is JSON on stdout.
//   voxtool info FILE
//   voxtool mesh FILE [--builder safe|normal|fast] [--parallel]
// A file the reader rejects prints the reader's message on stderr and exits with status 2.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxReader.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/MeshBuilderSafe.h"
#include "voxel/VoxToVoxelData.h"

using json = nlohmann::ordered_json;

namespace {

constexpr int kBadInput = 2;

int Usage() {
  std::cerr << "usage: voxtool info FILE\n"
               "       voxtool mesh FILE [--builder safe|normal|fast] [--parallel]\n";
  return kBadInput;
}

// Names are raw bytes, one character each; JSON wants UTF-8.
std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

json Vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }
json Name(const std::optional<std::string>& n) { return n ? json(Latin1ToUtf8(*n)) : json(nullptr); }

int Info(const VoxReader::IVoxFile& file, const std::string& path) {
  json out;
  out["file"] = path;
  out["version"] = file.VersionNumber();
  out["models"] = json::array();
  for (const auto& m : file.Models()) {
    out["models"].push_back({{"id", m->Id()},
                             {"name", Name(m->Name())},
                             {"position", Vec(m->Position())},
                             {"size", Vec(m->Size())},
                             {"voxelCount", m->Voxels().size()},
                             {"isCopy", m->IsCopy()}});
  }
  out["palette"] = json::array();
  for (const auto& c : file.Palette()->Colors()) out["palette"].push_back({c.r, c.g, c.b, c.a});
  std::cout << out.dump(2) << "\n";
  return 0;
}

struct MeshStats {
  int64_t quads = 0;
  size_t vertices = 0;
  int triangles = 0;
  bool ok = false;
};

MeshStats MeshWith(const std::string& builder, const VoxelDestruction::VoxelData& grid, bool parallel) {
  using namespace VoxelDestruction;
  MeshStats s;
  const int cells = grid.Size.x * grid.Size.y * grid.Size.z;
  const glm::ivec4 indexes(12 * cells, 0, 0, 0);
  Engine::MeshPtr mesh;
  if (builder == "safe") {
    MeshBuilderSafe b;
    b.StartMeshDrawing(grid, Engine::Allocator::Persistent);
    mesh = b.GetVoxelObject(true);
    s.quads = b.QuadCount();
  } else if (builder == "normal") {
    MeshBuilder b;
    b.StartMeshDrawing(grid, indexes, Engine::Allocator::Persistent, parallel);
    mesh = b.GetVoxelObject(true);
    s.quads = b.QuadCount();
  } else {
    MeshBuilderParallel b;
    b.StartMeshDrawing(grid, indexes, Engine::Allocator::Persistent, parallel);
    mesh = b.GetVoxelObject(true);
    s.quads = b.QuadCount();
  }
  if (mesh) {
    s.ok = true;
    s.vertices = mesh->vertices.size();
    s.triangles = mesh->triangleCount();
  }
  return s;
}

int Mesh(const VoxReader::IVoxFile& file, const std::string& path, const std::string& builder, bool parallel) {
  json out;
  out["file"] = path;
  out["builder"] = builder;
  out["parallel"] = parallel;
  out["models"] = json::array();
  for (const auto& m : file.Models()) {
    VoxelDestruction::VoxelData grid;
    try {
      grid = VoxelDestruction::VoxToVoxelData::GenerateVoxelData(*m);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return kBadInput;
    }
    const auto start = std::chrono::steady_clock::now();
    const MeshStats s = MeshWith(builder, grid, parallel);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    json entry = {{"id", m->Id()},        {"name", Name(m->Name())}, {"quads", s.quads},
                  {"vertices", s.vertices}, {"triangles", s.triangles}, {"milliseconds", ms}};
    if (!s.ok) entry["error"] = "mesh could not be built";
    out["models"].push_back(entry);
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Engine::Log::SetConsoleEnabled(true);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return Usage();
  const std::string command = args[0], path = args[1];
  std::string builder = "safe";
  bool parallel = false;
  for (size_t i = 2; i < args.size(); ++i) {
    if (command == "mesh" && args[i] == "--parallel") {
      parallel = true;
    } else if (command == "mesh" && args[i] == "--builder" && i + 1 < args.size()) {
      builder = args[++i];
      if (builder != "safe" && builder != "normal" && builder != "fast") {
        std::cerr << "unknown builder '" << builder << "' (safe, normal or fast)\n";
        return kBadInput;
      }
    } else {
      std::cerr << "unknown argument '" << args[i] << "'\n";
      return Usage();
    }
  }
  if (command != "info" && command != "mesh") return Usage();

  VoxReader::VoxFilePtr file;
  try {
    file = VoxReader::Read(path, false);
  } catch (const VoxReader::VoxError& e) {
    std::cerr << e.what() << "\n";
    return kBadInput;
  }
  return command == "info" ? Info(*file, path) : Mesh(*file, path, builder, parallel);
}
