/*
 * Turns the bytes of a .vox file into a VoxFile. Both Read overloads end in Parse, which takes the
 * version from the header, hands the rest to the chunk factory as one main chunk, and builds the
 * palette and models from that chunk's children. The overload taking a path passes its buffer
 * along as owner; the one taking a span passes none.
 */
#include "vox/VoxReader.h"

#include <fstream>

#include "engine/core/Assets.h"

#include "vox/ChunkFactory.h"
#include "vox/FormatParser.h"
#include "vox/Helper.h"
#include "vox/Palette.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxFile.h"

namespace VoxReader {

namespace {

VoxFilePtr Parse(std::span<const uint8_t> data, ByteOwner owner) {
  FormatParser header(data);
  // One check covers both four-byte fields read below, so a shorter input fails here.
  header.Require(8, "the file header");
  header.ParseInt32();  // the signature is not examined
  const int version = header.ParseInt32();
  ChunkPtr main = ChunkFactory::Parse(header.Rest(), 0, std::move(owner));
  auto paletteChunk = main->GetChild<IPaletteChunk>();
  if (!paletteChunk) throw InvalidDataException("Can not read the palette, because the file has no RGBA chunk!");
  auto palette = std::make_shared<Palette>(paletteChunk->Colors());
  std::vector<ModelPtr> models;
  ModelSequence sequence = Helper::ExtractModels(main, palette);
  while (auto m = sequence.Next()) models.push_back(std::move(m));
  return std::make_shared<VoxFile>(version, std::move(models), palette, main->Children());
}

}  // namespace

VoxFilePtr Read(std::span<const uint8_t> data) {
  // Only a null pointer is refused here; an empty span with a real pointer goes on to fail at the
  // header check.
  if (data.data() == nullptr) throw ArgumentNullException("data is null!", "data");
  return Parse(data, nullptr);
}

std::vector<uint8_t> ReadAllBytes(const std::string& filePath, bool useBSA) {
  if (useBSA) {
    auto bytes = Engine::Assets::ReadAllBytes(filePath);
    if (!bytes) throw IOException("Could not read packaged asset '" + filePath + "'.");
    return std::move(*bytes);
  }
  std::ifstream in(filePath, std::ios::binary);
  if (!in) throw IOException("Could not open '" + filePath + "'.");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw IOException("Could not read '" + filePath + "'.");
  return bytes;
}

VoxFilePtr Read(const std::string& filePath, bool useBSA) {
  // The chunks keep the bytes just read and point into them.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(ReadAllBytes(filePath, useBSA));
  // An empty file still has a valid pointer so that it fails as truncated, not as null.
  static const uint8_t kNone = 0;
  // The span is taken before bytes is moved. Moving the shared_ptr leaves the vector where it is,
  // so the span stays valid.
  const auto data = bytes->empty() ? std::span<const uint8_t>(&kNone, 0) : std::span<const uint8_t>(*bytes);
  return Parse(data, std::move(bytes));
}

}  // namespace VoxReader
