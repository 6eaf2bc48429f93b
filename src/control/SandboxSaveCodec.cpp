/*
 * Packs a grid of on/off cells into short base64 text and unpacks it again. EncodeCells turns the
 * cells into alternating run lengths, writes each as a variable-length number and hands the bytes
 * to Base64Encode. DecodeCells goes the other way and checks the text against the caller's cell
 * count before building the grid. No state is kept between calls, and bad input comes back as
 * nullopt, from DecodeCells with a reason in `error`.
 */
#include "control/SandboxSaveCodec.h"

namespace Orvik::Controller {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Writes seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes
// 0xAC 0x02. Zero still takes one byte, which a leading empty run relies on.
void PutNumber(std::string& out, uint64_t v) {
  do {
    uint8_t b = v & 0x7f;
    v >>= 7;
    if (v) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (v);
}

}  // namespace

std::string SandboxSaveCodec::Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The uint8_t casts matter where char is signed: a byte above 0x7f would otherwise sign-extend
    // over its neighbours' bits.
    const uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(n >> s) & 63]);
  }
  // One leftover byte gives two characters and "==", two give three and "=".
  if (i < bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= uint8_t(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> SandboxSaveCodec::Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only in the last two places of the final group; elsewhere '=' reaches
      // Sextet and is refused.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad) return std::nullopt;  // data after padding
      v[k] = Sextet(c);
      if (v[k] < 0) return std::nullopt;
    }
    const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>((n >> 16) & 0xff));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xff));
  }
  return out;
}

// Runs alternate starting with false, so no values are stored: {true, true, false} gives runs 0,
// 2, 1 and the text "AAIB". An empty grid still writes a single zero run.
std::string SandboxSaveCodec::EncodeCells(const std::vector<bool>& cells) {
  std::string runs;
  bool value = false;
  uint64_t length = 0;
  for (bool c : cells) {
    if (c == value) {
      ++length;
      continue;
    }
    PutNumber(runs, length);
    value = c;
    length = 1;
  }
  PutNumber(runs, length);
  return Base64Encode(runs);
}

std::optional<std::vector<bool>> SandboxSaveCodec::DecodeCells(std::string_view text, int64_t cellCount,
                                                               std::string& error) {
  if (cellCount < 0) {
    error = "the grid size is not a size";
    return std::nullopt;
  }
  // Each run takes at least one byte and there are at most cellCount + 1 runs; base64 makes
  // four characters of three bytes.
  const int64_t maxBytes = (cellCount + 1) * 5;
  if (static_cast<int64_t>(text.size()) > (maxBytes + 2) / 3 * 4) {
    error = "the cells text is longer than its grid can need";
    return std::nullopt;
  }
  const std::optional<std::string> bytes = Base64Decode(text);
  if (!bytes) {
    error = "the cells text is not base64";
    return std::nullopt;
  }
  // First pass: check the runs add up to exactly the grid, without allocating for them.
  int64_t total = 0;
  size_t runs = 0;
  for (size_t i = 0; i < bytes->size();) {
    uint64_t v = 0;
    int shift = 0;
    for (;;) {
      // Shifts stop at 35, so a run has at most six bytes and its value stays well inside int64_t.
      if (i >= bytes->size() || shift > 35) {
        error = "a run length is cut off or too long";
        return std::nullopt;
      }
      const uint8_t b = static_cast<uint8_t>((*bytes)[i++]);
      v |= uint64_t(b & 0x7f) << shift;
      shift += 7;
      if (!(b & 0x80)) break;
    }
    // Only the first run may be empty, for a grid that starts with true.
    if (v == 0 && runs != 0) {
      error = "an empty run stands after the first";
      return std::nullopt;
    }
    // Comparing with the cells left, not adding first, keeps the total from passing cellCount.
    if (static_cast<int64_t>(v) > cellCount - total) {
      error = "the runs cover more cells than the grid has";
      return std::nullopt;
    }
    total += static_cast<int64_t>(v);
    ++runs;
  }
  if (total != cellCount) {
    error = "the runs cover " + std::to_string(total) + " of the grid's " + std::to_string(cellCount) + " cells";
    return std::nullopt;
  }
  std::vector<bool> cells;
  cells.reserve(static_cast<size_t>(cellCount));
  bool value = false;
  // This pass needs no bounds checks because the first one walked the same bytes to the end.
  for (size_t i = 0; i < bytes->size();) {
    uint64_t v = 0;
    int shift = 0;
    for (;;) {
      const uint8_t b = static_cast<uint8_t>((*bytes)[i++]);
      v |= uint64_t(b & 0x7f) << shift;
      shift += 7;
      if (!(b & 0x80)) break;
    }
    cells.insert(cells.end(), static_cast<size_t>(v), value);
    value = !value;
  }
  return cells;
}

}  // namespace Orvik::Controller
