// voxtool: inspect and mesh .vox files from the command line; output is JSON on stdout.
//   voxtool info [--import] FILE
//   voxtool mesh FILE [--builder safe|normal|fast] [--parallel]
//   voxtool fragments FILE [--out DIR] [--seed N] [--min R] [--max R]
// `fragments` cuts each model into pre-cut fragments exactly as a voxel object without a
// fragment file does when it loads (random radii in min..max, the game's random source seeded
// with N before each model) and writes FILE's fragment files ("x.vox" -> "x_<model>.txt") into
// DIR (default: beside FILE).
// `info --import` reads FILE as players' own models are read (import mode): one merged model,
// with what the import did (default palette, skipped chunks, frames, scaling) under "import".
// A file the reader rejects prints the reader's message on stderr and exits with status 2.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "destruction/DestructionSettings.h"
#include "destruction/FragmentCutter.h"
#include "destruction/FragmentFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxImport.h"
#include "vox/VoxReader.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/MeshBuilderSafe.h"
#include "voxel/VoxToVoxelData.h"

using json = nlohmann::ordered_json;

namespace {

constexpr int kBadInput = 2;

int Usage() {
  std::cerr << "usage: voxtool info [--import] FILE\n"
               "       voxtool mesh FILE [--builder safe|normal|fast] [--parallel]\n"
               "       voxtool fragments FILE [--out DIR] [--seed N] [--min R] [--max R]\n";
  return kBadInput;
}

// Names are raw bytes, one character each; JSON wants UTF-8.
std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  // The bytes must be unsigned here: as signed chars, values from 0x80 up would be negative and
  // pass the ASCII test.
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two bytes carry the upper two and lower six bits; 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

json Vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }
// An unnamed model gives JSON null, which keeps it apart from one named with an empty string.
json Name(const std::optional<std::string>& n) { return n ? json(Latin1ToUtf8(*n)) : json(nullptr); }

