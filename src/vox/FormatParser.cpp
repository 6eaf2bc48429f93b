/*
 * Reads little-endian ints, strings, voxels, colours, dictionaries and nested chunks from a byte
 * span, moving one offset forward. Reads go through Require, which throws before anything past the
 * end is touched. ParseChunks hands a slice to GetChunks, where ChunkFactory builds each child;
 * the child's constructor makes a parser of its own, so nesting in the file becomes recursion
 * here.
 */
#include "vox/FormatParser.h"

#include <fmt/format.h>

#include "vox/ChunkFactory.h"
#include "vox/VoxExceptions.h"

namespace VoxReader {

void FormatParser::Require(int64_t count, const char* what) const {
  // A negative count would pass the comparison with the remaining bytes below, so it has to be
  // caught first.
  if (count < 0) {
    throw ArgumentOutOfRangeException(fmt::format("Negative {} ({}) at offset {}.", what, count, offset_),
                                      "count");
  }
  if (count > Remaining()) {
    throw ArgumentOutOfRangeException(
        fmt::format("Unexpected end of data: {} needs {} bytes at offset {}, only {} left.", what, count,
                    offset_, Remaining()),
        "count");
  }
}

uint8_t FormatParser::ParseByte() {
  Require(1, "a byte");
  return data_[static_cast<size_t>(offset_++)];
}

// Returns a view, not a copy: it is valid only while the underlying bytes live. ParseBytes is the
// copying counterpart.
std::span<const uint8_t> FormatParser::ParseSpan(int64_t count) {
  Require(count, "a byte run");
  const auto out = data_.subspan(static_cast<size_t>(offset_), static_cast<size_t>(count));
  offset_ += count;
  return out;
}

std::vector<uint8_t> FormatParser::ParseBytes(int64_t count) {
  Require(count, "a byte run");
  auto first = data_.begin() + offset_;
  std::vector<uint8_t> out(first, first + count);
  offset_ += count;
  return out;
}

int FormatParser::ParseInt8() { return ParseByte(); }

int32_t FormatParser::ParseInt32() {
  Require(4, "an int");
  const uint8_t* p = data_.data() + offset_;
  offset_ += 4;
  // The low byte comes first: 44, 1, 0, 0 gives 44 + 256 = 300. Shifting unsigned values keeps the
  // top byte from overflowing a signed int, and the result does not depend on the host's byte
  // order.
  const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(u);
}

std::string FormatParser::ParseString(int64_t length) {
  Require(length, "a string");
  std::string s(reinterpret_cast<const char*>(data_.data() + offset_), static_cast<size_t>(length));
  offset_ += length;
  return s;
}

std::string FormatParser::ParseStringAuto() { return ParseString(ParseInt32()); }

glm::vec3 FormatParser::ParseVector3() {
  Require(12, "a vector");
  const float x = static_cast<float>(ParseInt32());
  const float y = static_cast<float>(ParseInt32());
  const float z = static_cast<float>(ParseInt32());
  return {x, y, z};
}

RawVoxel FormatParser::ParseRawVoxel() {
  Require(4, "a voxel");
  RawVoxel v;
  v.Position.x = ParseByte();
  v.Position.y = ParseByte();
  v.Position.z = ParseByte();
  v.ColorIndex = ParseByte();
  return v;
}

std::vector<RawVoxel> FormatParser::ParseRawVoxels(int64_t count) {
  // Checking before the allocation makes a huge count in a short file throw instead of reserving
  // memory. A negative count takes the other branch so that the message shows the count itself,
  // not four times it.
  if (count > 0) Require(count * 4, "the voxel list");
  else Require(count, "voxel count");
  // The bytes are known to be there: read them without a check per byte.
  std::vector<RawVoxel> out(static_cast<size_t>(count));
  const uint8_t* p = data_.data() + offset_;
  for (auto& v : out) {
    v.Position = glm::vec3(p[0], p[1], p[2]);
    v.ColorIndex = p[3];
    p += 4;
  }
  offset_ += count * 4;
  return out;
}

// Channels keep their stored range of 0 to 255; they are not scaled to 0 to 1.
glm::vec4 FormatParser::ParseColor() {
  Require(4, "a colour");
  glm::vec4 c;
  c.r = ParseByte();
  c.g = ParseByte();
  c.b = ParseByte();
  c.a = ParseByte();
  return c;
}

std::vector<glm::vec4> FormatParser::ParseColors(int64_t count) {
  if (count > 0) Require(count * 4, "the colour list");
  else Require(count, "colour count");
  // The bytes are known to be there: read them without a check per byte.
  std::vector<glm::vec4> out(static_cast<size_t>(count));
  const uint8_t* p = data_.data() + offset_;
  for (auto& c : out) {
    c = glm::vec4(p[0], p[1], p[2], p[3]);
    p += 4;
  }
  offset_ += count * 4;
  return out;
}

Dictionary FormatParser::ParseDictionary() {
  // Held in 64 bits because a large 32-bit count times 8 would overflow an int. Three pairs, for
  // instance, need at least 24 bytes.
  const int64_t pairs = ParseInt32();
  // Each pair takes at least two length ints.
  if (pairs > 0) Require(pairs * 8, "the dictionary");
  else Require(pairs, "dictionary size");
  Dictionary dict;
  for (int64_t i = 0; i < pairs; ++i) {
    std::string key = ParseStringAuto();
    std::string value = ParseStringAuto();
    // The key is passed by copy, so it is still intact for the message when the insertion fails.
    if (!dict.emplace(key, std::move(value)).second) {
      throw InvalidDataException("Dictionary key '" + key + "' appears more than once!");
    }
  }
  return dict;
}

std::vector<ChunkPtr> FormatParser::ParseChunks(int64_t count) {
  Require(count, "the children");
  // The slice ends where the parent's children end, so a child that declares more bytes than that
  // throws instead of reading into what follows.
  auto chunks = GetChunks(data_.subspan(static_cast<size_t>(offset_), static_cast<size_t>(count)), depth_ + 1, owner_);
  offset_ += count;
  return chunks;
}

std::vector<ChunkPtr> FormatParser::GetChunks(std::span<const uint8_t> data, int depth, const ByteOwner& owner) {
  std::vector<ChunkPtr> out;
  size_t at = 0;
  // Each slice runs to the end of the data, and the chunk's own size finds the next one: chunks of
  // 20 and 32 bytes start at 0 and 20, and the loop ends at 52. Chunk counts at least its 12-byte
  // header, so the position moves on each pass. Empty data gives an empty list.
  while (at < data.size()) {
    auto chunk = ChunkFactory::Parse(data.subspan(at), depth, owner);
    at += static_cast<size_t>(chunk->TotalBytes());
    out.push_back(std::move(chunk));
  }
  return out;
}

}  // namespace VoxReader
