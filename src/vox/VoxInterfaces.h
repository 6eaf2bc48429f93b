#pragma once
// Read-only views of what the reader produces: chunks, models, palette and the file.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "vox/ChunkType.h"
#include "vox/Frame.h"
#include "vox/RawVoxel.h"
#include "vox/Voxel.h"

namespace VoxReader {

class IChunk;
using ChunkPtr = std::shared_ptr<const IChunk>;
// Strings hold the file's bytes one per char (no UTF-8 decoding).
using Dictionary = std::map<std::string, std::string>;
// Keeps the bytes of a read file alive: chunks point into them rather than copy them.
using ByteOwner = std::shared_ptr<const void>;

class IChunk {
 public:
  virtual ~IChunk() = default;
  virtual ChunkType Type() const = 0;
  // Points into the file's bytes, which the chunk keeps alive.
  virtual std::span<const uint8_t> Content() const = 0;
  virtual const std::vector<ChunkPtr>& Children() const = 0;
  virtual int64_t TotalBytes() const = 0;
  virtual std::string ToString() const = 0;

  // First child of kind T, or null.
  template <typename T>
  std::shared_ptr<const T> GetChild() const {
    for (const auto& c : Children())
      if (MayBe<T>(*c))
        if (auto t = std::dynamic_pointer_cast<const T>(c)) return t;
    return nullptr;
  }
  // Every child of kind T, in file order.
  template <typename T>
  std::vector<std::shared_ptr<const T>> GetChildren() const {
    std::vector<std::shared_ptr<const T>> out;
    for (const auto& c : Children())
      if (MayBe<T>(*c))
        if (auto t = std::dynamic_pointer_cast<const T>(c)) out.push_back(std::move(t));
    return out;
  }
  std::vector<ChunkPtr> GetChildren(ChunkType type) const {
    std::vector<ChunkPtr> out;
    for (const auto& c : Children())
      if (c->Type() == type) out.push_back(c);
    return out;
  }

 private:
  // A kind that names the chunk types it comes from (kTypes) is cast only from those: a cast
  // across these virtual bases costs far more than reading a chunk.
  template <typename T>
  static bool MayBe(const IChunk& c) {
    if constexpr (requires { T::kTypes; }) {
      for (ChunkType t : T::kTypes)
        if (c.Type() == t) return true;
      return false;
    } else {
      return true;
    }
  }
};

class INodeChunk : public virtual IChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::TransformNode, ChunkType::GroupNode, ChunkType::ShapeNode};
  virtual int NodeId() const = 0;
  virtual const Dictionary& Attributes() const = 0;
};

class IPackChunk : public virtual IChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::Pack};
  virtual int ModelCount() const = 0;
};

class ISizeChunk : public virtual IChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::Size};
  virtual glm::vec3 Size() const = 0;
};

class IVoxelChunk : public virtual IChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::Voxel};
  virtual const std::vector<RawVoxel>& Voxels() const = 0;
};

class IPaletteChunk : public virtual IChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::Palette};
  // 256 colours, components on the 0..255 scale.
  virtual const std::vector<glm::vec4>& Colors() const = 0;
};

class ITransformNodeChunk : public virtual INodeChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::TransformNode};
  virtual const std::optional<std::string>& Name() const = 0;
  virtual bool IsHidden() const = 0;
  virtual int ChildNodeId() const = 0;
  virtual int ReservedId() const = 0;
  virtual int LayerId() const = 0;
  virtual const std::vector<Frame>& Frames() const = 0;
  virtual int FrameCount() const = 0;
};

class IGroupNodeChunk : public virtual INodeChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::GroupNode};
  virtual const std::vector<int>& ChildrenNodes() const = 0;
  virtual int ChildrenCount() const = 0;
};

class IShapeNodeChunk : public virtual INodeChunk {
 public:
  static constexpr ChunkType kTypes[] = {ChunkType::ShapeNode};
  virtual const std::vector<int>& Models() const = 0;
  virtual int ModelCount() const = 0;
};

class IModel;
using ModelPtr = std::shared_ptr<const IModel>;

class IModel {
 public:
  virtual ~IModel() = default;
  virtual int Id() const = 0;
  virtual const std::optional<std::string>& Name() const = 0;
  virtual glm::vec3 Position() const = 0;
  virtual glm::vec3 Size() const = 0;
  virtual const std::vector<Voxel>& Voxels() const = 0;
  virtual bool IsCopy() const = 0;
  // Same values, the voxel array shared, IsCopy true.
  virtual ModelPtr GetCopy() const = 0;
  virtual std::string ToString() const = 0;
};

class IPalette {
 public:
  virtual ~IPalette() = default;
  virtual const std::vector<glm::vec4>& Colors() const = 0;
};
using PalettePtr = std::shared_ptr<const IPalette>;

class IVoxFile {
 public:
  virtual ~IVoxFile() = default;
  virtual int VersionNumber() const = 0;
  virtual const std::vector<ModelPtr>& Models() const = 0;
  virtual PalettePtr Palette() const = 0;
  // The children of the MAIN chunk.
  virtual const std::vector<ChunkPtr>& Chunks() const = 0;
};
using VoxFilePtr = std::shared_ptr<const IVoxFile>;

}  // namespace VoxReader