// Prints the whole file as one JSON object, whose keys come out in the order they are assigned
// because json is the ordered variant. With a null report the import key is left out altogether.
int Info(const VoxReader::IVoxFile& file, const std::string& path, const VoxReader::ImportReport* report = nullptr) {
  json out;
  out["file"] = path;
  if (report) {
    out["import"] = {{"instances", report->instances},
                     {"sceneSize", {report->sceneSize.x, report->sceneSize.y, report->sceneSize.z}},
                     {"sourceVoxels", report->sourceVoxels},
                     {"step", report->step},
                     {"defaultPalette", report->defaultPalette},
                     {"skippedChunks", report->skippedChunks},
                     {"framesIgnored", report->framesIgnored},
                     {"hiddenSkipped", report->hiddenSkipped},
                     {"warnings", report->warnings}};
  }
  out["version"] = file.VersionNumber();
  out["models"] = json::array();
  for (const auto& m : file.Models()) {
    // Name goes through the UTF-8 conversion because dump throws on strings that aren't valid
    // UTF-8.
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

// Figures for one meshed model. When no mesh comes back, ok stays false and vertices and triangles
// stay 0, while quads still holds what the builder counted.
struct MeshStats {
  int64_t quads = 0;
  size_t vertices = 0;
  int triangles = 0;
  bool ok = false;
};

// Builds one grid with the chosen builder. Names other than safe and normal fall through to the
// parallel builder, so main checks the name first. The safe builder takes neither the index vector
// nor the parallel flag.
MeshStats MeshWith(const std::string& builder, const VoxelDestruction::VoxelData& grid, bool parallel) {
  using namespace VoxelDestruction;
  MeshStats s;
  const int cells = static_cast<int>(VoxelDestruction::VoxelData::CellCount(grid.Size));  // a checked grid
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

// Meshes the models one by one and prints a single JSON object at the end. A grid that can't be
// made ends the command with no JSON at all, whereas a failed mesh is recorded in its entry and
// the status stays 0.
int Mesh(const VoxReader::IVoxFile& file, const std::string& path, const std::string& builder, bool parallel) {
  json out;
  out["file"] = path;
  out["builder"] = builder;
  // This echoes the option, so it can read true for the safe builder, which doesn't use it.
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
    // The clock starts after the grid is converted, so milliseconds covers the meshing alone;
    // steady_clock keeps changes to the system time out of it.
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

// Settings of the fragments command. The radii start from a default-built settings object, so they
// follow its defaults without a second copy of the numbers here.
struct FragmentOptions {
  std::filesystem::path out;
  uint64_t seed = 0;
  float rMin = VoxelDestruction::DestructionPreFragmentSettings{}.fragSphereRadiusMin;
  float rMax = VoxelDestruction::DestructionPreFragmentSettings{}.fragSphereRadiusMax;
};

// Cuts and writes one model before going on to the next. A failure returns at once, so files of
// earlier models stay on disk and no JSON is printed.
int Fragments(const VoxReader::IVoxFile& file, const std::string& path, const FragmentOptions& o) {
  namespace fs = std::filesystem;
  const fs::path dir = o.out.empty() ? fs::path(path).parent_path() : o.out;
  std::error_code ec;
  // A bare file name such as x.vox has an empty parent path; there is no directory to make then,
  // and the files land in the current one.
  if (!dir.empty()) fs::create_directories(dir, ec);
  json out;
  out["file"] = path;
  out["seed"] = o.seed;
  out["models"] = json::array();
  const auto& models = file.Models();
  for (size_t i = 0; i < models.size(); ++i) {
    VoxelDestruction::VoxelData grid;
    try {
      grid = VoxelDestruction::VoxToVoxelData::GenerateVoxelData(*models[i]);
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return kBadInput;
    }
    // Seeding inside the loop makes a model's cuts independent of how many random numbers the
    // models before it used.
    Engine::Random::InitState(o.seed);
    std::vector<std::vector<int>> fragments;
    if (!VoxelDestruction::FragmentCutter::Cut(grid, o.rMin, o.rMax, fragments)) {
      std::cerr << "model " << i << ": cutting did not finish (check --min and --max)\n";
      return kBadInput;
    }
    // PathFor gets the bare file name, so the directory comes from dir, and the loop index rather
    // than the model's Id, which the JSON lists separately.
    const fs::path target =
        dir / VoxelDestruction::FragmentFile::PathFor(fs::path(path).filename().string(), static_cast<int>(i));
    std::ofstream f(target, std::ios::binary);
    f << VoxelDestruction::FragmentFile::Format(fragments);
    // One test covers both a file that didn't open and an insertion that failed, as either leaves
    // the stream in a failed state.
    if (!f) {
      std::cerr << "cannot write " << target.string() << "\n";
      return kBadInput;
    }
    out["models"].push_back({{"id", models[i]->Id()}, {"fragments", fragments.size()}, {"file", target.string()}});
  }
  std::cout << out.dump(2) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Engine::Log::SetConsoleEnabled(true);
  std::vector<std::string> args(argv + 1, argv + argc);
  bool importMode = false;
  // --import counts only right after info and with a path behind it. Removing it puts the path at
  // args[1], as in the other forms: info --import a.vox becomes info a.vox.
  if (args.size() >= 3 && args[0] == "info" && args[1] == "--import") {
    importMode = true;
    args.erase(args.begin() + 1);
  }
  if (args.size() < 2) return Usage();
  const std::string command = args[0], path = args[1];
  std::string builder = "safe";
  bool parallel = false;
  FragmentOptions frag;
  for (size_t i = 2; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (command == "fragments" && hasValue && (args[i] == "--out" || args[i] == "--seed" || args[i] == "--min" ||
                                               args[i] == "--max")) {
      const std::string& key = args[i];
      const std::string& value = args[++i];
      // stoull and stof throw on text that doesn't start with a number and on values out of range;
      // both are reported as a bad value.
      try {
        if (key == "--out") frag.out = value;
        if (key == "--seed") frag.seed = std::stoull(value);
        if (key == "--min") frag.rMin = std::stof(value);
        if (key == "--max") frag.rMax = std::stof(value);
      } catch (const std::exception&) {
        std::cerr << "bad value '" << value << "' for " << key << "\n";
        return kBadInput;
      }
    } else if (command == "mesh" && args[i] == "--parallel") {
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
  if (command != "info" && command != "mesh" && command != "fragments") return Usage();

  VoxReader::VoxFilePtr file;
  VoxReader::ImportReport report;
  try {
    file = importMode ? VoxReader::Import::Read(path, &report) : VoxReader::Read(path, false);
  } catch (const VoxReader::VoxError& e) {
    std::cerr << e.what() << "\n";
    return kBadInput;
  }
  // Import mode is set for info alone, so the command needs no second test.
  if (importMode) return Info(*file, path, &report);
  if (command == "fragments") return Fragments(*file, path, frag);
  return command == "info" ? Info(*file, path) : Mesh(*file, path, builder, parallel);
}
