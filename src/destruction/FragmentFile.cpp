/*
 * Converts between fragment lists and their text form, with ';' between fragments and ',' between
 * cell indices. Parse is lenient: it logs a bad index, skips it and keeps the rest.
 */
#include "destruction/FragmentFile.h"

#include <charconv>

#include "engine/core/Log.h"

namespace VoxelDestruction {

// Replaces each ".vox" in the path, folders included: "a.vox/b.vox" with index 2 gives
// "a_2.txt/b_2.txt". A path without it comes back unchanged.
std::string FragmentFile::PathFor(const std::string& modelPath, int modelIndex) {
  const std::string from = ".vox", to = "_" + std::to_string(modelIndex) + ".txt";
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = modelPath.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(modelPath, pos, hit - pos);
    out += to;
  }
  out.append(modelPath, pos, std::string::npos);
  return out;
}

// A negative `cellCount` turns off the upper bound check. Entries without cells still add an empty
// fragment, so positions in the list match those in the text.
FragmentFile::Fragments FragmentFile::Parse(const std::string& text, const std::string& file, int cellCount) {
  Fragments out;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(';', start);
    const std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<int>& cells = out.emplace_back();
    if (!entry.empty() && entry != " ") {
      size_t p = 0;
      // The `<=` lets a trailing comma produce one last empty token: "3," yields 3 and then a
      // logged error.
      while (p <= entry.size()) {
        size_t q = entry.find(',', p);
        if (q == std::string::npos) q = entry.size();
        const std::string tok = entry.substr(p, q - p);
        int value = -1;
        const char* first = tok.data();
        const char* last = tok.data() + tok.size();
        while (first < last && (*first == ' ' || *first == '\n' || *first == '\r' || *first == '\t')) ++first;
        while (last > first && (last[-1] == ' ' || last[-1] == '\n' || last[-1] == '\r' || last[-1] == '\t')) --last;
        // from_chars accepts no leading white space and stops at trailing characters, hence the
        // trimming above and the check that it reached `last`.
        const auto r = std::from_chars(first, last, value);
        if (r.ec != std::errc() || r.ptr != last || value < 0 || (cellCount >= 0 && value >= cellCount)) {
          Engine::Log::Errorf("Fragment file {}: entry {}: '{}' is not a cell index of the model", file,
                              out.size() - 1, tok);
        } else {
          cells.push_back(value);
        }
        p = q + 1;
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// {{3,4},{},{5}} becomes "3,4;;5", which Parse reads back as the same three fragments. An empty
// list becomes empty text, which reads back as one empty fragment.
std::string FragmentFile::Format(const Fragments& fragments) {
  std::string out;
  for (size_t k = 0; k < fragments.size(); ++k) {
    if (k) out += ';';
    for (size_t i = 0; i < fragments[k].size(); ++i) {
      if (i) out += ',';
      out += std::to_string(fragments[k][i]);
    }
  }
  return out;
}

}  // namespace VoxelDestruction
