#pragma once
#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace Engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };
const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  double gameTime;
  std::string text;
};

// The engine log: level, game time and text. Fixed texts pass through verbatim; sinks see
// every entry. Safe to call from worker threads.
class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Write(LogLevel level, std::string_view text);
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  template <typename... Args>
  static void Infof(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Entries at or above this level go to stderr as well (default: Warning).
  static void SetConsoleLevel(LogLevel level);
  static void SetConsoleEnabled(bool enabled);
  static std::array<int64_t, 4> Counts();
  static void ResetCounts();

  // The last lines written, kept in fixed slots (each cut to kRecentLineBytes) so a crash
  // handler can hand them on without allocating or locking.
  static constexpr int kRecentLines = 200;
  static constexpr int kRecentLineBytes = 240;
  // Oldest first, as "[level time] text".
  static std::vector<std::string> RecentLines();
  // The same lines written to a file descriptor with write(2) only: safe in a signal handler.
  // A line being written while the signal arrives may come out torn.
  static void WriteRecentLines(int fd);
};

// Collects log entries while it lives; tests use it to check the fixed texts.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  bool Contains(std::string_view text) const;                 // exact text
  bool ContainsSubstring(std::string_view part) const;
  int Count(std::string_view text) const;
  int CountLevel(LogLevel level) const;
  void Clear();

 private:
  int sink_;
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

}  // namespace Engine
