/*
 * Maps relative asset paths to real files below one root folder and reads them whole. Reads and
 * existence tests go through the resolver, which refuses empty, absolute and climbing paths, then
 * joins the rest to the root and checks where links lead. The root is looked up on first use and
 * cached under a mutex until it is set or reset.
 */
#include "engine/core/Assets.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace Engine {

namespace {

constexpr const char* kMarker = ".orvik-assets";

// Guards the three variables below; lookups and root changes may come from different threads.
std::mutex mutex;
fs::path explicitRoot;
fs::path cachedRoot;
bool looked = false;

fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? fs::path() : c;
}

fs::path FindBesideExecutable() {
  std::error_code ec;
  fs::path dir = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  dir = dir.parent_path();
  // For an executable in /opt/game/bin this tries /opt/game/bin/assets, /opt/game/assets,
  // /opt/assets and last /assets.
  for (;;) {
    const fs::path candidate = dir / "assets";
    if (fs::is_regular_file(candidate / kMarker, ec)) return candidate;
    if (!dir.has_relative_path()) return {};  // reached "/"
    dir = dir.parent_path();
  }
}

fs::path LookUpRoot() {
  // An explicit root wins even when it does not exist: the result is then empty, and neither the
  // variable nor the folder search is tried.
  if (!explicitRoot.empty()) return Canonical(explicitRoot);
  if (const char* env = std::getenv("ORVIK_ASSETS"); env && *env) {
    fs::path root = Canonical(env);
    if (root.empty()) Log::Errorf("Asset root from ORVIK_ASSETS not found: {}", env);
    return root;
  }
  fs::path root = Canonical(FindBesideExecutable());
  if (root.empty()) Log::Error("Asset root not found: set ORVIK_ASSETS or install assets/ beside the executable");
  return root;
}

fs::path CurrentRoot() {
  std::lock_guard lock(mutex);
  if (!looked) {
    cachedRoot = LookUpRoot();
    // Set after a failed lookup too, so the search and its error line are not repeated on each
    // access.
    looked = true;
  }
  return cachedRoot;
}

void Refuse(std::string_view path, const char* why) { Log::Errorf("Asset path refused: {} ({})", path, why); }

// Is `p` the root itself or below it? Both are canonical or lexically normal.
bool Inside(const fs::path& root, const fs::path& p) {
  // Compares whole path components, not characters, so /data/assets2 does not count as inside
  // /data/assets.
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

}  // namespace

void Assets::SetRoot(const fs::path& root) {
  std::lock_guard lock(mutex);
  explicitRoot = root;
  looked = false;
}

void Assets::ResetRoot() {
  std::lock_guard lock(mutex);
  explicitRoot.clear();
  looked = false;
}

fs::path Assets::Root() { return CurrentRoot(); }

std::optional<fs::path> Assets::Resolve(std::string_view path) {
  if (path.empty()) {
    Refuse(path, "empty path");
    return std::nullopt;
  }
  const fs::path rel(path);
  // Joining an absolute path to the root would replace the root, so it must be turned away before
  // the join.
  if (rel.has_root_path()) {
    Refuse(path, "absolute path");
    return std::nullopt;
  }
  // Normalising folds inner steps: "a/../b" becomes "b", while "a/../../b" becomes "../b" and is
  // caught by its first component.
  const fs::path normal = rel.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") {
    Refuse(path, "climbs out of the asset root");
    return std::nullopt;
  }
  const fs::path root = CurrentRoot();
  if (root.empty()) return std::nullopt;
  const fs::path full = root / normal;
  // Symlinks inside the tree are followed; where they lead must still be inside the root.
  std::error_code ec;
  // The weak form accepts a tail that does not exist, so a missing file still resolves.
  const fs::path real = fs::weakly_canonical(full, ec);
  if (ec || !Inside(root, real)) {
    Refuse(path, "leads outside the asset root");
    return std::nullopt;
  }
  return real;
}

bool Assets::Exists(std::string_view path) {
  auto full = Resolve(path);
  std::error_code ec;
  return full && fs::exists(*full, ec);
}

std::optional<std::vector<uint8_t>> Assets::ReadAllBytes(std::string_view path) {
  auto full = Resolve(path);
  if (!full) return std::nullopt;
  std::error_code ec;
  if (!fs::exists(*full, ec)) return std::nullopt;
  if (!fs::is_regular_file(*full, ec)) {
    Log::Errorf("Asset is not a file: {}", path);
    return std::nullopt;
  }
  std::ifstream in(*full, std::ios::binary);
  if (!in) {
    Log::Errorf("Asset not readable: {}", path);
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // An empty file gives an empty vector, not nothing. A failed size query gives -1, skips the read
  // and is caught by the stream check below.
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) {
    Log::Errorf("Asset not readable: {}", path);
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> Assets::ReadAllText(std::string_view path) {
  auto bytes = ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace Engine
