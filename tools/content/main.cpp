// content: writes the game's own .vox models (see ContentModels.h) into assets/models/, with the
// fragment files of those registered with fragment radii (the doll parts).
//   content [--out DIR] [--check]
// --check writes nothing and exits 1 when a committed file differs from what the code builds.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ContentModels.h"
#include "destruction/FragmentCutter.h"
#include "destruction/FragmentFile.h"
#include "engine/core/Assets.h"
#include "engine/core/Random.h"
#include "vox/VoxReader.h"
#include "voxel/VoxToVoxelData.h"

namespace {

// The fragment files of a written model, by file name, cut from the bytes as the game reads them.
std::vector<std::pair<std::string, std::string>> CutFragments(const Content::ContentModel& model,
                                                              const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<std::string, std::string>> out;
  // The fragments are cut from the written bytes, read back with the reader, and not from the
  // models held in the writer, so that cells are seen in the order and form the file gives them.
  const auto file = VoxReader::Read(std::span<const uint8_t>(bytes.data(), bytes.size()));
  const auto& models = file->Models();
  for (size_t i = 0; i < models.size(); ++i) {
    const auto grid = VoxelDestruction::VoxToVoxelData::GenerateVoxelData(*models[i]);
    // The generator is reset for each model, so its cut does not depend on how many models came
    // before it. Without this, registering another model could change the fragment texts and make
    // --check report files whose models had not changed.
    Engine::Random::InitState(0);
    std::vector<std::vector<int>> fragments;
    // A cut that does not finish throws, which main catches around the build and turns into exit
    // code 2, so no partial fragment file is written.
    if (!VoxelDestruction::FragmentCutter::Cut(grid, model.fragments->min, model.fragments->max, fragments))
      throw std::runtime_error("cutting fragments did not finish");
    // A file may hold several models, so the index goes into the name and each model gets its own
    // fragment file.
    out.emplace_back(VoxelDestruction::FragmentFile::PathFor(model.file, static_cast<int>(i)),
                     VoxelDestruction::FragmentFile::Format(fragments));
  }
  return out;
}

std::string ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty string, so --check sees a missing fragment file
  // as differing from a non-empty text.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Exit codes: 0 when the run succeeded, 1 when --check found stale files, 2 for wrong arguments or
// a failed build or write.
int main(int argc, char** argv) {
  // The packaged assets (the source tree's assets/ folder, found by Engine::Assets).
  std::filesystem::path out = Engine::Assets::Root() / "models";
  // With no assets root found, the folder is worked out from this source file's path, two levels
  // above tools/content.
  if (Engine::Assets::Root().empty()) {
    out = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets" / "models";
  }
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An --out given last, with no folder after it, fails this test and ends in the usage message.
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--check") {
      check = true;
    } else {
      std::cerr << "usage: content [--out DIR] [--check]\n";
      return 2;
    }
  }
  std::error_code ec;
  out = out.lexically_normal();
  if (!check) std::filesystem::create_directories(out, ec);
  int stale = 0;
  for (const auto& model : Content::Registry()) {
    // Each model starts with a fresh writer, so palette slots and instances of one never reach the
    // next.
    Content::Writer w;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<std::string, std::string>> fragmentFiles;
    try {
      model.build(w);
      bytes = w.Write();
      if (model.fragments) fragmentFiles = CutFragments(model, bytes);
    } catch (const std::exception& e) {
      std::cerr << model.file << ": " << e.what() << "\n";
      return 2;
    }
    const auto path = out / model.file;
    if (check) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old != bytes) {
        std::cout << "out of date: " << path.string() << "\n";
        ++stale;
      }
      for (const auto& [name, text] : fragmentFiles)
        if (ReadFile(out / name) != text) {
          std::cout << "out of date: " << (out / name).string() << "\n";
          ++stale;
        }
      continue;
    }
    std::string error;
    if (!w.Save(path.string(), &error)) {
      std::cerr << error << "\n";
      return 2;
    }
    std::cout << "wrote " << path.string() << " (" << bytes.size() << " bytes)\n";
    for (const auto& [name, text] : fragmentFiles) {
      std::ofstream f(out / name, std::ios::binary);
      f << text;
      if (!f) {
        std::cerr << "cannot write " << (out / name).string() << "\n";
        return 2;
      }
      std::cout << "wrote " << (out / name).string() << "\n";
    }
  }
  return stale ? 1 : 0;
}
