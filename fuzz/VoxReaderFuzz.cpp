// libFuzzer target for the .vox reader: any input either reads or fails with the reader's own
// error; anything else (another exception, a crash, a hang, a huge allocation) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "vox/VoxExceptions.h"
#include "vox/VoxReader.h"
#include "voxel/VoxToVoxelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kNone = 0;
  std::span<const uint8_t> bytes = data ? std::span<const uint8_t>(data, size) : std::span<const uint8_t>(&kNone, 0);
  VoxReader::VoxFilePtr file;
  try {
    file = VoxReader::Read(bytes);
  } catch (const VoxReader::VoxError&) {
    return 0;
  }
  for (const auto& chunk : file->Chunks()) (void)chunk->ToString();
  for (const auto& model : file->Models()) {
    (void)model->ToString();
    const glm::vec3 s = model->Size();
    // Grids are built for modest sizes only, to keep each run fast.
    if (s.x >= 0 && s.y >= 0 && s.z >= 0 && double(s.x) * s.y * s.z <= 65536.0) {
      try {
        (void)VoxelDestruction::VoxToVoxelData::GenerateVoxelData(*model);
      } catch (const std::out_of_range&) {
      }
    }
  }
  return 0;
}
