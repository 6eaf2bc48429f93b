/*
 * Writes a text report when the process dies from a fatal signal or an uncaught exception, and
 * keeps a log of caught ones. ReportUncaughtExceptionsAsFatal prepares everything in static
 * buffers and then installs the handlers, because a signal handler cannot rely on the heap or on
 * most of the library. OnFatalSignal and OnTerminate both lead to WriteReport, and g_reporting
 * lets only the first of them through. Afterwards the fault is passed on to whatever handled it
 * before. Reports carry the UTC time in their names, which pruning and LastReport use for
 * ordering.
 */
#include "services/LocalCrashReports.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <vector>

#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace Orvik::Controller {

const char* CrashDependencyStatusName(CrashDependencyStatus status) {
  switch (status) {
    case CrashDependencyStatus::Available: return "Available";
    case CrashDependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case CrashDependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case CrashDependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

std::unique_ptr<CrashReportProvider> CreateDefaultCrashReportProvider() {
  return std::make_unique<LocalCrashReports>();
}

namespace {

namespace fs = std::filesystem;

// ---- What the fatal handler reads: plain static storage, filled before any fault. ----

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
// Bounds the array on the handler's stack; deeper call chains are cut off here.
constexpr int kMaxFrames = 64;

char g_folder[1024];          // with a trailing '/'
char g_header[512];           // the report's first lines
size_t g_headerLength = 0;
char g_terminateWhat[512];    // std::terminate's exception text
// The actions that were in place before ours, indexed by signal number, for OnFatalSignal to
// restore.
struct sigaction g_previous[NSIG];
std::atomic<bool> g_installed{false};
std::atomic<bool> g_reporting{false};  // a report is being (or was) written: one per process
std::terminate_handler g_previousTerminate = nullptr;
// Has to keep its memory for as long as the handlers are installed, since the kernel runs them on
// it.
std::vector<char> g_altStack;

// write may take only part of the data, so it loops until all is out. On an error it gives up
// quietly, as a crashing process has nowhere to report it.
void Put(int fd, const char* s, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}
void Put(int fd, const char* s) { Put(fd, s, std::strlen(s)); }

// Decimal digits of v, zero-padded to `width`, into out; returns the length. No locale, no heap.
size_t Digits(char* out, unsigned long long v, int width) {
  // Digits come out lowest first and are reversed at the end: v = 7 with width 2 collects '7', '0'
  // and gives "07". A 64-bit value has at most 20 digits, so 24 are enough.
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && n < 24);
  while (n < width && n < 24) tmp[n++] = '0';
  for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return static_cast<size_t>(n);
}

// Writes no terminator, so callers use the returned length; 0x1f gives 4. On a 64-bit system out
// needs room for 2 + 16 characters.
size_t Hex(char* out, uintptr_t v) {
  static const char kHex[] = "0123456789abcdef";
  out[0] = '0';
  out[1] = 'x';
  char tmp[2 * sizeof(uintptr_t)];
  int n = 0;
  do {
    tmp[n++] = kHex[v & 0xf];
    v >>= 4;
  } while (v > 0);
  for (int i = 0; i < n; ++i) out[2 + i] = tmp[n - 1 - i];
  return static_cast<size_t>(2 + n);
}

struct CivilTime {
  long long year;
  unsigned month, day, hour, minute, second;
};

// UTC calendar time from seconds since 1970, by days-to-civil arithmetic (gmtime is not
// async-signal-safe).
CivilTime ToCivil(long long secs) {
  long long days = secs / 86400;
  long long rem = secs % 86400;
  // Division rounds toward zero, so times before 1970 are moved to the day below: -1 becomes day
  // -1, second 86399.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  // Moves day 0 from 1970-01-01 to March 1 of year 0. With years starting in March, the leap day
  // is the last day of the year and needs no special case.
  days += 719468;
  // The calendar repeats every 400 years, which is 146097 days. For secs = 0, days is 719468, era
  // is 4 and 135080 days remain, which gives year 369 of the era and day 306 of that year.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Counts months from March = 0. Day 306 gives (1530 + 2) / 153 = 10, which maps to month 1, and
  // the day works out as 306 - 306 + 1 = 1.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they add one: 369 + 1600 + 1 =
  // 1970.
  return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d, static_cast<unsigned>(rem / 3600),
          static_cast<unsigned>(rem % 3600 / 60), static_cast<unsigned>(rem % 60)};
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGBUS: return "SIGBUS";
  }
  return "signal";
}

