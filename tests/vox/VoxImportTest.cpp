// Import mode, the way players' own files are read: odd files the strict reader refuses, scenes
// merged at their places, and the limits that keep a huge file from being loaded whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "vox/VoxExceptions.h"
#include "vox/VoxFiles.h"
#include "vox/VoxImport.h"
#include "vox/VoxReader.h"

namespace {

using namespace VoxFiles;
using VoxReader::Import;
using VoxReader::ImportReport;
using Cells = std::map<std::array<int, 3>, glm::vec4>;

// Keys voxels by whole cell, so a result compares with an expected map whatever order the reader
// gives. Two voxels in one cell would leave a single entry, the later one.
Cells CellsOf(const VoxReader::IModel& m) {
  Cells out;
  for (const auto& v : m.Voxels())
    out[{int(v.Position.x), int(v.Position.y), int(v.Position.z)}] = v.Color;
  return out;
}

// The fixtures' own palette (VoxFiles::Rgba): entry i is (i, 2i, 3i, 255), colour index i + 1.
glm::vec4 Own(int colorIndex) {
  // Colour indices count from 1, so index 5 gives entry 4: (4, 8, 12, 255). The modulo below
  // repeats the byte wrap of the fixture's palette.
  const int i = colorIndex - 1;
  return glm::vec4(i % 256, (2 * i) % 256, (3 * i) % 256, 255);
}

// The short form of Trn writes a single frame, so an animated node needs the long one.
Bytes Frame2(int id, int child, const std::string& t0, const std::string& t1) {
  return Trn(id, {}, child, {{{"_t", t0}}, {{"_t", t1}}});
}

// A line of `n` voxels along x (n <= 256), colour 1 + x % 200.
Bytes Line(int n) {
  std::vector<std::array<uint8_t, 4>> v;
  // Within the first 200 cells no colour repeats, so a thinned line shows which source cell was
  // kept: colour 3 can only be x 2.
  for (int x = 0; x < n; ++x) v.push_back({uint8_t(x), 0, 0, uint8_t(1 + x % 200)});
  return Cat({Size(n, 1, 1), Xyzi(v)});
}

// Coordinates are stored as bytes, so n must not exceed 256, or cells would wrap onto each other.
Bytes SolidCube(int n) {
  std::vector<std::array<uint8_t, 4>> v;
  v.reserve(size_t(n) * n * n);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) v.push_back({uint8_t(x), uint8_t(y), uint8_t(z), 7});
  return Cat({Size(n, n, n), Xyzi(v)});
}

// One row of the table. The two readers' verdicts are independent: a file may pass one and fail
// the other. With error set, size and check are not looked at.
struct OddFile {
  const char* name;
  Bytes file;
  bool strictRefuses;
  const char* error;  // import mode's error, or null when it reads the file
  glm::ivec3 size{0};
  std::function<void(const Cells&, const ImportReport&)> check = nullptr;
};

