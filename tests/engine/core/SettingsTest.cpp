#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace fs = std::filesystem;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Settings;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvik-settings-XXXXXX";
    dir = mkdtemp(tmpl);
    Settings::SetDirectory(dir);
  }
  void TearDown() override {
    Settings::SetDirectory(dir / "unused");  // never the user's real folder
    fs::remove_all(dir);
  }
  fs::path file() const { return dir / "settings.json"; }
  fs::path dir;
};

TEST_F(SettingsTest, RoundTripThroughTheFile) {
  Settings::SetInt("music", 1);
  Settings::SetFloat("volume", 0.1f);
  Settings::SetString("name", "Ünïcode doll");
  Settings::SetInt("first_tut", 1);
  Settings::DeleteKey("first_tut");
  Settings::SetInt("low_rating", -7);

  // Every change is on disk already: a fresh store reads the same values.
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("music", -99), 1);
  EXPECT_EQ(Settings::GetFloat("volume"), 0.1f);
  EXPECT_EQ(Settings::GetString("name"), "Ünïcode doll");
  EXPECT_EQ(Settings::GetInt("low_rating"), -7);
  EXPECT_FALSE(Settings::HasKey("first_tut"));
  EXPECT_EQ(Settings::GetInt("first_tut", -99), -99);

  // One value per key: another type replaces it, reading the wrong type gives the default.
  EXPECT_EQ(Settings::GetFloat("music", 2.5f), 2.5f);
  EXPECT_EQ(Settings::GetString("music", "none"), "none");
  EXPECT_TRUE(Settings::HasKey("music"));
  Settings::SetString("music", "on");
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("music", -99), -99);
  EXPECT_EQ(Settings::GetString("music"), "on");

  // Writes go through a temporary file that never stays behind.
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.json"});

  Settings::DeleteAll();
  Settings::Reload();
  EXPECT_FALSE(Settings::HasKey("music"));
  EXPECT_FALSE(Settings::HasKey("volume"));
}

TEST_F(SettingsTest, BadFilesAreKeptAsideAndTheStoreStartsEmpty) {
  Settings::SetInt("music", 1);
  Settings::SetString("effect", "on");
  const std::string good = ReadFile(file());
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", "\x01\x02 not a settings file"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"wrong value type", R"({"version":1,"entries":{"music":{"type":"int","value":"loud"}}})"},
      {"unknown version", R"({"version":9,"entries":{}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "settings.json.corrupt.1");
    WriteFile(file(), c.bytes);
    LogCapture capture;
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("music"));
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.ContainsSubstring("is corrupt or truncated"));
    EXPECT_EQ(ReadFile(dir / "settings.json.corrupt.1"), c.bytes);
    // Still a working store.
    Settings::SetInt("music", 3);
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("music"), 3);
  }
}

// Each corrupt file is kept under a number of its own, never over the one before; the newest
// three stay (an unnumbered copy from before counts as the oldest).
TEST_F(SettingsTest, CorruptCopiesAreNumberedAndTheNewestThreeKept) {
  WriteFile(dir / "settings.json.corrupt", "older build's copy");
  WriteFile(dir / "settings.json.corrupt.tmp", "not ours");
  for (int i = 1; i <= 5; ++i) {
    WriteFile(file(), "broken " + std::to_string(i));
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("music"));
  }
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"settings.json.corrupt.3", "settings.json.corrupt.4",
                                             "settings.json.corrupt.5", "settings.json.corrupt.tmp"}));
  for (int i = 3; i <= 5; ++i)
    EXPECT_EQ(ReadFile(dir / ("settings.json.corrupt." + std::to_string(i))), "broken " + std::to_string(i));
}

// Runs `fn` without root's right to read any file, so a mode-000 file really cannot be read;
// false when this process cannot shed it.
bool AsUnprivileged(const std::function<void()>& fn) {
  if (::geteuid() != 0) {
    fn();
    return true;
  }
  if (::seteuid(65534) != 0) return false;
  fn();
  return ::seteuid(0) == 0;
}