// Writes the whole report. `what` names the fault; `address` is the faulting address or 0.
void WriteReport(const char* what, int sig, uintptr_t address, const char* detail) {
  const long long now = static_cast<long long>(::time(nullptr));
  const CivilTime c = ToCivil(now);
  char path[sizeof(g_folder) + 64];
  size_t n = 0;
  // The path is put together by hand because snprintf is not async-signal-safe. The result is the
  // folder followed by crash-YYYYMMDD-HHMMSS-pid.txt, and the 64 spare bytes hold everything after
  // the folder.
  for (const char* p = g_folder; *p && n < sizeof(g_folder); ++p) path[n++] = *p;
  const char* prefix = "crash-";
  for (const char* p = prefix; *p; ++p) path[n++] = *p;
  n += Digits(path + n, static_cast<unsigned long long>(c.year), 4);
  n += Digits(path + n, c.month, 2);
  n += Digits(path + n, c.day, 2);
  path[n++] = '-';
  n += Digits(path + n, c.hour, 2);
  n += Digits(path + n, c.minute, 2);
  n += Digits(path + n, c.second, 2);
  path[n++] = '-';
  n += Digits(path + n, static_cast<unsigned long long>(::getpid()), 1);
  for (const char* p = ".txt"; *p; ++p) path[n++] = *p;
  path[n] = '\0';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Without a file there is no report, but the callers still pass the fault on.
  if (fd < 0) return;

  Put(fd, g_header, g_headerLength);
  char line[128];
  size_t k = 0;
  for (const char* p = "time: "; *p; ++p) line[k++] = *p;
  k += Digits(line + k, static_cast<unsigned long long>(c.year), 4);
  line[k++] = '-';
  k += Digits(line + k, c.month, 2);
  line[k++] = '-';
  k += Digits(line + k, c.day, 2);
  line[k++] = ' ';
  k += Digits(line + k, c.hour, 2);
  line[k++] = ':';
  k += Digits(line + k, c.minute, 2);
  line[k++] = ':';
  k += Digits(line + k, c.second, 2);
  for (const char* p = " UTC\n"; *p; ++p) line[k++] = *p;
  Put(fd, line, k);

  Put(fd, "fault: ");
  Put(fd, what);
  // OnTerminate passes 0, as no signal is involved there.
  if (sig > 0) {
    k = 0;
    line[k++] = ' ';
    line[k++] = '(';
    k += Digits(line + k, static_cast<unsigned long long>(sig), 1);
    line[k++] = ')';
    Put(fd, line, k);
  }
  Put(fd, "\n");
  // Zero stands for no address, so the line is left out.
  if (address != 0) {
    Put(fd, "address: ");
    k = Hex(line, address);
    Put(fd, line, k);
    Put(fd, "\n");
  }
  if (detail && *detail) {
    Put(fd, "detail: ");
    Put(fd, detail);
    Put(fd, "\n");
  }
  // The backtrace and log lines come after the plain facts, so if collecting them faults, the
  // build, time and fault are already in the file.
  Put(fd, "\nbacktrace:\n");
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  Put(fd, "\nlast log lines:\n");
  Engine::Log::WriteRecentLines(fd);
  ::fsync(fd);
  ::close(fd);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  // The first caller writes the report. A second thread, or a fault inside WriteReport itself,
  // skips straight to handing the signal on.
  if (!g_reporting.exchange(true)) {
    // si_addr holds an address only for these signals; for an abort the field means something
    // else.
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    WriteReport(SignalName(sig), sig, fault && info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, nullptr);
  }
  // Hand the signal to whoever had it before, so the process ends (or is reported) as it
  // would have without us. An ignored fatal signal would loop on the faulting instruction.
  struct sigaction prev = g_previous[sig];
  // sa_handler may share its storage with sa_sigaction, so it is looked at only when SA_SIGINFO is
  // not set.
  if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler == SIG_IGN) prev.sa_handler = SIG_DFL;
  ::sigaction(sig, &prev, nullptr);
  // A fault the kernel raised comes again, with its own details, when the faulting instruction
  // runs once more; a signal that was sent (abort, kill) has to be sent again.
  if (info && info->si_code > 0 && sig != SIGABRT) return;
  ::raise(sig);
}

