#pragma once
// Pre-cut fragment files: entries separated by ';', each a ','-separated list of flat cell
// indices. An entry that is empty or a single space keeps its fragment number but holds
// nothing, so "0,1,2;;5" has three slots and a trailing ';' adds an empty last one.
#include <string>
#include <vector>

namespace VoxelDestruction {

class FragmentFile {
 public:
  using Fragments = std::vector<std::vector<int>>;

  // The file beside a model: every ".vox" in the path replaced by "_" + modelIndex + ".txt".
  static std::string PathFor(const std::string& modelPath, int modelIndex);
  // Slots in file order. An index that is not a number, or outside 0..cellCount-1 when
  // cellCount >= 0, is dropped with an error naming the file and the entry.
  static Fragments Parse(const std::string& text, const std::string& file = "", int cellCount = -1);
  static std::string Format(const Fragments& fragments);
};

}  // namespace VoxelDestruction
