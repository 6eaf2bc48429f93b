/*
 * Settles the asset folder on first use and reads whole files beneath it, as bytes.
 */
#include "engine/render/AssetFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Engine {

namespace fs = std::filesystem;

fs::path AssetFiles::Root() {
  // Runs on the first call only, so a later change to the environment has no effect.
  static const fs::path root = [] {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("ORVIK_ASSETS"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (int i = 0; !ec && i < 8 && !dir.empty(); ++i) {
      if (fs::is_directory(dir / "assets", ec)) return dir / "assets";
      if (dir == dir.parent_path()) break;
      dir = dir.parent_path();
    }
    // Relative, so it resolves against the working directory.
    return fs::path("assets");
  }();
  return root;
}

std::optional<std::string> AssetFiles::ReadText(const std::string& relativePath) {
  std::ifstream in(Root() / relativePath, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace Engine
