/*
 * Reads a .vox file into one merged model that fits the importer's limits on side length and voxel
 * count. Sanitize first rewrites the bytes, dropping unknown chunks and adding a palette where
 * none exists; ReadSanitized then parses the result. SceneWalk flattens the scene graph into
 * instances, whose cells are placed in a single grid of colour indices, thinned out when too
 * large, and finally turned into coloured voxels. The ImportReport travels through all these steps
 * and collects counts and warnings, while data that cannot be used raises an exception.
 */
#include "vox/VoxImport.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "vox/ChunkFactory.h"
#include "vox/ChunkType.h"
#include "vox/Model.h"
#include "vox/Palette.h"
#include "vox/VoxBytes.h"
#include "vox/VoxExceptions.h"
#include "vox/VoxFile.h"
#include "vox/VoxReader.h"
#include "vox/VoxelChunk.h"

namespace VoxReader {

namespace {

using Bytes = std::vector<uint8_t>;
using Rotation = Import::Rotation;

// MagicaVoxel's palette for files saved without one, as the editor documents it (0xAABBGGRR).
constexpr std::array<uint32_t, 256> kDefaultPalette = {
    0x00000000, 0xffffffff, 0xffccffff, 0xff99ffff, 0xff66ffff, 0xff33ffff, 0xff00ffff, 0xffffccff,
    0xffccccff, 0xff99ccff, 0xff66ccff, 0xff33ccff, 0xff00ccff, 0xffff99ff, 0xffcc99ff, 0xff9999ff,
    0xff6699ff, 0xff3399ff, 0xff0099ff, 0xffff66ff, 0xffcc66ff, 0xff9966ff, 0xff6666ff, 0xff3366ff,
    0xff0066ff, 0xffff33ff, 0xffcc33ff, 0xff9933ff, 0xff6633ff, 0xff3333ff, 0xff0033ff, 0xffff00ff,
    0xffcc00ff, 0xff9900ff, 0xff6600ff, 0xff3300ff, 0xff0000ff, 0xffffffcc, 0xffccffcc, 0xff99ffcc,
    0xff66ffcc, 0xff33ffcc, 0xff00ffcc, 0xffffcccc, 0xffcccccc, 0xff99cccc, 0xff66cccc, 0xff33cccc,
    0xff00cccc, 0xffff99cc, 0xffcc99cc, 0xff9999cc, 0xff6699cc, 0xff3399cc, 0xff0099cc, 0xffff66cc,
    0xffcc66cc, 0xff9966cc, 0xff6666cc, 0xff3366cc, 0xff0066cc, 0xffff33cc, 0xffcc33cc, 0xff9933cc,
    0xff6633cc, 0xff3333cc, 0xff0033cc, 0xffff00cc, 0xffcc00cc, 0xff9900cc, 0xff6600cc, 0xff3300cc,
    0xff0000cc, 0xffffff99, 0xffccff99, 0xff99ff99, 0xff66ff99, 0xff33ff99, 0xff00ff99, 0xffffcc99,
    0xffcccc99, 0xff99cc99, 0xff66cc99, 0xff33cc99, 0xff00cc99, 0xffff9999, 0xffcc9999, 0xff999999,
    0xff669999, 0xff339999, 0xff009999, 0xffff6699, 0xffcc6699, 0xff996699, 0xff666699, 0xff336699,
    0xff006699, 0xffff3399, 0xffcc3399, 0xff993399, 0xff663399, 0xff333399, 0xff003399, 0xffff0099,
    0xffcc0099, 0xff990099, 0xff660099, 0xff330099, 0xff000099, 0xffffff66, 0xffccff66, 0xff99ff66,
    0xff66ff66, 0xff33ff66, 0xff00ff66, 0xffffcc66, 0xffcccc66, 0xff99cc66, 0xff66cc66, 0xff33cc66,
    0xff00cc66, 0xffff9966, 0xffcc9966, 0xff999966, 0xff669966, 0xff339966, 0xff009966, 0xffff6666,
    0xffcc6666, 0xff996666, 0xff666666, 0xff336666, 0xff006666, 0xffff3366, 0xffcc3366, 0xff993366,
    0xff663366, 0xff333366, 0xff003366, 0xffff0066, 0xffcc0066, 0xff990066, 0xff660066, 0xff330066,
    0xff000066, 0xffffff33, 0xffccff33, 0xff99ff33, 0xff66ff33, 0xff33ff33, 0xff00ff33, 0xffffcc33,
    0xffcccc33, 0xff99cc33, 0xff66cc33, 0xff33cc33, 0xff00cc33, 0xffff9933, 0xffcc9933, 0xff999933,
    0xff669933, 0xff339933, 0xff009933, 0xffff6633, 0xffcc6633, 0xff996633, 0xff666633, 0xff336633,
    0xff006633, 0xffff3333, 0xffcc3333, 0xff993333, 0xff663333, 0xff333333, 0xff003333, 0xffff0033,
    0xffcc0033, 0xff990033, 0xff660033, 0xff330033, 0xff000033, 0xffffff00, 0xffccff00, 0xff99ff00,
    0xff66ff00, 0xff33ff00, 0xff00ff00, 0xffffcc00, 0xffcccc00, 0xff99cc00, 0xff66cc00, 0xff33cc00,
    0xff00cc00, 0xffff9900, 0xffcc9900, 0xff999900, 0xff669900, 0xff339900, 0xff009900, 0xffff6600,
    0xffcc6600, 0xff996600, 0xff666600, 0xff336600, 0xff006600, 0xffff3300, 0xffcc3300, 0xff993300,
    0xff663300, 0xff333300, 0xff003300, 0xffff0000, 0xffcc0000, 0xff990000, 0xff660000, 0xff330000,
    0xff0000ee, 0xff0000dd, 0xff0000bb, 0xff0000aa, 0xff000088, 0xff000077, 0xff000055, 0xff000044,
    0xff000022, 0xff000011, 0xff00ee00, 0xff00dd00, 0xff00bb00, 0xff00aa00, 0xff008800, 0xff007700,
    0xff005500, 0xff004400, 0xff002200, 0xff001100, 0xffee0000, 0xffdd0000, 0xffbb0000, 0xffaa0000,
    0xff880000, 0xff770000, 0xff550000, 0xff440000, 0xff220000, 0xff110000, 0xffeeeeee, 0xffdddddd,
    0xffbbbbbb, 0xffaaaaaa, 0xff888888, 0xff777777, 0xff555555, 0xff444444, 0xff222222, 0xff111111,
};

// Largest SIZE accepted per axis of one model; the editor's own limit is 256.
constexpr int64_t kMaxModelSide = 2048;
// What a scene graph may ask for: a node shared by several groups is walked once for each, so a
// small file could otherwise ask for billions of visits; and the voxels all instances hold.
constexpr int64_t kMaxNodeVisits = int64_t(1) << 20;
// Walk recurses once per node level, so this also bounds the call stack.
constexpr int kMaxSceneDepth = 1024;
// 67,108,864 voxels, summed over instances: a model shown three times counts three times.
constexpr int64_t kMaxSourceVoxels = int64_t(1) << 26;

// Little-endian, with no bounds check: the caller must have made sure that bytes at to at + 3
// exist. The shifts are done unsigned so the top byte cannot overflow a signed int; four 0xff
// bytes give -1.
int32_t ReadInt(std::span<const uint8_t> d, size_t at) {
  return static_cast<int32_t>(uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
                              uint32_t(d[at + 3]) << 24);
}

// Shared by the size checks so they raise the same exception type and wording; it does not return,
// so code after a call may rely on the bytes being there.
[[noreturn]] void Truncated(const std::string& what, int64_t need, size_t left) {
  throw ArgumentOutOfRangeException(
      fmt::format("Unexpected end of data: {} needs {} bytes, only {} left.", what, need, left), "count");
}

bool Known(std::string_view id) {
  return ChunkTypeMapping::Map().contains(std::string(id));
}

// Chunk ids come straight from the file, so bytes outside printable ASCII become '?' before they
// enter a message. The bytes 'A', 0x01, 'B', 'C' read as "A?BC".
std::string Printable(std::string_view id) {
  std::string out;
  for (unsigned char c : id) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  return out;
}

// Copies a run of sibling chunks, leaving out those whose id the reader does not know (and
// what is below them). Sizes are checked against the bytes before anything is copied.
Bytes FilterRun(std::span<const uint8_t> run, int depth, ImportReport& report, bool* hasPalette) {
  // The function calls itself for each known chunk's children, so the limit stops deep nesting
  // from exhausting the stack.
  if (depth > ChunkFactory::MaxDepth) {
    throw InvalidDataException(fmt::format("Chunks are nested more than {} levels deep!", ChunkFactory::MaxDepth));
  }
  Bytes out;
  size_t at = 0;
  while (at < run.size()) {
    const size_t left = run.size() - at;
    if (left < 12) Truncated("a chunk header", 12, left);
    const std::string_view id(reinterpret_cast<const char*>(run.data() + at), 4);
    // Held in 64 bits so that two sizes near the 32-bit maximum can be added below without
    // overflow.
    const int64_t content = ReadInt(run, at + 4);
    const int64_t children = ReadInt(run, at + 8);
    if (content < 0 || children < 0) {
      throw ArgumentOutOfRangeException(
          fmt::format("Chunk '{}' has a negative size ({} content, {} children).", Printable(id), content, children),
          "count");
    }
    // The 12 bytes are the id and the two size fields: 20 bytes of content and 40 of children make
    // 72.
    const int64_t total = 12 + content + children;
    if (total > static_cast<int64_t>(left)) Truncated("chunk '" + Printable(id) + "'", total, left);
    const auto chunk = run.subspan(at, static_cast<size_t>(total));
    // Advanced before the chunk is judged, so the early continue for unknown ids still moves on.
    // At least 12 bytes are consumed per round, which guarantees that the loop ends.
    at += static_cast<size_t>(total);
    if (!Known(id)) {
      report.skippedChunks.push_back(Printable(id));
      report.warnings.push_back(
          fmt::format("Skipped unknown chunk '{}' ({} bytes).", Printable(id), total));
      continue;
    }
    // Only the outermost run receives the flag pointer; the recursive call passes null, so a
    // nested RGBA chunk does not count as the file's palette.
    if (id == "RGBA" && hasPalette) *hasPalette = true;
    const Bytes kept = FilterRun(chunk.subspan(12 + static_cast<size_t>(content)), depth + 1, report, nullptr);
    Bytes c(chunk.begin(), chunk.begin() + 12 + content);
    const int32_t keptSize = static_cast<int32_t>(kept.size());
    // Dropped descendants make the children block shorter, so the size field at offset 8 must be
    // rewritten. If 16 of 40 child bytes were dropped, it now says 24; the old value would make a
    // parser run into the next sibling.
    for (int i = 0; i < 4; ++i) c[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(keptSize) >> (8 * i));
    out.insert(out.end(), c.begin(), c.end());
    out.insert(out.end(), kept.begin(), kept.end());
  }
  return out;
}

Bytes DefaultPaletteChunk() {
  Bytes content;
  for (int i = 0; i < 256; ++i) {
    // Entry i is colour index i + 1; the last entry stands for no index at all.
    const uint32_t c = kDefaultPalette[static_cast<size_t>((i + 1) % 256)];
    // Low byte first gives the order red, green, blue, alpha. Entry 1 comes from table slot 2,
    // 0xffccffff, and is written as ff ff cc ff.
    for (int k = 0; k < 4; ++k) content.push_back(static_cast<uint8_t>(c >> (8 * k)));
  }
  return VoxBytes::Chunk("RGBA", content);
}

// The file with unknown chunks dropped and a default palette added when it had none.
Bytes Sanitize(std::span<const uint8_t> data, ImportReport& report) {
  // The checks run from the outside in: file header, MAIN header, then MAIN's sizes. Each one
  // makes the reads after it possible.
  if (data.size() < 8) Truncated("the file header", 8, data.size());
  const auto rest = data.subspan(8);
  if (rest.size() < 12) Truncated("the MAIN chunk", 12, rest.size());
  if (std::string_view(reinterpret_cast<const char*>(rest.data()), 4) != "MAIN") {
    throw InvalidDataException("The file does not start with a MAIN chunk.");
  }
  const int64_t content = ReadInt(rest, 4);
  const int64_t children = ReadInt(rest, 8);
  if (content < 0 || children < 0 || 12 + content + children > static_cast<int64_t>(rest.size())) {
    // Negative sizes count as 0 here so that they do not lower the number of bytes reported as
    // needed.
    Truncated("the MAIN chunk", 12 + std::max<int64_t>(content, 0) + std::max<int64_t>(children, 0), rest.size());
  }
  bool hasPalette = false;
  // MAIN itself is level 0, so its children start at depth 1.
  Bytes kids = FilterRun(rest.subspan(12 + static_cast<size_t>(content), static_cast<size_t>(children)), 1, report,
                         &hasPalette);
  if (!hasPalette) {
    report.defaultPalette = true;
    report.warnings.push_back("The file has no RGBA chunk: the editor's default palette is used.");
    // Appended after the existing children, which leaves the order of the other chunks unchanged.
    VoxBytes::Append(kids, DefaultPaletteChunk());
  }
  // The 8 header bytes are copied as they are. MAIN is rebuilt so that its children size matches
  // the filtered run, and bytes behind MAIN are not carried over.
  Bytes out(data.begin(), data.begin() + 8);
  VoxBytes::Append(out, VoxBytes::Chunk("MAIN", Bytes(rest.begin() + 12, rest.begin() + 12 + content), kids));
  return out;
}

// One appearance of a model in the scene: its index among the SIZE/XYZI pairs, with the rotation
// and translation accumulated from the root down to its shape node.
struct Instance {
  int model;
  Rotation r;
  glm::i64vec3 t;
};

constexpr Rotation kIdentity = {glm::ivec3(1, 0, 0), glm::ivec3(0, 1, 0), glm::ivec3(0, 0, 1)};

// Matrix product with the first index as the row. Applying the result equals applying b first and
// then a, so the parent's rotation belongs on the left.
Rotation Multiply(const Rotation& a, const Rotation& b) {
  Rotation out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return out;
}

// Each row of r is multiplied with v. The 64-bit vector leaves room for large summed translations.
glm::i64vec3 Apply(const Rotation& r, const glm::i64vec3& v) {
  glm::i64vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
  return out;
}

// C++ division rounds toward zero, which would shift cells on the negative side. Here -3 / 2 gives
// -2 instead of -1, while 3 / 2 stays 1 and -4 / 2 stays -2.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Where cell p of a model of size s lands: the model turns about its centre, which the
// transform puts at t. Worked on doubled coordinates so half cells stay exact.
glm::i64vec3 Place(const Instance& in, const glm::i64vec3& s, const glm::i64vec3& p) {
  // On one axis with size 4 and t = 10, cell 0 gives 0 + 1 - 4 = -3, then -3 + 20 = 17, floored to
  // 8. Cells 0 to 3 land on 8 to 11.
  const glm::i64vec3 centred = int64_t(2) * p + glm::i64vec3(1) - s;
  const glm::i64vec3 turned = Apply(in.r, centred) + int64_t(2) * in.t;
  return {FloorDiv(turned.x, 2), FloorDiv(turned.y, 2), FloorDiv(turned.z, 2)};
}

// Flattens the scene graph into instances by walking it depth first from the root. The constructor
// indexes nodes by id and Run() starts the walk. Nodes are held as raw pointers into MAIN's
// children, so the main chunk must outlive this object; the report is written to during the walk.
class SceneWalk {
 public:
  SceneWalk(const IChunk& main, int modelCount, ImportReport& report) : modelCount_(modelCount), report_(report) {
    for (const auto& c : main.Children()) {
      const ChunkType t = c->Type();
      if (t != ChunkType::TransformNode && t != ChunkType::GroupNode && t != ChunkType::ShapeNode) continue;
      auto node = std::dynamic_pointer_cast<const INodeChunk>(c);
      if (!node) continue;
      // Children are named by id alone, so a repeated id would leave open which node is meant.
      if (!nodes_.emplace(node->NodeId(), node.get()).second) {
        throw InvalidDataException(fmt::format("Node id {} is used by more than one node!", node->NodeId()));
      }
      if (t == ChunkType::TransformNode) transforms_.push_back(node.get());
      if (auto g = dynamic_cast<const IGroupNodeChunk*>(node.get()))
        for (int k : g->ChildrenNodes()) listed_.insert(k);
    }
  }

