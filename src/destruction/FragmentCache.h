#pragma once
// The fragment files of players' own models: cut once when a model first loads and kept beside
// it in the user's folder ("ship.vox" -> "ship_0.txt"), so the next start reads them instead of
// cutting again. A file older than its model, or one that does not fit the model's grid cell
// for cell (a cell twice, an empty cell, a filled cell left out, anything not a number), is
// stale or damaged and is cut and written again.
#include <filesystem>
#include <string>

#include "destruction/FragmentFile.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

class FragmentCache {
 public:
  enum class Source { Read, Cut, Failed };

  static std::filesystem::path PathFor(const std::filesystem::path& model);
  // The fragments for `grid`, read or cut (radii rMin..rMax, as a model without a fragment file
  // is cut) and then written. Failed: the cut did not finish, and nothing is returned. A file
  // that cannot be written is told as a warning; the fragments are still returned.
  static FragmentFile::Fragments Get(const std::filesystem::path& model, const VoxelData& grid, float rMin, float rMax,
                                     Source* source = nullptr);
  // True when `text` is a fragment file that covers exactly the filled cells of `grid`.
  static bool Fits(const std::string& text, const VoxelData& grid, FragmentFile::Fragments& out);
};

}  // namespace VoxelDestruction
