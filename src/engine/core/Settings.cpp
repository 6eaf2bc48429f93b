#include "engine/core/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Engine {

namespace {

constexpr const char* kFileName = "settings.json";
constexpr int kFormatVersion = 1;

using Value = std::variant<int, float, std::string>;

struct Store {
  fs::path directory;  // explicit folder, empty for the default lookup
  fs::path file;       // resolved on load
  bool loaded = false;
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

void MoveAside(const fs::path& file, const char* why) {
  fs::path aside = file;
  aside += ".corrupt";
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    Log::Warningf("Settings file {} {}; could not move it aside: {}; starting empty", file.string(), why,
                  ec.message());
  } else {
    Log::Warningf("Settings file {} {}; kept as {}; starting empty", file.string(), why, aside.string());
  }
}

void Load(Store& s) {
  s.loaded = true;
  s.values.clear();
  const fs::path dir = s.directory.empty() ? DefaultDirectory() : s.directory;
  if (dir.empty()) {
    s.file.clear();
    Log::Warning("Settings: no data folder (HOME is not set); settings are kept in memory only");
    return;
  }
  s.file = dir / kFileName;
  std::error_code ec;
  if (!fs::exists(s.file, ec)) return;
  std::ifstream in(s.file, std::ios::binary);
  if (!in) {
    MoveAside(s.file, "is not readable");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::map<std::string, Value, std::less<>> parsed;
  if (!Parse(text.str(), parsed)) {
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
  if (s.file.empty()) return;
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
