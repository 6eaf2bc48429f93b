/*
 * Tests the WAV reader and writer without any fixture files. Header wraps raw sample bytes in a
 * minimal RIFF file, which the parse tests feed to WavFile::Parse in several sample formats and in
 * broken forms. The last test goes through the disk instead, saving a stereo file and loading it
 * back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/WavFile.h"

using Engine::WavFile;

namespace {

// Builds the 44-byte canonical header followed by the data, at a fixed rate of 8000. The lambdas
// write low byte first, as RIFF requires, whatever the host's byte order. The RIFF size is 36 plus
// the data, because it leaves out the first 8 bytes.
std::vector<uint8_t> Header(uint16_t format, uint16_t channels, uint16_t bits, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  u32(static_cast<uint32_t>(36 + data.size()));
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16); u16(format); u16(channels); u32(8000); u32(8000u * channels * bits / 8); u16(channels * bits / 8); u16(bits);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

}  // namespace

TEST(WavFile, ReadsEverySampleFormatAsSixteenBit) {
  float half = 0.5f, minusOne = -1.0f;
  std::vector<uint8_t> f32(8);
  std::memcpy(f32.data(), &half, 4);
  std::memcpy(f32.data() + 4, &minusOne, 4);
  struct Case { const char* what; uint16_t format, bits; std::vector<uint8_t> data; std::vector<int16_t> expect; };
  // 8-bit samples are unsigned around 128, so 255 becomes 127 << 8 and 0 becomes -32768. 24-bit
  // keeps the top two bytes: 0x400000 gives 0x4000, or 16384. Floats scale by 32767 and round, so
  // 0.5 (16383.5) gives 16384 and -1 gives -32767, not -32768.
  const Case cases[] = {
      {"8-bit", 1, 8, {128, 255, 0}, {0, 127 << 8, -32768}},
      {"16-bit", 1, 16, {0x00, 0x40, 0x00, 0x80}, {16384, -32768}},
      {"24-bit", 1, 24, {0x00, 0x00, 0x40}, {16384}},
      {"float", 3, 32, f32, {16384, -32767}},
  };
  for (const Case& c : cases) {
    std::string why;
    auto w = WavFile::Parse(Header(c.format, 1, c.bits, c.data), &why);
    ASSERT_TRUE(w) << c.what << ": " << why;
    EXPECT_EQ(w->sampleRate, 8000);
    EXPECT_EQ(w->samples, c.expect) << c.what;
  }
}

TEST(WavFile, RejectsWhatItCannotRead) {
  struct Case { const char* what; std::vector<uint8_t> bytes; const char* error; };
  // Cutting this at 36 bytes keeps the RIFF prefix (12) and the fmt chunk (8 + 16) and drops the
  // data chunk.
  const std::vector<uint8_t> header = Header(1, 1, 16, {});
  const Case cases[] = {
      {"empty", {}, "not a RIFF/WAVE file"},
      {"compressed", Header(2, 1, 4, {1, 2}), "unsupported sample format"},
      {"no data", std::vector<uint8_t>(header.begin(), header.begin() + 36), "no data chunk"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(WavFile::Parse(c.bytes, &why)) << c.what;
    EXPECT_NE(why.find(c.error), std::string::npos) << c.what << ": " << why;
  }
}

TEST(WavFile, SavesAndLoadsBack) {
  WavFile w;
  w.sampleRate = 22050;
  w.channels = 2;
  // Three stereo frames, including both ends of the 16-bit range.
  w.samples = {0, 1, -1, 32767, -32768, 12};
  const auto path = std::filesystem::path(ORVIK_BINARY_DIR) / "wav-roundtrip.wav";
  ASSERT_TRUE(w.Save(path));
  auto back = WavFile::Load(path, nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->samples, w.samples);
}
