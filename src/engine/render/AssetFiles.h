#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// Finds packaged files for the renderer (shaders, materials): under $ORVIK_ASSETS, or the first
// folder named "assets" found walking up from the executable. Kept small on purpose: the
// general asset service replaces it once it lands.
class AssetFiles {
 public:
  static std::filesystem::path Root();
  // The file's text, or nothing (the caller logs what it was looking for).
  static std::optional<std::string> ReadText(const std::string& relativePath);
};

}  // namespace Engine