void OnTerminate() {
  // Claiming the report here also stops the SIGABRT raised by the abort below from writing a
  // second one.
  if (!g_reporting.exchange(true)) {
    g_terminateWhat[0] = '\0';
    // Empty when terminate was called without an exception; the detail text then stays empty and
    // its line is left out.
    if (std::exception_ptr e = std::current_exception()) {
      try {
        // Rethrowing is the way to get from the exception pointer to its type and message.
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        // snprintf is usable here because this is not a signal handler; a long message is cut at
        // 511 characters.
        std::snprintf(g_terminateWhat, sizeof(g_terminateWhat), "uncaught exception: %s", ex.what());
      } catch (...) {
        std::snprintf(g_terminateWhat, sizeof(g_terminateWhat), "uncaught exception of unknown type");
      }
    }
    WriteReport("std::terminate", 0, 0, g_terminateWhat);
  }
  if (g_previousTerminate) g_previousTerminate();
  // Reached when there was no earlier handler or it returned, since a terminate handler must not
  // return.
  std::abort();
}

// Reads the build id the linker stored in the running executable, as hex digits, by walking the
// notes in its loaded segments.
std::string ReadBuildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        // The first object listed is the executable itself.
        auto& result = *static_cast<std::string*>(out);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          // Segment addresses are relative to where the object was loaded, so the load address is
          // added.
          const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
          const char* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* nh = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof(ElfW(Nhdr));
            // Names and descriptions are padded to 4 bytes: a length of 5 takes up (5 + 3) & ~3 =
            // 8, while 4 stays 4.
            const char* desc = name + ((nh->n_namesz + 3) & ~3u);
            // The name length of 4 includes the terminating zero of "GNU".
            if (nh->n_type == NT_GNU_BUILD_ID && nh->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              static const char kHex[] = "0123456789abcdef";
              for (unsigned j = 0; j < nh->n_descsz; ++j) {
                const auto b = static_cast<unsigned char>(desc[j]);
                result += kHex[b >> 4];
                result += kHex[b & 0xf];
              }
              return 1;
            }
            p = desc + ((nh->n_descsz + 3) & ~3u);
          }
        }
        // A nonzero result ends the walk, so the libraries after the executable are not searched.
        return 1;
      },
      &id);
  return id.empty() ? "unknown" : id;
}

std::string UtcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

// The prefix and extension test keeps errors.log and other files in the folder out of pruning and
// LastReport.
bool IsReport(const fs::path& p) {
  const std::string name = p.filename().string();
  return name.rfind("crash-", 0) == 0 && p.extension() == ".txt";
}

