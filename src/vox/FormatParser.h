#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vox/VoxInterfaces.h"

namespace VoxReader {

// Cursor over a run of bytes. Every read checks that the bytes are there first and raises
// ArgumentOutOfRangeException when a size or count runs past the end, so no count read from
// a file is trusted before the bytes behind it have been seen.
class FormatParser {
 public:
  // `owner` keeps `data` alive; chunks parsed from it share it.
  explicit FormatParser(std::span<const uint8_t> data, int depth = 0, ByteOwner owner = nullptr)
      : data_(data), depth_(depth), owner_(std::move(owner)) {}

  uint8_t ParseByte();
  std::vector<uint8_t> ParseBytes(int64_t count);
  // The next `count` bytes where they are.
  std::span<const uint8_t> ParseSpan(int64_t count);
  int ParseInt8();
  int32_t ParseInt32();
  std::string ParseString(int64_t length);
  std::string ParseStringAuto();
  glm::vec3 ParseVector3();
  RawVoxel ParseRawVoxel();
  std::vector<RawVoxel> ParseRawVoxels(int64_t count);
  glm::vec4 ParseColor();
  std::vector<glm::vec4> ParseColors(int64_t count);
  // Int pair count, then key/value strings. A repeated key is an InvalidDataException.
  Dictionary ParseDictionary();
  // Child chunks from the next `count` bytes; advances by the bytes they took.
  std::vector<ChunkPtr> ParseChunks(int64_t count);
  // Consecutive chunks until `data` is used up. `depth` is the nesting level of these chunks.
  static std::vector<ChunkPtr> GetChunks(std::span<const uint8_t> data, int depth, const ByteOwner& owner);

  int64_t CurrentOffset() const { return offset_; }
  int64_t Remaining() const { return static_cast<int64_t>(data_.size()) - offset_; }
  std::span<const uint8_t> Rest() const { return data_.subspan(static_cast<size_t>(offset_)); }
  // Fails unless `count` more bytes are there.
  void Require(int64_t count, const char* what) const;

 private:
  std::span<const uint8_t> data_;
  int64_t offset_ = 0;
  int depth_ = 0;
  ByteOwner owner_;
};

}  // namespace VoxReader
