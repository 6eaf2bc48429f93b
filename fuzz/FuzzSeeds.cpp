// Writes the fuzzers' seed corpora: vox_fuzz_seeds VOXDIR FRAGDIR (both emptied first).
// VOXDIR gets model files from our writer, FRAGDIR the fragment files of their cuts, each
// behind the byte that picks a cell count in the fragment file fuzzer.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "destruction/FragmentCutter.h"
#include "destruction/FragmentFile.h"
#include "engine/core/Random.h"
#include "vox/VoxBytes.h"
#include "vox/VoxReader.h"
#include "vox/VoxWriter.h"
#include "voxel/VoxToVoxelData.h"

using VoxReader::VoxBytes;
using VoxReader::VoxWriter;

namespace {

void Save(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
}

std::vector<VoxWriter::Cell> Box(glm::ivec3 s, int step) {
  std::vector<VoxWriter::Cell> cells;
  for (int z = 0; z < s.z; z += step)
    for (int y = 0; y < s.y; y += step)
      for (int x = 0; x < s.x; x += step)
        cells.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(1 + (x + y + z) % 200)});
  return cells;
}

}  // namespace

// Fragment files of the models written so far, cut as a model without one is at load time.
void SaveFragmentSeeds(const std::filesystem::path& voxDir, const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(voxDir)) {
    const auto file = VoxReader::Read(entry.path().string(), false);
    for (const auto& model : file->Models()) {
      using VoxelDestruction::VoxToVoxelData;
      try {
        if (VoxelDestruction::VoxelData::CellCount(VoxToVoxelData::GridSize(*model)) > 4096) continue;
      } catch (const std::out_of_range&) {
        continue;  // the sizes that are there to be refused
      }
      const auto grid = VoxToVoxelData::GenerateVoxelData(*model);
      Engine::Random::InitState(1);
      std::vector<std::vector<int>> fragments;
      VoxelDestruction::FragmentCutter::Cut(grid, 1, 2, fragments);
      const std::string text = VoxelDestruction::FragmentFile::Format(fragments);
      std::vector<uint8_t> bytes = {uint8_t(3)};  // 64 cells
      bytes.insert(bytes.end(), text.begin(), text.end());
      Save(dir, "cut" + std::to_string(n++) + ".txt", bytes);
    }
  }
  const std::string odd = "0,1, 2;; ;x,-1,99999999999;\r\n7";
  std::vector<uint8_t> bytes = {uint8_t(2)};  // 8 cells
  bytes.insert(bytes.end(), odd.begin(), odd.end());
  Save(dir, "odd.txt", bytes);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vox_fuzz_seeds VOXDIR FRAGDIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1], fragDir = argv[2];
  for (const auto& d : {dir, fragDir}) {
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
  }

  {  // one model at the root
    VoxWriter w;
    w.AddInstance(w.AddModel({3, 2, 2}, Box({3, 2, 2}, 1)), VoxWriter::RootGroup, {1, -2, 3}, "one");
    Save(dir, "single.vox", w.Write());
  }
  {  // groups, names, hidden, copies, version 200
    VoxWriter w;
    w.SetVersion(200);
    const int a = w.AddModel({4, 4, 4}, Box({4, 4, 4}, 2));
    const int b = w.AddModel({2, 5, 1}, Box({2, 5, 1}, 1));
    const int g = w.AddGroup(VoxWriter::RootGroup, {5, 5, 5}, "group");
    const int inner = w.AddGroup(g, {-1, 0, 1});
    w.AddInstance(a, g, {0, 0, 0}, "a");
    w.AddInstance(b, inner, {3, 3, 3}, "b", true);
    w.AddInstance(a, VoxWriter::RootGroup, {-7, 0, 2});
    Save(dir, "scene.vox", w.Write());
  }
  {  // the node-less layout
    VoxWriter w;
    w.AddModel({2, 2, 2}, Box({2, 2, 2}, 1));
    w.AddModel({1, 1, 3}, Box({1, 1, 3}, 1));
    Save(dir, "legacy.vox", w.Write());
  }
  {  // every other chunk kind MagicaVoxel writes, spliced into a written file
    VoxWriter w;
    w.AddInstance(w.AddModel({2, 2, 2}, Box({2, 2, 2}, 1)), VoxWriter::RootGroup, {0, 0, 0}, "x");
    auto base = w.Write();
    VoxBytes::Bytes extra, matl, robj, rcam, note, imap, pack;
    VoxBytes::Int(pack, 1);
    VoxBytes::Int(matl, 1);
    VoxBytes::Dictionary(matl, {{"_type", "_metal"}, {"_weight", "0.5"}});
    VoxBytes::Dictionary(robj, {{"_type", "_fog_uni"}});
    VoxBytes::Int(rcam, 0);
    VoxBytes::Dictionary(rcam, {{"_mode", "pers"}});
    VoxBytes::Int(note, 1);
    VoxBytes::String(note, "note");
    for (int i = 0; i < 256; ++i) imap.push_back(uint8_t(255 - i));
    for (const auto& [id, c] : {std::pair<std::string, VoxBytes::Bytes>{"MATL", matl}, {"rOBJ", robj},
                               {"rCAM", rcam}, {"NOTE", note}, {"IMAP", imap}})
      VoxBytes::Append(extra, VoxBytes::Chunk(id, c));
    // Children of MAIN start at byte 20; grow MAIN's children size by what is appended.
    std::vector<uint8_t> children(base.begin() + 20, base.end());
    VoxBytes::Append(children, extra);
    std::vector<uint8_t> packed = VoxBytes::Chunk("PACK", pack);
    packed.insert(packed.end(), children.begin(), children.end());
    Save(dir, "extras.vox", VoxBytes::File(150, packed));
  }
  {  // sizes whose cell counts wrap to 0 in 64 bits, near the grid limit, and a thin slab
    for (const auto& [name, x, y, z] : {std::tuple<const char*, int, int, int>{"wraps75.vox", 1 << 25, 1 << 25, 1 << 25},
                                        {"wraps64.vox", 1 << 25, 1 << 25, 1 << 14},
                                        {"limit.vox", 1 << 13, 1 << 12, 1},
                                        {"slab.vox", 40, 40, 1}}) {
      VoxBytes::Bytes size, xyzi, rgba;
      for (int v : {x, y, z}) VoxBytes::Int(size, v);
      VoxBytes::Int(xyzi, 2);
      xyzi.insert(xyzi.end(), {0, 0, 0, 1, 3, 2, 0, 7});
      for (int i = 0; i < 256; ++i) rgba.insert(rgba.end(), {uint8_t(i), uint8_t(255 - i), 9, 255});
      VoxBytes::Bytes children = VoxBytes::Chunk("SIZE", size);
      VoxBytes::Append(children, VoxBytes::Chunk("XYZI", xyzi));
      VoxBytes::Append(children, VoxBytes::Chunk("RGBA", rgba));
      Save(dir, name, VoxBytes::File(150, children));
    }
  }
  SaveFragmentSeeds(dir, fragDir);
  return 0;
}
