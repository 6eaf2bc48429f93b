#include "engine/core/AssetText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {

namespace {
std::filesystem::path Root() {
  if (const char* env = std::getenv("ORVIK_ASSETS")) return env;
  std::error_code ec;
  auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  for (int i = 0; i < 6 && !dir.empty(); ++i, dir = dir.parent_path())
    if (std::filesystem::is_directory(dir / "assets")) return dir / "assets";
  return "assets";
}
}  // namespace

std::optional<std::string> ReadAssetText(const std::string& path, std::string& error) {
  const std::filesystem::path rel(path);
  if (rel.is_absolute() || rel.lexically_normal().string().starts_with("..")) {
    error = path + ": asset path refused";
    return std::nullopt;
  }
  std::ifstream in(Root() / rel, std::ios::binary);
  if (!in) {
    error = path + ": no such asset";
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace Engine
