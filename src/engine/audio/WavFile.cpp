/*
 * Turns RIFF/WAVE bytes into interleaved 16-bit samples and back, and measures the level of the
 * result. Loading reads the whole file into memory and hands it to the parser, which walks the
 * chunks, notes the format fields and where the sample data lies, and converts after the walk, so
 * the two chunks may come in either order. Saving builds the complete file in memory before
 * opening the target. Both level measures run over one frame walker that feeds them fractions of
 * full scale.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace Engine {

namespace {

// Little-endian. The top byte is made unsigned before the shift because 0x80 or more shifted by 24
// would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

std::optional<WavFile> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<WavFile> WavFile::Parse(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF/WAVE file");
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // A chunk needs its full 8-byte header to count; fewer bytes left at the end are ignored.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    size_t size = U32(chunk + 4);
    size_t body = pos + 8;
    // Writers that stream (OpenAL's wave output while still open) may leave sizes short or
    // too long; clamp to what is there.
    size_t avail = bytes.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return Fail(error, "format chunk too short");
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      bits = U16(chunk + 22);
      // In the extensible layout the real format code is the first two bytes of the GUID, 24 bytes
      // into the chunk body.
      if (format == 0xFFFE && size >= 40 && avail >= 40) format = U16(chunk + 32);  // sub-format GUID
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = std::min(size, avail);
      if (size == 0 || size == 0xFFFFFFFFu) dataSize = avail;
    }
    // Chunk bodies are padded to an even length that the size field leaves out: a size of 5 moves
    // on by 6.
    pos = body + size + (size & 1);
    if (size > avail) break;
  }
  if (channels == 0 || rate == 0) return Fail(error, "no format chunk");
  if (!data) return Fail(error, "no data chunk");
  const bool pcm = format == 1, flt = format == 3;
  if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && bits == 32))
    return Fail(error, "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");

  WavFile w;
  w.sampleRate = static_cast<int>(rate);
  w.channels = channels;
  const size_t bytesPer = bits / 8;
  // Dividing first drops a partial last frame: 1003 bytes of 16-bit stereo give 501 samples, 250
  // frames, and so 500 samples.
  const size_t count = dataSize / bytesPer / channels * channels;
  w.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * bytesPer;
    int32_t v = 0;
    if (flt) {
      float f;
      std::memcpy(&f, s, 4);
      v = static_cast<int32_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    } else if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes 32512.
      v = (static_cast<int32_t>(s[0]) - 128) << 8;
    } else if (bits == 16) {
      v = static_cast<int16_t>(U16(s));
    } else if (bits == 24) {
      // The three bytes go to the top of the word so that their sign bit becomes its sign bit; the
      // shift back then keeps the upper 16 bits with the sign.
      v = static_cast<int32_t>((s[0] << 8) | (s[1] << 16) | (static_cast<uint32_t>(s[2]) << 24)) >> 16;
    } else {
      v = static_cast<int32_t>(U32(s)) >> 16;
    }
    w.samples[i] = static_cast<int16_t>(v);
  }
  return w;
}

std::optional<WavFile> WavFile::Load(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path.string());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto w = Parse(bytes, &why);
  if (!w) return Fail(error, path.string() + ": " + why);
  return w;
}

bool WavFile::Save(const std::filesystem::path& path, std::string* error) const {
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // This size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk and 8
  // for the data header make 36. For 100 samples it is 236.
  PutU32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, static_cast<uint16_t>(channels));
  PutU32(out, static_cast<uint32_t>(sampleRate));
  PutU32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  PutU16(out, static_cast<uint16_t>(channels * 2));
  PutU16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutU32(out, dataBytes);
  for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
  std::ofstream f(path, std::ios::binary);
  if (!f || !f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

namespace {
// Calls fn once per frame with one channel's value, or with the mean of the channels when
// `channel` is negative. SIZE_MAX is tested apart because adding `first` to it would wrap. A range
// starting past the end makes no calls. `channel` must be below the channel count, as the index is
// not checked.
template <typename Fn>
void ForFrames(const WavFile& w, size_t first, size_t count, int channel, Fn fn) {
  const size_t frames = w.frameCount();
  const size_t end = count == SIZE_MAX ? frames : std::min(frames, first + count);
  for (size_t f = first; f < end; ++f) {
    if (channel >= 0) {
      fn(w.samples[f * w.channels + channel] / 32768.0);
    } else {
      double sum = 0;
      for (int c = 0; c < w.channels; ++c) sum += w.samples[f * w.channels + c];
      fn(sum / w.channels / 32768.0);
    }
  }
}
}  // namespace

// The mix is averaged before squaring, so channels in opposite phase cancel out. A range without
// frames gives 0.
double WavFile::Rms(size_t first, size_t count, int channel) const {
  double sum = 0;
  size_t n = 0;
  ForFrames(*this, first, count, channel, [&](double v) { sum += v * v; ++n; });
  return n ? std::sqrt(sum / n) : 0.0;
}

double WavFile::Peak(size_t first, size_t count, int channel) const {
  double peak = 0;
  ForFrames(*this, first, count, channel, [&](double v) { peak = std::max(peak, std::abs(v)); });
  return peak;
}

}  // namespace Engine
