#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvik::Controller {

// How a saved sandbox keeps a voxel model's cells: the flags in flat order as runs of equal
// flags, starting with a run of empty cells (0 long when the first cell is set), each length a
// little-endian base-128 number, the bytes in base64. A whole doll part is a few hundred bytes.
class SandboxSaveCodec {
 public:
  static std::string EncodeCells(const std::vector<bool>& cells);
  // The flags of exactly `cellCount` cells, or the reason the text is not that. Nothing is
  // allocated before the text has been checked to describe exactly that many cells, and the
  // text's own length is bounded by what that many cells can take.
  static std::optional<std::vector<bool>> DecodeCells(std::string_view text, int64_t cellCount, std::string& error);

  static std::string Base64Encode(std::string_view bytes);
  static std::optional<std::string> Base64Decode(std::string_view text);
};

}  // namespace Orvik::Controller
