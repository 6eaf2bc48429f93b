#include "engine/core/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <system_error>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Engine {

namespace {

constexpr const char* kFileName = "settings.json";
constexpr int kFormatVersion = 1;

using Value = std::variant<int, float, std::string>;

// Corrupt files moved aside are numbered settings.json.corrupt.1, .2, ...; the newest few stay.
constexpr int kKeepCorrupt = 3;

struct Store {
  fs::path directory;  // explicit folder, empty for the default lookup
  fs::path file;       // resolved on load
  bool loaded = false;
  // The file is there but could not be read: it may hold the player's settings, so it is
  // never written over this run; changes live in memory only.
  bool readOnly = false;
  std::map<std::string, Value, std::less<>> values;
};

Store& TheStore() {
  static Store store;
  return store;
}

fs::path DefaultDirectory() {
  if (const char* d = std::getenv("ORVIK_DATA_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "orvik";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "orvik";
  return {};
}

std::string ErrnoText() { return std::strerror(errno); }

// Parses the file's text into `out`; false when the text is not a whole, valid store.
bool Parse(const std::string& text, std::map<std::string, Value, std::less<>>& out) {
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  auto version = doc.find("version");
  auto entries = doc.find("entries");
  if (version == doc.end() || !version->is_number_integer() || *version != kFormatVersion) return false;
  if (entries == doc.end() || !entries->is_object()) return false;
  for (auto it = entries->begin(); it != entries->end(); ++it) {
    const json& e = it.value();
    if (!e.is_object() || !e.contains("type") || !e.contains("value") || !e["type"].is_string()) return false;
    const std::string type = e["type"];
    const json& v = e["value"];
    if (type == "int" && v.is_number_integer() && v >= INT32_MIN && v <= INT32_MAX) {
      out[it.key()] = v.get<int>();
    } else if (type == "float" && v.is_number()) {
      out[it.key()] = v.get<float>();
    } else if (type == "string" && v.is_string()) {
      out[it.key()] = v.get<std::string>();
    } else {
      return false;
    }
  }
  return true;
}

// The number of a moved-aside copy ("settings.json.corrupt.3" -> 3; the unnumbered copy an
// older build left counts as the oldest), or -1 for any other file.
int CorruptNumber(const std::string& name, const std::string& base) {
  if (name == base) return 0;
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return -1;
  int n = 0;
  for (size_t i = base.size() + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n > 0 ? n : -1;
}

void MoveAside(const fs::path& file, const char* why) {
  const std::string base = file.filename().string() + ".corrupt";
  std::vector<std::pair<int, fs::path>> copies;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const int n = CorruptNumber(it->path().filename().string(), base);
    if (n >= 0) copies.emplace_back(n, it->path());
  }
  std::sort(copies.begin(), copies.end());
  const int next = copies.empty() ? 1 : copies.back().first + 1;
  fs::path aside = file.parent_path() / (base + "." + std::to_string(next));
  fs::rename(file, aside, ec);
  if (ec) {
    Log::Warningf("Settings file {} {}; could not move it aside: {}; starting empty", file.string(), why,
                  ec.message());
    return;
  }
  Log::Warningf("Settings file {} {}; kept as {}; starting empty", file.string(), why, aside.string());
  // The newest copies stay; older ones go, so a file that keeps breaking never fills the disk.
  for (size_t i = 0; i + (kKeepCorrupt - 1) < copies.size(); ++i) fs::remove(copies[i].second, ec);
}

// Reads the whole of a regular file without ever blocking (a pipe or device in its place
// could hold the game forever); false with the reason when it cannot.
bool ReadRegularFile(const fs::path& file, std::string& text, std::string& why) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = ErrnoText();
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ::close(fd);
    return false;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      why = ErrnoText();
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

void Load(Store& s) {
  s.loaded = true;
  s.readOnly = false;
  s.values.clear();
  const fs::path dir = s.directory.empty() ? DefaultDirectory() : s.directory;
  if (dir.empty()) {
    s.file.clear();
    Log::Warning("Settings: no data folder (HOME is not set); settings are kept in memory only");
    return;
  }
  s.file = dir / kFileName;
  // Only a missing file is an empty store. Anything else that cannot be read may still be the
  // player's settings (a permission gone wrong, a folder or pipe in the way): it is left as it
  // is and nothing is saved over it this run.
  auto keep = [&](const std::string& why) {
    s.readOnly = true;
    Log::Warningf("Settings file {} cannot be read ({}); left as it is; settings are not saved this run",
                  s.file.string(), why);
  };
  struct stat st {};
  if (::stat(s.file.c_str(), &st) != 0) {
    if (errno != ENOENT) keep(ErrnoText());
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    keep(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    return;
  }
  std::string text, why;
  if (!ReadRegularFile(s.file, text, why)) {
    keep(why);
    return;
  }
  std::map<std::string, Value, std::less<>> parsed;
  if (!Parse(text, parsed)) {
    MoveAside(s.file, "is corrupt or truncated");
    return;
  }
  s.values = std::move(parsed);
}

Store& Loaded() {
  Store& s = TheStore();
  if (!s.loaded) Load(s);
  return s;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Write-through: temporary file, fsync, rename over the old file, fsync the folder.
void Save(Store& s) {
  if (s.file.empty() || s.readOnly) return;
  json entries = json::object();
  for (const auto& [key, value] : s.values) {
    if (const int* i = std::get_if<int>(&value)) {
      entries[key] = {{"type", "int"}, {"value", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      entries[key] = {{"type", "float"}, {"value", static_cast<double>(*f)}};
    } else {
      entries[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
  }
  const std::string text = json{{"version", kFormatVersion}, {"entries", entries}}.dump(1) + "\n";

  const fs::path dir = s.file.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path tmp = s.file;
  tmp += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Warningf("Settings not saved: cannot write {}: {}", tmp.string(), ErrnoText());
    return;
  }
  const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  const std::string writeError = ok ? std::string() : ErrnoText();
  ::close(fd);
  if (!ok) {
    fs::remove(tmp, ec);
    Log::Warningf("Settings not saved: cannot write {}: {}", tmp.string(), writeError);
    return;
  }
  if (::rename(tmp.c_str(), s.file.c_str()) != 0) {
    const std::string err = ErrnoText();
    fs::remove(tmp, ec);
    Log::Warningf("Settings not saved: cannot replace {}: {}", s.file.string(), err);
    return;
  }
  // The rename itself is only durable once the folder's entry is on disk.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

bool ValidUtf8(std::string_view text) {
  try {
    (void)json(std::string(text)).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

bool ValidKey(std::string_view key) {
  if (key.empty()) {
    Log::Warning("Settings: empty key refused");
    return false;
  }
  if (!ValidUtf8(key)) {
    Log::Warning("Settings: key is not valid UTF-8, refused");
    return false;
  }
  return true;
}

void Put(std::string_view key, Value value) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it != s.values.end() && it->second == value) return;  // unchanged: no write
  s.values[std::string(key)] = std::move(value);
  Save(s);
}

template <typename T>
const T* Find(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

void Settings::SetInt(std::string_view key, int value) {
  if (ValidKey(key)) Put(key, value);
}

int Settings::GetInt(std::string_view key, int defaultValue) {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}

void Settings::SetFloat(std::string_view key, float value) {
  if (!ValidKey(key)) return;
  if (!std::isfinite(value)) {
    Log::Warningf("Settings: non-finite float for '{}' refused", key);
    return;
  }
  Put(key, value);
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

void Settings::SetString(std::string_view key, std::string_view value) {
  if (!ValidKey(key)) return;
  if (!ValidUtf8(value)) {
    Log::Warningf("Settings: string for '{}' is not valid UTF-8, refused", key);
    return;
  }
  Put(key, std::string(value));
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

bool Settings::HasKey(std::string_view key) {
  Store& s = Loaded();
  return s.values.find(key) != s.values.end();
}

void Settings::DeleteKey(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  Save(s);
}

void Settings::DeleteAll() {
  Store& s = Loaded();
  s.values.clear();
  Save(s);
}

void Settings::SetDirectory(const fs::path& dir) {
  Store& s = TheStore();
  s.directory = dir;
  s.loaded = false;
  s.values.clear();
}

void Settings::Reload() {
  Store& s = TheStore();
  s.loaded = false;
  s.values.clear();
}

fs::path Settings::FilePath() { return Loaded().file; }

}  // namespace Engine
