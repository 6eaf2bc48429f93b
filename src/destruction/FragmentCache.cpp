/*
 * Serves a model's fragments from a text file next to it, or cuts them and writes that file. Get
 * accepts an existing file only if it is fresh and Fits can match it to the grid cell for cell;
 * otherwise it falls through to the cutter. A failed write costs only another cut on a later call.
 */
#include "destruction/FragmentCache.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "destruction/FragmentCutter.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace VoxelDestruction {

namespace fs = std::filesystem;

// Only the last extension is dropped: "a.b.vox" gives "a.b_0.txt".
fs::path FragmentCache::PathFor(const fs::path& model) {
  return model.parent_path() / (model.stem().string() + "_0.txt");
}

// Parses and checks in one pass, so on false `out` may hold the fragments read so far and the
// caller must clear it.
bool FragmentCache::Fits(const std::string& text, const VoxelData& grid, FragmentFile::Fragments& out) {
  out.clear();
  const size_t cells = grid.Blocks.size();
  std::vector<uint8_t> seen(cells, 0);
  size_t start = 0;
  while (true) {
    const size_t end = text.find(';', start);
    const std::string_view entry =
        std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<int>& list = out.emplace_back();
    // An empty entry, or one of a single space, is a fragment without cells. Empty text is
    // therefore one empty fragment, which fits only a grid with no filled cells.
    if (!entry.empty() && entry != " ") {
      size_t p = 0;
      while (true) {
        const size_t comma = entry.find(',', p);
        const std::string_view number = entry.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p);
        int value = -1;
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        // from_chars skips no white space, so " 5", "5 " and the empty number after a trailing
        // comma all reject the file.
        if (ec != std::errc() || ptr != number.data() + number.size() || number.empty()) return false;
        if (value < 0 || static_cast<size_t>(value) >= cells) return false;
        // Rejecting repeats here means a cell belongs to at most one fragment.
        if (!grid.Blocks[static_cast<size_t>(value)].active || seen[static_cast<size_t>(value)]) return false;
        seen[static_cast<size_t>(value)] = 1;
        list.push_back(value);
        if (comma == std::string_view::npos) break;
        p = comma + 1;
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Empty and repeated cells were refused above, so only filled cells that no fragment lists
  // remain to be found.
  for (size_t i = 0; i < cells; ++i)
    if (grid.Blocks[i].active && !seen[i]) return false;
  return true;
}

namespace {

std::optional<std::string> ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  // An empty file sets the fail bit on `s`, not on `in`, and so comes back as an empty string
  // rather than as a failure.
  if (in.bad()) return std::nullopt;
  return s.str();
}

// Newer than the model (or as new): a cache written after the model was saved.
bool Fresh(const fs::path& cache, const fs::path& model) {
  std::error_code a, b;
  const auto c = fs::last_write_time(cache, a);
  const auto m = fs::last_write_time(model, b);
  // If either time cannot be read, the cache counts as stale.
  return !a && !b && c >= m;
}


}  // namespace

FragmentFile::Fragments FragmentCache::Get(const fs::path& model, const VoxelData& grid, float rMin, float rMax,
                                           Source* source) {
  const fs::path cache = PathFor(model);
  FragmentFile::Fragments fragments;
  std::error_code ec;
  if (fs::exists(cache, ec)) {
    const auto text = Fresh(cache, model) ? ReadText(cache) : std::nullopt;
    if (text && Fits(*text, grid, fragments)) {
      if (source) *source = Source::Read;
      return fragments;
    }
    Engine::Log::Warning(fmt::format("Fragment file {} is stale or damaged; cutting the model again", cache.string()));
  }
  // Drops what Fits may have left behind from a rejected file.
  fragments.clear();
  if (!FragmentCutter::Cut(grid, rMin, rMax, fragments)) {
    if (source) *source = Source::Failed;
    return {};
  }
  if (source) *source = Source::Cut;
  std::string error;
  if (!Engine::WriteFileAtomic(cache, FragmentFile::Format(fragments), error)) {
    Engine::Log::Warning(fmt::format("Fragment file {} not kept: {}", cache.string(), error));
  }
  return fragments;
}

}  // namespace VoxelDestruction
