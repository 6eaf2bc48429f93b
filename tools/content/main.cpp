// content: writes the game's own .vox models (see ContentModels.h) into assets/models/.
//   content [--out DIR] [--check]
// --check writes nothing and exits 1 when a committed file differs from what the code builds.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "ContentModels.h"
#include "engine/core/Assets.h"

int main(int argc, char** argv) {
  // The packaged assets (the source tree's assets/ folder, found by Engine::Assets).
  std::filesystem::path out = Engine::Assets::Root() / "models";
  if (Engine::Assets::Root().empty()) {
    out = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets" / "models";
  }
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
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
    Content::Writer w;
    std::vector<uint8_t> bytes;
    try {
      model.build(w);
      bytes = w.Write();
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
      continue;
    }
    std::string error;
    if (!w.Save(path.string(), &error)) {
      std::cerr << error << "\n";
      return 2;
    }
    std::cout << "wrote " << path.string() << " (" << bytes.size() << " bytes)\n";
  }
  return stale ? 1 : 0;
}