// A settings.json that is there but cannot be read may be the player's whole settings: it is
// left as it is (never moved aside, never written over), the run starts empty and saves
// nothing. A pipe by that name once hung the game on open; a folder failed mid-read.
TEST_F(SettingsTest, UnreadableFilesAreLeftAloneAndNothingIsSaved) {
  Settings::SetInt("music", 1);
  const std::string good = ReadFile(file());
  fs::permissions(dir, fs::perms::all);  // so an unprivileged reader can reach it
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* why;
    bool unprivileged = false;
  };
  const Case cases[] = {
      {"folder", [&] { fs::create_directory(file()); }, "a folder, not a file"},
      {"pipe", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }, "not a regular file"},
      {"no permission", [&] { WriteFile(file(), good); fs::permissions(file(), fs::perms::none); }, "Permission denied",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings::SetDirectory(dir / "unused");
    fs::remove_all(file());
    c.make();
    const auto before = fs::status(file()).type();
    LogCapture capture;
    auto run = [&] {
      Settings::SetDirectory(dir);
      EXPECT_FALSE(Settings::HasKey("music"));
      Settings::SetInt("music", 3);  // kept for the run, in memory
      EXPECT_EQ(Settings::GetInt("music"), 3);
      Settings::DeleteAll();
    };
    if (c.unprivileged) {
      if (!AsUnprivileged(run)) GTEST_SKIP() << "cannot run without root's file access here";
    } else {
      run();
    }
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.ContainsSubstring("cannot be read (" + std::string(c.why) +
                                          "); left as it is; settings are not saved this run"));
    EXPECT_EQ(fs::status(file()).type(), before);
    if (c.unprivileged) {
      EXPECT_EQ(ReadFile(file()), good);
    }
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"}) << "nothing moved aside or written beside it";
  }
  // Once it can be read again, the player's settings are all there.
  Settings::SetDirectory(dir / "unused");
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
  Settings::SetDirectory(dir);
  EXPECT_EQ(Settings::GetInt("music"), 1);
}

// When the new file cannot be written, the old one stays whole and the value lives on in
// memory. A folder in the way of the temporary file makes the write fail even for root, for
// whom a read-only folder is no obstacle.
TEST_F(SettingsTest, FailedWriteLeavesTheOldFileIntact) {
  Settings::SetInt("music", 1);
  const std::string before = ReadFile(file());
  fs::create_directory(dir / "settings.json.tmp");
  {
    LogCapture capture;
    Settings::SetInt("music", 0);
    EXPECT_TRUE(capture.ContainsSubstring("Settings not saved"));
  }
  EXPECT_EQ(ReadFile(file()), before);
  EXPECT_EQ(Settings::GetInt("music"), 0);

  fs::remove(dir / "settings.json.tmp");
  Settings::SetInt("effect", 1);
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("music"), 0);
  EXPECT_EQ(Settings::GetInt("effect"), 1);
}

TEST_F(SettingsTest, RefusedValuesAreNotStored) {
  LogCapture capture;
  Settings::SetFloat("volume", std::nanf(""));
  Settings::SetFloat("volume", INFINITY);
  Settings::SetString("name", "bad \xff\xfe bytes");
  Settings::SetInt("", 1);
  EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 4);
  Settings::Reload();
  EXPECT_FALSE(Settings::HasKey("volume"));
  EXPECT_FALSE(Settings::HasKey("name"));
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsTest, DataFolderLookup) {
  struct Case {
    const char* dataDir;
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  const Case cases[] = {
      {"/tmp/o-data", "/tmp/o-xdg", "/tmp/o-home", "/tmp/o-data/settings.json"},
      {nullptr, "/tmp/o-xdg", "/tmp/o-home", "/tmp/o-xdg/orvik/settings.json"},
      {nullptr, nullptr, "/tmp/o-home", "/tmp/o-home/.local/share/orvik/settings.json"},
      {nullptr, "", "/tmp/o-home", "/tmp/o-home/.local/share/orvik/settings.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.string());
    ScopedEnv d("ORVIK_DATA_DIR", c.dataDir), x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    Settings::SetDirectory({});
    EXPECT_EQ(Settings::FilePath(), c.expected);
  }
  Settings::SetDirectory(dir);
}

}  // namespace
