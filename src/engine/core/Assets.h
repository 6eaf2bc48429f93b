#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Read-only access to the packaged assets. Paths are relative to the asset root, with '/'
// separators ("models/doll.vox"). The root is, first match wins:
//   1. the folder given to SetRoot (tests, tools);
//   2. the ORVIK_ASSETS environment variable;
//   3. the first `assets/` folder holding the `.orvik-assets` marker found walking up from the
//      executable's folder.
// Absolute paths, empty paths and paths that leave the root (`..` after normalisation, or a
// symlink pointing outside) are refused with the error "Asset path refused: <path> (<why>)"
// and read as nothing. A missing file reads as nothing without a log line: callers know whether
// a file is optional and log their own text.
class Assets {
 public:
  static void SetRoot(const std::filesystem::path& root);
  // Forgets SetRoot and the cached lookup; the next call searches again.
  static void ResetRoot();
  // The root in use, or empty when none was found (logged once per lookup).
  static std::filesystem::path Root();

  // True for an existing file or folder inside the root.
  static bool Exists(std::string_view path);
  static std::optional<std::vector<uint8_t>> ReadAllBytes(std::string_view path);
  static std::optional<std::string> ReadAllText(std::string_view path);
  // The checked location on disk, for libraries that open files themselves; nothing when the
  // path is refused (it need not exist).
  static std::optional<std::filesystem::path> Resolve(std::string_view path);
};

}  // namespace Engine
