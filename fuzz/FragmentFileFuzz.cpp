// libFuzzer target for the pre-cut fragment file parser: any text gives slots of cell indices
// inside the model, bad entries dropped with a message. A crash, a hang, a huge allocation, an
// index outside the model, or slots that do not read back the same after writing them out is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "destruction/FragmentFile.h"
#include "engine/core/Log.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  Engine::Log::SetConsoleEnabled(true);
  Engine::Log::Error(what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);  // bad entries are expected to be reported
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the model's cell count, as small as one cell or as large as a grid gets.
  if (size == 0) return 0;
  static constexpr int kCells[] = {0, 1, 8, 64, 4096, 1 << 15, 1 << 25};
  const int cells = kCells[data[0] % (sizeof(kCells) / sizeof(kCells[0]))];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto slots = VoxelDestruction::FragmentFile::Parse(text, "fuzz_0.txt", cells);
  size_t separators = 0;
  for (char c : text) separators += c == ';' ? 1 : 0;
  if (slots.size() != separators + 1) Finding("not one slot per entry");
  for (const auto& slot : slots)
    for (int i : slot)
      if (i < 0 || i >= cells) Finding("a cell index outside the model");
  if (VoxelDestruction::FragmentFile::Parse(VoxelDestruction::FragmentFile::Format(slots), "", cells) != slots) {
    Finding("slots do not read back after writing them out");
  }
  (void)VoxelDestruction::FragmentFile::Parse(text);  // no model to check against
  return 0;
}