TEST(VoxImport, OddFilesReadAsEditorsReadThem) {
  // Rotation byte 52: x and y turned over (half a turn about z).
  const Bytes scene = File({Size(2, 1, 1), Xyzi({{0, 0, 0, 1}, {1, 0, 0, 2}}), Size(3, 1, 1),
                            Xyzi({{0, 0, 0, 3}, {2, 0, 0, 4}}), Rgba(), Trn(0, 1), Grp(1, {2, 4}), Trn(2, 3, "0 0 0"),
                            Shp(3, {0}), Trn(4, {}, 6, {{{"_t", "10 0 0"}, {"_r", "52"}}}), Grp(6, {7}),
                            Trn(7, 5, "0 2 0"), Shp(5, {1})});
  // RGBA is the last chunk, so the cut takes its final 3 bytes, after the chunk sizes were written
  // for the full length.
  Bytes truncated = File({Size(2, 2, 2), Xyzi({{0, 0, 0, 1}}), Rgba()});
  truncated.resize(truncated.size() - 3);

  // Each group lists the next transform twice: walked naively, 2^40 visits.
  Bytes doubling = Cat({Size(1, 1, 1), Xyzi({{0, 0, 0, 1}}), Rgba()});
  // Level n is transform 2n above group 2n+1, which names transform 2n+2 twice. Each level doubles
  // the paths to the one shape while adding just two nodes.
  for (int level = 0; level < 40; ++level) {
    VoxBytes::Append(doubling, Trn(2 * level, 2 * level + 1));
    VoxBytes::Append(doubling, Grp(2 * level + 1, {2 * level + 2, 2 * level + 2}));
  }
  // Ends the chain: group 79, from level 39, names transform 80, which leads to the shape.
  VoxBytes::Append(doubling, Trn(80, 81));
  VoxBytes::Append(doubling, Shp(81, {0}));

  const std::vector<OddFile> cases = {
      {"no RGBA chunk: the editor's default palette", File({Size(2, 2, 2), Xyzi({{0, 0, 0, 1}, {1, 1, 1, 216}})}),
       true, nullptr, {2, 2, 2},
       [](const Cells& c, const ImportReport& r) {
         EXPECT_TRUE(r.defaultPalette);
         EXPECT_EQ(c.at({0, 0, 0}), glm::vec4(255, 255, 255, 255));
         EXPECT_EQ(c.at({1, 1, 1}), glm::vec4(0xee, 0, 0, 255)) << "216 starts the red ramp";
       }},
      {"unknown chunk skipped", File({Size(1, 1, 1), VoxBytes::Chunk("ZZZZ", {1, 2, 3}, Size(9, 9, 9)),
                                      Xyzi({{0, 0, 0, 5}}), Rgba()}),
       true, nullptr, {1, 1, 1},
       [](const Cells& c, const ImportReport& r) {
         // ZZZZ stands between SIZE and its XYZI and carries a SIZE of 9 9 9 as a child. The
         // expected size of 1 1 1 shows that the child is skipped with its parent and the pair
         // around it still matches.
         EXPECT_EQ(r.skippedChunks, std::vector<std::string>{"ZZZZ"});
         EXPECT_FALSE(r.warnings.empty());
         EXPECT_EQ(c.at({0, 0, 0}), Own(5));
       }},
      {"two models merged at their places, rotation and nested translation applied", scene, false, nullptr,
       {13, 3, 1},
       [](const Cells& c, const ImportReport& r) {
         EXPECT_EQ(r.instances, 2);
         // Model 0 at x -1..0; model 1 turned about its centre at x 10, and its child's
         // translation (0 2 0) turned with it, so it lies two below model 0.
         const Cells want = {{{0, 2, 0}, Own(1)}, {{1, 2, 0}, Own(2)}, {{12, 0, 0}, Own(3)}, {{10, 0, 0}, Own(4)}};
         // The lowest corner of the merged scene, (-1, -2, 0), becomes the origin. Model 1's first
         // voxel is one left of its centre, one right after the turn, so at x 11, and lands in
         // cell 12.
         EXPECT_EQ(c, want);
       }},
      {"animation: first frame only", File({Size(1, 1, 1), Xyzi({{0, 0, 0, 1}}), Size(1, 1, 1), Xyzi({{0, 0, 0, 2}}),
                                            Rgba(), Frame2(0, 1, "0 0 0", "5 0 0"), Shp(1, {0, 1})}),
       false, nullptr, {1, 1, 1},
       [](const Cells& c, const ImportReport& r) {
         // One from the transform's second frame and one from the shape's second model.
         EXPECT_EQ(r.framesIgnored, 2);
         EXPECT_EQ(c, (Cells{{{0, 0, 0}, Own(1)}}));
       }},
      {"hidden node left out", File({Size(1, 1, 1), Xyzi({{0, 0, 0, 1}}), Rgba(), Trn(0, 1), Grp(1, {2, 4}),
                                     Trn(2, 3), Shp(3, {0}), Trn(4, 5, "8 0 0", {{"_hidden", "1"}}), Shp(5, {0})}),
       false, nullptr, {1, 1, 1},
       [](const Cells&, const ImportReport& r) { EXPECT_EQ(r.hiddenSkipped, 1); }},
      {"scene wider than 256: every second voxel",
       File({Line(200), Rgba(), Trn(0, 1), Grp(1, {2, 4}), Trn(2, 3, "0 0 0"), Shp(3, {0}), Trn(4, 5, "200 0 0"),
             Shp(5, {0})}),
       false, nullptr, {200, 1, 1},
       [](const Cells& c, const ImportReport& r) {
         // 400 cells exceed 256, and halving gives 200, which fits. The two lines meet without a
         // gap because each is placed by its centre.
         EXPECT_EQ(r.step, 2);
         // The reported scene size is the one before thinning, unlike the model's own size.
         EXPECT_EQ(r.sceneSize, glm::ivec3(400, 1, 1));
         EXPECT_EQ(c.size(), 200u);
         EXPECT_EQ(c.at({1, 0, 0}), Own(3)) << "cell 1 is the source's cell 2";
       }},
      {"more than 2^21 voxels: every second voxel", File({SolidCube(130), Rgba()}), false, nullptr, {65, 65, 65},
       [](const Cells& c, const ImportReport& r) {
         // Each side of 130 is within 256, so the count alone forces the step: 130 cubed is
         // 2,197,000, above 2^21 = 2,097,152.
         EXPECT_EQ(r.step, 2);
         EXPECT_EQ(r.sourceVoxels, 130 * 130 * 130);
         EXPECT_EQ(c.size(), size_t(65 * 65 * 65));
       }},
      {"truncated", truncated, true, "Unexpected end of data"},
      {"colour index 0", File({Size(1, 1, 1), Xyzi({{0, 0, 0, 0}}), Rgba()}), true, "colour index 0"},
      {"negative size", File({Size(-4, 2, 2), Xyzi({{0, 0, 0, 1}}), Rgba()}), false, "each side must be"},
      {"shape naming no model", File({Size(1, 1, 1), Xyzi({{0, 0, 0, 1}}), Rgba(), Trn(0, 1), Shp(1, {3})}), true,
       "has no SIZE/XYZI pair"},
      {"a scene graph that multiplies itself", VoxBytes::File(150, doubling), false, "visits"},
      {"not a vox file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', ' ', ' ', ' ', ' ', ' ',
                               ' ', ' ', ' '},
       true, "MAIN"},
  };
  for (const OddFile& c : cases) {
    SCOPED_TRACE(c.name);
    bool strictFailed = false;
    try {
      // The result is dropped, as only refusal matters here. An exception of another type is not
      // caught and fails the test.
      VoxReader::Read(std::span<const uint8_t>(c.file));
    } catch (const VoxReader::VoxError&) {
      strictFailed = true;
    }
    EXPECT_EQ(strictFailed, c.strictRefuses) << "packaged assets keep the strict rules";
    // Made anew for each case, so counts and warnings cannot carry over from the previous file.
    ImportReport report;
    if (c.error) {
      try {
        Import::Read(std::span<const uint8_t>(c.file), &report);
        ADD_FAILURE() << "import mode read it";
      } catch (const VoxReader::VoxError& e) {
        // Matches a part of the message, so its wording around that part may change freely.
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
      continue;
    }
    const auto file = Import::Read(std::span<const uint8_t>(c.file), &report);
    // Import mode merges the scene into one model, and the index below relies on it.
    ASSERT_EQ(file->Models().size(), 1u);
    const auto& model = *file->Models()[0];
    EXPECT_EQ(glm::ivec3(model.Size()), c.size);
    // Checked on the raw positions before CellsOf, whose cast to int would turn -0.5 into 0 and
    // hide a voxel lying outside.
    for (const auto& v : model.Voxels()) {
      ASSERT_TRUE(v.Position.x >= 0 && v.Position.x < c.size.x && v.Position.y >= 0 && v.Position.y < c.size.y &&
                  v.Position.z >= 0 && v.Position.z < c.size.z);
    }
    // Rows without a check leave the function empty, and calling an empty std::function throws.
    if (c.check) c.check(CellsOf(model), report);
  }
}