  std::vector<Instance> Run() {
    if (nodes_.empty()) {
      // Files from before the scene graph: every model at the origin.
      for (int m = 0; m < modelCount_; ++m) out_.push_back({m, kIdentity, glm::i64vec3(0)});
      return out_;
    }
    // The editor's root is transform 0; a file without one is walked from every transform no
    // group lists.
    auto root = nodes_.find(0);
    // Id 0 only counts as the root if it is a transform; a group or shape with that id leads to
    // the fallback below.
    if (root != nodes_.end() && dynamic_cast<const ITransformNodeChunk*>(root->second)) {
      Walk(0, kIdentity, glm::i64vec3(0), 0);
    } else {
      for (const INodeChunk* t : transforms_)
        if (!listed_.contains(t->NodeId())) Walk(t->NodeId(), kIdentity, glm::i64vec3(0), 0);
    }
    return out_;
  }

 private:
  // Visits one node with the rotation and translation gathered above it. Transforms change both,
  // groups hand them on unchanged to each child, and shapes record an instance.
  void Walk(int id, const Rotation& r, const glm::i64vec3& t, int depth) {
    auto it = nodes_.find(id);
    // A child id that names no node is passed over without an error.
    if (it == nodes_.end()) return;
    // path_ holds just the ids between the root and this node. Meeting an id again while it is on
    // the path means a cycle; meeting it on another branch is a shared node and is allowed.
    if (!path_.insert(id).second) {
      throw InvalidDataException("Can not extract models, because the scene graph has a cycle!");
    }
    if (depth > kMaxSceneDepth || ++visits_ > kMaxNodeVisits) {
      throw InvalidDataException(fmt::format(
          "Can not extract models, because the scene graph is deeper than {} nodes or asks for more than {} visits!",
          kMaxSceneDepth, kMaxNodeVisits));
    }
    const INodeChunk* node = it->second;
    if (auto tr = dynamic_cast<const ITransformNodeChunk*>(node)) {
      // The child is not walked, so everything reached only through a hidden transform is left
      // out, and the whole branch adds 1 to the count.
      if (tr->IsHidden()) {
        report_.hiddenSkipped += 1;
      } else {
        Rotation local = kIdentity;
        glm::i64vec3 move(0);
        if (!tr->Frames().empty()) {
          const Frame& f = tr->Frames().front();
          // 0 is what a frame without "_r" reads as: not turned.
          if (f.Rotation != 0 && !Import::DecodeRotation(f.Rotation, local)) {
            report_.warnings.push_back(
                fmt::format("Transform {} has rotation byte {}, which names no rotation: not turned.", id,
                            static_cast<int>(f.Rotation)));
            local = kIdentity;
          }
          move = glm::i64vec3(f.Translation);
        }
        if (tr->Frames().size() > 1) report_.framesIgnored += static_cast<int>(tr->Frames().size()) - 1;
        // The parent's rotation also turns the local move. With a parent at (1, 0, 0) whose
        // quarter turn sends x to y, a move of (5, 0, 0) becomes (0, 5, 0) and the child sits at
        // (1, 5, 0).
        Walk(tr->ChildNodeId(), Multiply(r, local), Apply(r, move) + t, depth + 1);
      }
    } else if (auto g = dynamic_cast<const IGroupNodeChunk*>(node)) {
      for (int k : g->ChildrenNodes()) Walk(k, r, t, depth + 1);
    } else if (auto s = dynamic_cast<const IShapeNodeChunk*>(node)) {
      const auto& models = s->Models();
      if (!models.empty()) {
        const int m = models.front();
        // Checked here because the instance's model number is later used as an index without
        // another test.
        if (m < 0 || m >= modelCount_) {
          throw ArgumentOutOfRangeException(
              fmt::format("Model id {} of shape node {} has no SIZE/XYZI pair (the file has {}).", m, id, modelCount_),
              "modelId");
        }
        // A shape listing several models is an animation: its first frame stands.
        report_.framesIgnored += static_cast<int>(models.size()) - 1;
        out_.push_back({m, r, t});
      }
    }
    // Leaving the node takes it off the path, which lets a second group refer to it again.
    path_.erase(id);
  }

