#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// The key-value settings store of the user's data (sound on or off, tutorial seen, ...), used
// like a player-preferences store. Every change is written through at once to
// `<dir>/settings.json`: a temporary file beside it is written, flushed to disk and renamed over
// the old one, so a crash leaves either the old or the new file, never half of one.
//
// The folder is, first match wins: SetDirectory, the ORVIK_DATA_DIR environment variable,
// `$XDG_DATA_HOME/orvik`, `$HOME/.local/share/orvik`. The file is read on first use. A missing
// file is an empty store. A corrupt or truncated one logs a warning, is moved aside to
// `settings.json.corrupt.N` (numbered on; the newest three are kept) and the store starts empty.
// One that is there but cannot be read (no permission, a folder or a pipe by that name, a read
// error) may still hold the player's settings: it is left alone with a warning, the store
// starts empty and nothing is saved this run. A failed write logs a warning and keeps the
// value in memory; the file on disk stays as it was.
//
// Each key holds one value of one type. Setting a key with another type replaces it; reading a
// key with a type other than the stored one returns the default (no conversion), while HasKey
// is true for a key of any type. Floats must be finite and strings valid UTF-8, else the set is
// refused with a warning. Main thread only.
class Settings {
 public:
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Uses `dir` from now on and reloads from it; an empty path returns to the default folders.
  static void SetDirectory(const std::filesystem::path& dir);
  // Drops what is in memory and reads the file again on next use.
  static void Reload();
  // The settings file in use (empty when no data folder could be found).
  static std::filesystem::path FilePath();
};

}  // namespace Engine