TEST(VoxImport, RotationBytes) {
  struct Case {
    int byte;
    bool valid;
    Import::Rotation want;
  };
  // Each wanted vector is a row saying which source axis, with what sign, feeds x', y' or z'. For
  // 17, binary 010001, the low two bits pick y for the first row, the next two pick x for the
  // second, and bit 4 negates the first.
  const std::vector<Case> cases = {
      {4, true, {glm::ivec3(1, 0, 0), glm::ivec3(0, 1, 0), glm::ivec3(0, 0, 1)}},
      {52, true, {glm::ivec3(-1, 0, 0), glm::ivec3(0, -1, 0), glm::ivec3(0, 0, 1)}},
      // x' = -y, y' = x: a quarter turn about z
      {17, true, {glm::ivec3(0, -1, 0), glm::ivec3(1, 0, 0), glm::ivec3(0, 0, 1)}},
      {0, false, {}},   // both rows name x
      {3, false, {}},   // no fourth axis
  };
  for (const Case& c : cases) {
    Import::Rotation r{};
    EXPECT_EQ(Import::DecodeRotation(uint8_t(c.byte), r), c.valid) << c.byte;
    // A refused byte is checked by the return value alone; what r then holds is left open.
    if (c.valid) {
      EXPECT_EQ(r, c.want) << c.byte;
    }
  }
}

}  // namespace
