#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VoxReader {

// Little-endian building blocks of the .vox layout: the writer assembles files from them
// and tests use them to build files the writer never would.
class VoxBytes {
 public:
  using Bytes = std::vector<uint8_t>;
  using Pairs = std::vector<std::pair<std::string, std::string>>;  // kept in the given order

  static void Int(Bytes& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  static void String(Bytes& out, const std::string& s) {
    Int(out, static_cast<int32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  static void Dictionary(Bytes& out, const Pairs& pairs) {
    Int(out, static_cast<int32_t>(pairs.size()));
    for (const auto& [k, v] : pairs) { String(out, k); String(out, v); }
  }
  static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
  // id (four characters), content size, children size, content, children.
  static Bytes Chunk(const std::string& id, const Bytes& content, const Bytes& children = {}) {
    Bytes out(id.begin(), id.end());
    out.resize(4, ' ');
    Int(out, static_cast<int32_t>(content.size()));
    Int(out, static_cast<int32_t>(children.size()));
    Append(out, content);
    Append(out, children);
    return out;
  }
  // "VOX " + version + a MAIN chunk around `children`.
  static Bytes File(int32_t version, const Bytes& children, const std::string& signature = "VOX ") {
    Bytes out(signature.begin(), signature.end());
    out.resize(4, ' ');
    Int(out, version);
    Append(out, Chunk("MAIN", {}, children));
    return out;
  }
};

}  // namespace VoxReader
