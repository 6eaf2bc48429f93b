#pragma once
// Import mode: reads a .vox file the way voxel editors do, for players' own models. The game's
// packaged assets never come through here; they keep the strict reader (VoxReader.h).
//
// Where the strict reader refuses, import mode goes on: a file without an RGBA chunk gets the
// editor's default palette, a chunk id it does not know is skipped with a warning, every model
// of the scene is merged into one at its scene place (groups and transforms applied, rotations
// included), hidden nodes are left out, and animation frames beyond the first are ignored.
// What is still broken (truncated data, colour index 0, a shape naming no model) fails as the
// strict reader does.
//
// Limits: a merged model above MaxSide cells on a side or MaxVoxels voxels is scaled down by
// keeping every second voxel (then every fourth, ...) until it fits; sizes are checked before
// anything is sized from them, and the skipped voxels are never made.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "vox/VoxInterfaces.h"

namespace VoxReader {

struct ImportReport {
  std::vector<std::string> warnings;     // one line each: skipped chunks, default palette, frames, scaling
  std::vector<std::string> skippedChunks;  // the unknown ids, in file order
  bool defaultPalette = false;
  int instances = 0;          // model instances merged
  int framesIgnored = 0;      // animation frames left out (transform frames and shape models)
  int hiddenSkipped = 0;      // hidden transforms left out with what is below them
  glm::ivec3 sceneSize{0};    // the merged scene's size in cells before scaling
  int64_t sourceVoxels = 0;   // voxels the merged instances hold in the file
  int step = 1;               // 1: whole; 2: every second voxel kept; 4: every fourth, ...
};

class Import {
 public:
  static constexpr int MaxSide = 256;
  static constexpr int64_t MaxVoxels = int64_t(1) << 21;

  // The file as one merged model (Id 0, at the origin, cells from 0); the palette is the file's
  // or the default one; Chunks are what MAIN kept after unknown chunks were dropped.
  static VoxFilePtr Read(std::span<const uint8_t> data, ImportReport* report = nullptr);
  // From the file system; IOException when it cannot be read.
  static VoxFilePtr Read(const std::string& filePath, ImportReport* report = nullptr);

  // The editor's default palette as 0xAABBGGRR, indexed by colour index (entry 0 is unused).
  static const std::array<uint32_t, 256>& DefaultPaletteABGR();
  // The same as a palette's 256 colours (entry i is colour index i + 1), 0..255 scale.
  static std::vector<glm::vec4> DefaultPaletteColors();

  // The rotation byte of a transform frame as a matrix of -1/0/1 (rows are output axes);
  // false for a byte that names no rotation.
  using Rotation = std::array<glm::ivec3, 3>;  // rows
  static bool DecodeRotation(uint8_t r, Rotation& out);
};

}  // namespace VoxReader