  int modelCount_;
  ImportReport& report_;
  std::unordered_map<int, const INodeChunk*> nodes_;
  std::vector<const INodeChunk*> transforms_;
  std::set<int> listed_;
  std::set<int> path_;
  int64_t visits_ = 0;
  std::vector<Instance> out_;
};

glm::i64vec3 ModelSize(const ISizeChunk& c, int m) {
  const glm::vec3 s = c.Size();
  glm::i64vec3 out;
  for (int a = 0; a < 3; ++a) {
    // Written as a negated range test so that a NaN fails as well. The lower bound of 1 excludes
    // empty sides, for which the corner cells used later would not exist.
    if (!(s[a] >= 1 && s[a] <= static_cast<float>(kMaxModelSide))) {
      throw InvalidDataException(
          fmt::format("Model {} has size {} x {} x {}; each side must be 1 to {}.", m, s.x, s.y, s.z, kMaxModelSide));
    }
    out[a] = static_cast<int64_t>(s[a]);
  }
  return out;
}

// Keeps every second cell of the grid along each axis (the cells at even coordinates).
std::vector<uint8_t> Halve(const std::vector<uint8_t>& grid, glm::i64vec3& size) {
  // Rounds up: a side of 5 becomes 3 and keeps cells 0, 2 and 4, so doubling an index stays inside
  // the old grid.
  const glm::i64vec3 half = (size + glm::i64vec3(1)) / int64_t(2);
  std::vector<uint8_t> out(static_cast<size_t>(half.x * half.y * half.z), 0);
  for (int64_t z = 0; z < half.z; ++z)
    for (int64_t y = 0; y < half.y; ++y)
      for (int64_t x = 0; x < half.x; ++x)
        out[static_cast<size_t>(x + half.x * (y + half.y * z))] =
            grid[static_cast<size_t>(2 * x + size.x * (2 * y + size.y * 2 * z))];
  // Assigned only after the loop, which still needs the old size to index the source grid.
  size = half;
  return out;
}

// Works in a fixed order: parse, walk the scene, measure the merged box, choose a step, fill the
// grid, then emit voxels. The box and voxel limits are settled before the grid is allocated.
VoxFilePtr ReadSanitized(std::shared_ptr<const Bytes> bytes, ImportReport& report) {
  const std::span<const uint8_t> data(*bytes);
  const int version = ReadInt(data, 4);
  // The buffer is passed along as owner so that chunks referring to its bytes can keep it alive
  // after this function returns.
  ChunkPtr main = ChunkFactory::Parse(data.subspan(8), 0, bytes);
  auto paletteChunk = main->GetChild<IPaletteChunk>();
  if (!paletteChunk) throw InvalidDataException("Can not read the palette, because the file has no RGBA chunk!");
  auto palette = std::make_shared<Palette>(paletteChunk->Colors());

  const auto sizes = main->GetChildren<ISizeChunk>();
  const auto voxels = main->GetChildren<IVoxelChunk>();
  if (sizes.size() != voxels.size()) {
    throw InvalidDataException(
        "Can not extract models, because the number of SIZE chunks does not match the number of XYZI chunks!");
  }
  const int modelCount = static_cast<int>(sizes.size());
  const std::vector<Instance> instances = SceneWalk(*main, modelCount, report).Run();
  if (report.framesIgnored > 0) {
    report.warnings.push_back(fmt::format("Animation: {} frames beyond the first ignored.", report.framesIgnored));
  }
  if (report.hiddenSkipped > 0) {
    report.warnings.push_back(fmt::format("{} hidden nodes left out.", report.hiddenSkipped));
  }
  report.instances = static_cast<int>(instances.size());
  if (instances.empty()) throw InvalidDataException("The file shows no model.");

  // The merged box and the voxel total, from the sizes and counts alone.
  glm::i64vec3 lo(INT64_MAX), hi(INT64_MIN);
  std::vector<glm::i64vec3> modelSizes(static_cast<size_t>(modelCount));
  std::vector<const VoxelChunk*> records(static_cast<size_t>(modelCount));
  for (int m = 0; m < modelCount; ++m) {
    // This covers models without an instance too, so a bad size fails the import even if nothing
    // shows that model.
    modelSizes[static_cast<size_t>(m)] = ModelSize(*sizes[static_cast<size_t>(m)], m);
    records[static_cast<size_t>(m)] = dynamic_cast<const VoxelChunk*>(voxels[static_cast<size_t>(m)].get());
  }
  for (const Instance& in : instances) {
    const glm::i64vec3 s = modelSizes[static_cast<size_t>(in.model)];
    // The bits of corner choose low or high per axis: 5 is binary 101, high x and z with low y.
    // Rotations here only swap or flip axes, so the eight corners bound every cell of the model.
    for (int corner = 0; corner < 8; ++corner) {
      const glm::i64vec3 p((corner & 1) ? s.x - 1 : 0, (corner & 2) ? s.y - 1 : 0, (corner & 4) ? s.z - 1 : 0);
      const glm::i64vec3 c = Place(in, s, p);
      lo = glm::min(lo, c);
      hi = glm::max(hi, c);
    }
    // Records give their count directly; only other chunk types need their voxel list.
    const auto* rec = records[static_cast<size_t>(in.model)];
    report.sourceVoxels += rec ? static_cast<int64_t>(rec->Count()) : static_cast<int64_t>(voxels[static_cast<size_t>(in.model)]->Voxels().size());
  }
  if (report.sourceVoxels > kMaxSourceVoxels) {
    throw InvalidDataException(fmt::format(
        "Can not extract models, because they would hold more than {} voxels!", kMaxSourceVoxels));
  }
  // Both ends are occupied cells, hence the 1: from 8 to 11 is 4 cells.
  const glm::i64vec3 extent = hi - lo + glm::i64vec3(1);
  // Clamped before narrowing to int, because far-apart translations can make the box larger than
  // 32 bits hold.
  report.sceneSize = glm::ivec3(glm::min(extent, glm::i64vec3(INT32_MAX)));

  // Every second voxel until the box and (as a surface, which halving quarters) the voxels fit.
  int64_t step = 1;
  auto over = [&](int64_t k) {
    // The longest side is divided rounding up, so 301 cells at step 2 count as 151. The voxel
    // allowance grows with the square of the step: four times as many source voxels at step 2,
    // sixteen times at step 4.
    const int64_t side = std::max({extent.x, extent.y, extent.z});
    return (side + k - 1) / k > Import::MaxSide || report.sourceVoxels > Import::MaxVoxels * k * k;
  };
  while (over(step)) step *= 2;
  // Rounded up so the last partial step still has a cell: an extent of 5 at step 2 gives 3.
  glm::i64vec3 size = (extent + glm::i64vec3(step - 1)) / step;

  // One byte per cell holding the colour index, with 0 for empty. This works because index 0 is
  // refused for voxels below.
  std::vector<uint8_t> grid(static_cast<size_t>(size.x * size.y * size.z), 0);
  int64_t outside = 0;
  for (const Instance& in : instances) {
    const glm::i64vec3 s = modelSizes[static_cast<size_t>(in.model)];
    auto put = [&](int x, int y, int z, int colorIndex) {
      if (colorIndex == 0) {
        throw ArgumentOutOfRangeException(
            fmt::format("Voxel colour index 0 of model {} is out of range (1..255).", in.model), "colorIndex");
      }
      // The merged box was measured from the model sizes, so a cell beyond them could fall outside
      // the grid. Such voxels are counted and dropped before an index is computed.
      if (x >= s.x || y >= s.y || z >= s.z) {
        outside += 1;
        return;
      }
      // Subtracting the box's low corner makes the coordinates start at 0, so the remainder and
      // division below see no negative numbers.
      const glm::i64vec3 w = Place(in, s, glm::i64vec3(x, y, z)) - lo;
      // The test uses merged coordinates, so all instances are thinned on one common lattice. At
      // step 2, cell (4, 6, 2) is kept and becomes (2, 3, 1), while (5, 6, 2) is dropped.
      if (step > 1 && (w.x % step || w.y % step || w.z % step)) return;
      const glm::i64vec3 c = w / step;
      // Where instances overlap, the later one replaces the colour.
      grid[static_cast<size_t>(c.x + size.x * (c.y + size.y * c.z))] = static_cast<uint8_t>(colorIndex);
    };
    if (const auto* rec = records[static_cast<size_t>(in.model)]) {
      const auto bytes = rec->Records();
      // Each record is x, y, z and colour index, one byte each, so no intermediate voxel array is
      // needed.
      for (size_t i = 0; i + 3 < bytes.size(); i += 4) put(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]);
    } else {
      for (const RawVoxel& v : voxels[static_cast<size_t>(in.model)]->Voxels())
        put(static_cast<int>(v.Position.x), static_cast<int>(v.Position.y), static_cast<int>(v.Position.z),
            v.ColorIndex);
    }
  }
  if (outside > 0) report.warnings.push_back(fmt::format("{} voxels outside their model's size left out.", outside));
  auto kept = [&] { return std::count_if(grid.begin(), grid.end(), [](uint8_t c) { return c != 0; }); };
  // Counts occupied cells, which can be fewer than the source voxels because overlapping ones
  // share a cell.
  int64_t count = kept();
  while (count > Import::MaxVoxels) {  // solid models: halving a side only halves the surface
    grid = Halve(grid, size);
    // Keeps the step in line with the grid: one halving of a grid built at step 2 leaves every 4th
    // cell.
    step *= 2;
    count = kept();
  }
  report.step = static_cast<int>(step);
  if (step > 1) {
    report.warnings.push_back(fmt::format(
        "Scaled down to every {} voxel: the model is {} x {} x {} with {} voxels, above {} on a side or {} voxels.",
        step == 2 ? std::string("second") : fmt::format("{}th", step), extent.x, extent.y, extent.z,
        report.sourceVoxels, Import::MaxSide, Import::MaxVoxels));
  }
  // Reached when the instances contain no voxels, or when thinning has left none of them.
  if (count == 0) throw InvalidDataException("The model has no voxels.");

