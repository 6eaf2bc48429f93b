/*
 * Takes log entries from any thread, counts them per level, keeps the latest in a fixed ring,
 * prints those at or above the console level to stderr and passes each to the registered sinks.
 * One mutex guards sinks, settings, counts and ring writes; sinks are called after it is released.
 * The ring can also be read without the lock, which lets a signal handler dump it. LogCapture is a
 * sink that stores entries under its own mutex.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "engine/core/Time.h"

namespace Engine {

namespace {
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  LogLevel consoleLevel = LogLevel::Warning;
  bool consoleEnabled = true;
  std::array<int64_t, 4> counts{};
};
LogState& State() {
  static LogState state;
  return state;
}
// Set during static initialisation, so it names the thread that ran that; Write compares against
// it.
const std::thread::id kMainThread = std::this_thread::get_id();

// Plain storage with static lifetime: a signal handler may read it at any moment, even during
// exit, so it has no constructor, no destructor and no lock on the reading side.
struct RecentRing {
  char text[Log::kRecentLines][Log::kRecentLineBytes];
  uint16_t length[Log::kRecentLines];
  std::atomic<uint64_t> written;  // lines ever written; slot = index % kRecentLines
};
RecentRing g_recent{};

void Remember(LogLevel level, double t, const std::string& text) {
  // Called under the log's mutex: one writer at a time.
  const uint64_t n = g_recent.written.load(std::memory_order_relaxed);
  const int slot = static_cast<int>(n % Log::kRecentLines);
  const int len = std::snprintf(g_recent.text[slot], Log::kRecentLineBytes, "[%s %.3f] %s", LogLevelName(level), t,
                                text.c_str());
  // snprintf returns the length the full line would have had, so 300 is clamped to 239, the bytes
  // really stored, and a negative error result becomes 0.
  g_recent.length[slot] = static_cast<uint16_t>(std::clamp(len, 0, Log::kRecentLineBytes - 1));
  // Published last: a reader that sees the new count also sees the text and length behind it.
  g_recent.written.store(n + 1, std::memory_order_release);
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  // Worker threads read a clock that only the main thread writes; the value is informational.
  const double t = std::this_thread::get_id() == kMainThread ? Time::time() : -1.0;
  LogEntry entry{level, t, std::string(text)};
  std::vector<Sink> sinks;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.counts[static_cast<int>(level)]++;
    Remember(level, t, entry.text);
    if (s.consoleEnabled && level >= s.consoleLevel) {
      std::fprintf(stderr, "[%s %.3f] %s\n", LogLevelName(level), t, entry.text.c_str());
    }
    sinks.reserve(s.sinks.size());
    // Copied so that the calls below run without the mutex; a sink that logs, or adds or removes a
    // sink, would otherwise deadlock on it.
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
  }
  for (auto& sink : sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Ids only count up, so an old id can't remove a later sink.
  const int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Log::SetConsoleLevel(LogLevel level) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleLevel = level;
}

void Log::SetConsoleEnabled(bool enabled) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.consoleEnabled = enabled;
}

std::array<int64_t, 4> Log::Counts() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.counts;
}

void Log::ResetCounts() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.counts = {};
}

std::vector<std::string> Log::RecentLines() {
  std::lock_guard lock(State().mutex);
  const uint64_t n = g_recent.written.load(std::memory_order_acquire);
  std::vector<std::string> lines;
  // With 250 lines written, i runs from 50 to 249: slots 50 to 199, then 0 to 49, which is oldest
  // first.
  for (uint64_t i = n > kRecentLines ? n - kRecentLines : 0; i < n; ++i) {
    const int slot = static_cast<int>(i % kRecentLines);
    lines.emplace_back(g_recent.text[slot], g_recent.length[slot]);
  }
  return lines;
}

// Takes no lock, since the signal may have interrupted the very thread that holds it.
void Log::WriteRecentLines(int fd) {
  const uint64_t n = g_recent.written.load(std::memory_order_acquire);
  for (uint64_t i = n > kRecentLines ? n - kRecentLines : 0; i < n; ++i) {
    const int slot = static_cast<int>(i % kRecentLines);
    const size_t len = std::min<size_t>(g_recent.length[slot], kRecentLineBytes - 1);
    if (len > 0 && ::write(fd, g_recent.text[slot], len) < 0) return;
    if (::write(fd, "\n", 1) < 0) return;
  }
}

LogCapture::LogCapture() {
  sink_ = Log::AddSink([this](const LogEntry& e) {
    // The sink runs on whichever thread logged, outside the log's mutex, so the list needs its own
    // lock.
    std::lock_guard lock(mutex_);
    entries_.push_back(e);
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

// Leaves locking to Count; mutex_ isn't recursive, so holding it here as well would deadlock.
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::ContainsSubstring(std::string_view part) const {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_)
    if (e.text.find(part) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& e : entries_) n += e.text == text;
  return n;
}

int LogCapture::CountLevel(LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace Engine
