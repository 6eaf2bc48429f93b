// Writes the fuzzer's seed corpus with our writer: vox_fuzz_seeds DIR (DIR is emptied first).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "vox/VoxBytes.h"
#include "vox/VoxWriter.h"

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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vox_fuzz_seeds DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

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
  return 0;
}