std::vector<fs::path> Reports(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  // An unreadable or missing folder sets ec and ends the loop, which gives an empty list and no
  // exception.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && IsReport(it->path())) out.push_back(it->path());
  // Names start with the UTC time, so name order is time order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

LocalCrashReports::LocalCrashReports(fs::path folder) : folder_(std::move(folder)) {
  // With no folder given, reports go next to the settings file.
  if (folder_.empty()) folder_ = Engine::Settings::FilePath().parent_path();
}

// Read once on first use and kept; ReportUncaughtExceptionsAsFatal calls it while preparing the
// header, well before any handler needs it.
const std::string& LocalCrashReports::BuildId() {
  static const std::string id = ReadBuildId();
  return id;
}

// Tests run from the most basic need upward and the first failure decides the status. The folder
// is created if it is missing.
void LocalCrashReports::CheckAndFixDependencies(std::function<void(CrashDependencyStatus)> done) {
  CrashDependencyStatus status = CrashDependencyStatus::Available;
  std::error_code ec;
  if (folder_.empty()) {
    status = CrashDependencyStatus::UnavailableMissing;
  } else if (fs::create_directories(folder_, ec); ec || !fs::is_directory(folder_, ec)) {
    status = CrashDependencyStatus::UnavailableMissing;
  } else if (::access(folder_.c_str(), W_OK) != 0) {
    // Makes room for the added '/' and the terminator: 1022 characters still fit the 1024 bytes,
    // 1023 do not.
    status = CrashDependencyStatus::UnavailablePermission;
  } else if (folder_.string().size() + 2 > sizeof(g_folder)) {
    status = CrashDependencyStatus::UnavailableOther;
  }
  if (done) done(status);
}

void LocalCrashReports::ReportUncaughtExceptionsAsFatal() {
  // Old reports beyond the newest few go; the player only ever needs the latest.
  std::vector<fs::path> old = Reports(folder_);
  std::error_code ec;
  // The list runs from oldest to newest, so the front is removed. Adding on the left avoids
  // subtracting from an unsigned size, which would wrap around when there are fewer reports than
  // are kept.
  for (size_t i = 0; i + kKeptReports < old.size(); ++i) fs::remove(old[i], ec);

  const std::string folder = folder_.string() + "/";
  // The folder and header are refreshed on every call, ahead of the g_installed check, so a later
  // call can still change them.
  std::snprintf(g_folder, sizeof(g_folder), "%s", folder.c_str());
  g_headerLength = static_cast<size_t>(std::max(
      0, std::snprintf(g_header, sizeof(g_header), "Orvik Sandbox crash report\nbuild: %s\npid: %d\nstarted: %s\n",
                       BuildId().c_str(), static_cast<int>(::getpid()), UtcNow().c_str())));
  // snprintf returns the length it wanted, not the length it wrote: a wanted 600 is brought down
  // to the 511 characters in the buffer.
  g_headerLength = std::min(g_headerLength, sizeof(g_header) - 1);
  // Installing twice would save our own handler as the previous one, and handing a signal on would
  // lead back to us.
  if (g_installed.exchange(true)) return;

  // backtrace() loads its unwinder on first use, which allocates: do it now, not in a handler.
  void* warm[4];
  ::backtrace(warm, 4);
  // An alternate stack, so an overflowed stack still gets its report.
  g_altStack.resize(std::max<size_t>(SIGSTKSZ, 64 * 1024));
  // sigaltstack applies to the calling thread alone, so call this from the thread whose stack
  // overflow should be reported.
  stack_t ss{};
  ss.ss_sp = g_altStack.data();
  ss.ss_size = g_altStack.size();
  ::sigaltstack(&ss, nullptr);
  for (int sig : kSignals) {
    struct sigaction sa{};
    sa.sa_sigaction = OnFatalSignal;
    // SA_SIGINFO delivers the fault address, and SA_ONSTACK moves the handler onto the stack set
    // up above.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, &g_previous[sig]);
  }
  g_previousTerminate = std::set_terminate(OnTerminate);
}

void LocalCrashReports::LogCaughtException(const std::string& message) {
  // Keeps the size check, the rename and the append together when several threads log at once.
  std::lock_guard lock(errorsMutex_);
  const fs::path file = folder_ / "errors.log";
  std::error_code ec;
  // Past 1 MiB the log becomes errors.log.1, replacing the one before, so at most two files are
  // kept. For a missing file file_size returns a huge value along with an error, which is why ec
  // is tested too.
  if (fs::file_size(file, ec) > (1u << 20) && !ec) fs::rename(file, folder_ / "errors.log.1", ec);
  std::ofstream out(file, std::ios::app);
  if (!out) return;  // nowhere to keep it; the log line itself still stands
  out << UtcNow() << " build " << BuildId() << "\n" << message << "\n\n";
}

fs::path LocalCrashReports::LastReport() const {
  std::vector<fs::path> all = Reports(folder_);
  // Name order is time order, so the last entry is the newest; with no reports the path is empty.
  return all.empty() ? fs::path() : all.back();
}

}  // namespace Orvik::Controller
