#pragma once
#include "vox/VoxInterfaces.h"

namespace VoxReader {

// A whole file as read: version, models in extraction order, palette and MAIN's children.
class VoxFile : public IVoxFile {
 public:
  VoxFile(int version, std::vector<ModelPtr> models, PalettePtr palette, std::vector<ChunkPtr> chunks)
      : version_(version), models_(std::move(models)), palette_(std::move(palette)), chunks_(std::move(chunks)) {}

  int VersionNumber() const override { return version_; }
  const std::vector<ModelPtr>& Models() const override { return models_; }
  PalettePtr Palette() const override { return palette_; }
  const std::vector<ChunkPtr>& Chunks() const override { return chunks_; }

 private:
  int version_;
  std::vector<ModelPtr> models_;
  PalettePtr palette_;
  std::vector<ChunkPtr> chunks_;
};

}  // namespace VoxReader
