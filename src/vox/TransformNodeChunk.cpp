/*
 * Parses a transform node: name and hidden flag from the attribute dictionary, then four integers
 * and the frame dictionaries from the bytes behind it. Each frame dictionary goes through
 * ParseFrame, which leaves absent keys at zero and throws on malformed values, so a built node has
 * as many frames as its count says.
 */
#include "vox/TransformNodeChunk.h"

#include <charconv>

#include "vox/VoxExceptions.h"

namespace VoxReader {

namespace {

// Whole string must be an optional sign and decimal digits within T's range.
template <typename T>
bool ParseDecimal(std::string_view s, T& out) {
  // from_chars accepts a leading minus for signed types but no plus, so the plus is removed here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

Frame TransformNodeChunk::ParseFrame(const Dictionary& attributes) {
  Frame f;
  if (auto it = attributes.find("_r"); it != attributes.end()) {
    unsigned value = 0;
    // Parsed as unsigned int, so 256 reaches the range test instead of wrapping to 0 in the byte.
    if (!ParseDecimal(it->second, value) || value > 255) {
      throw InvalidDataException("Frame rotation '_r' = '" + it->second + "' is not a byte!");
    }
    f.Rotation = static_cast<uint8_t>(value);
  }
  if (auto it = attributes.find("_t"); it != attributes.end()) {
    const std::string& s = it->second;
    int32_t xyz[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
      size_t space = s.find(' ', start);
      const bool last = space == std::string::npos;
      if (last && i < 2) {
        throw InvalidDataException("Frame translation '_t' = '" + s + "' does not hold three integers!");
      }
      // For "1 -2 3" the parts are "1", "-2" and "3"; two spaces in a row give an empty part,
      // which ParseDecimal rejects.
      std::string_view part(s.data() + start, (last ? s.size() : space) - start);
      if (!ParseDecimal(part, xyz[i])) {
        throw InvalidDataException("Frame translation '_t' = '" + s + "' does not hold three integers!");
      }
      start = last ? s.size() : space + 1;
    }
    f.Translation = glm::vec3(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                              static_cast<float>(xyz[2]));
  }
  return f;
}

TransformNodeChunk::TransformNodeChunk(std::span<const uint8_t> data, int depth, const ByteOwner& owner)
    : NodeChunk(data, depth, owner) {
  const auto& attrs = Attributes();
  if (auto it = attrs.find("_name"); it != attrs.end()) name_ = it->second;
  // A value other than "1" leaves the node visible.
  if (auto it = attrs.find("_hidden"); it != attrs.end()) hidden_ = it->second == "1";
  FormatParser p = AfterNodePart();
  childNodeId_ = p.ParseInt32();
  reservedId_ = p.ParseInt32();
  layerId_ = p.ParseInt32();
  frameCount_ = p.ParseInt32();
  // Each frame is at least an empty dictionary (4 bytes).
  if (frameCount_ > 0) p.Require(int64_t(frameCount_) * 4, "the frames");
  else p.Require(frameCount_, "frame count");
  frames_.reserve(static_cast<size_t>(frameCount_));
  for (int i = 0; i < frameCount_; ++i) frames_.push_back(ParseFrame(p.ParseDictionary()));
}

}  // namespace VoxReader