  const auto& colors = palette->Colors();
  auto out = std::make_shared<std::vector<Voxel>>();
  out->reserve(static_cast<size_t>(count));
  // Taken from the final grid, so size and centring follow the scaled model, not the original
  // extent.
  const glm::vec3 fsize(size);
  for (int64_t z = 0; z < size.z; ++z)
    for (int64_t y = 0; y < size.y; ++y)
      for (int64_t x = 0; x < size.x; ++x) {
        const uint8_t c = grid[static_cast<size_t>(x + size.x * (y + size.y * z))];
        if (!c) continue;
        const glm::vec3 p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        // Index c is palette entry c - 1. The second position is centred on the origin: with side
        // 4, cell 0 lies at -2.
        out->push_back(Voxel{p, p - fsize / 2.0f, colors[static_cast<size_t>(c - 1)]});
      }
  // The whole scene becomes one unnamed model with id 0 at the origin; the original node names and
  // positions are not carried into it.
  std::vector<ModelPtr> models{std::make_shared<Model>(0, std::nullopt, glm::vec3(0), fsize, std::move(out), false)};
  return std::make_shared<VoxFile>(version, std::move(models), palette, main->Children());
}

}  // namespace

const std::array<uint32_t, 256>& Import::DefaultPaletteABGR() { return kDefaultPalette; }

