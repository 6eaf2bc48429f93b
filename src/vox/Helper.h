#pragma once
#include "vox/ModelSequence.h"

namespace VoxReader {

class Helper {
 public:
  // The models of a parsed MAIN chunk in their fixed order, produced as the caller asks.
  static ModelSequence ExtractModels(ChunkPtr mainChunk, PalettePtr palette) {
    return ModelSequence(std::move(mainChunk), std::move(palette));
  }
};

}  // namespace VoxReader