std::vector<glm::vec4> Import::DefaultPaletteColors() {
  std::vector<glm::vec4> out;
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = kDefaultPalette[static_cast<size_t>((i + 1) % 256)];
    // Channels are taken from the low byte up, as red, green, blue and alpha on a 0 to 255 scale,
    // in the same entry order as the generated RGBA chunk.
    out.emplace_back(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, (c >> 24) & 0xff);
  }
  return out;
}

// Unpacks a signed axis permutation: bits 0-1 and 2-3 give the column used by rows 0 and 1, and
// bits 4 to 6 the row signs. Byte 4 yields the identity. Byte 17 has columns 1, 0, 2 and a
// negative first row: (0, -1, 0), (1, 0, 0), (0, 0, 1).
bool Import::DecodeRotation(uint8_t r, Rotation& out) {
  const int first = r & 3, second = (r >> 2) & 3;
  // Column 3 does not exist, and two rows on the same column would flatten the model. The output
  // is left untouched in these cases.
  if (first > 2 || second > 2 || first == second) return false;
  // The columns 0, 1 and 2 add up to 3, so the one not yet used is what remains.
  const int third = 3 - first - second;
  const int index[3] = {first, second, third};
  for (int row = 0; row < 3; ++row) {
    out[row] = glm::ivec3(0);
    out[row][index[row]] = ((r >> (4 + row)) & 1) ? -1 : 1;
  }
  return true;
}

// The report is optional; without one, a local object takes the counts and is discarded. Counters
// are added to and not reset, so pass a fresh report for each read.
VoxFilePtr Import::Read(std::span<const uint8_t> data, ImportReport* report) {
  ImportReport local;
  ImportReport& r = report ? *report : local;
  // Sanitize builds its own buffer, so the caller's bytes need to live only for the duration of
  // this call.
  auto bytes = std::make_shared<const Bytes>(Sanitize(data, r));
  return ReadSanitized(std::move(bytes), r);
}

VoxFilePtr Import::Read(const std::string& filePath, ImportReport* report) {
  const Bytes bytes = ReadAllBytes(filePath, false);
  // The span points into the local vector, which lasts until the other overload has returned.
  return Read(std::span<const uint8_t>(bytes), report);
}

}  // namespace VoxReader
