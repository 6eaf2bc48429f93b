#pragma once
#include <filesystem>
#include <mutex>

#include "services/CrashReportProvider.h"

namespace Orvik::Controller {

// Crash reports kept on this machine, in the user's data folder beside the stored settings.
//
// Fatal: handlers for SIGSEGV, SIGABRT, SIGFPE, SIGILL and SIGBUS (on an alternate stack, so a
// stack overflow is reported too) and for std::terminate write "crash-<UTC time>-<pid>.txt":
// what happened, the time, the build id, a backtrace and the log's last lines. The handler only
// uses async-signal-safe calls: the folder and the report's first lines are formatted when the
// handlers are installed, and the report is put together with write(2). Afterwards the handler
// that was there before (the sanitizers', or the default one) runs, so the process still dies
// as it would have.
//
// Non-fatal: each caught exception is appended to "errors.log" in the same folder (moved to
// "errors.log.1" once it passes a megabyte).
class LocalCrashReports : public CrashReportProvider {
 public:
  static constexpr int kKeptReports = 5;

  // `folder` empty: the folder of the stored settings.
  explicit LocalCrashReports(std::filesystem::path folder = {});

  void CheckAndFixDependencies(std::function<void(CrashDependencyStatus)> done) override;
  void ReportUncaughtExceptionsAsFatal() override;
  void LogCaughtException(const std::string& message) override;
  std::filesystem::path LastReport() const override;

  const std::filesystem::path& folder() const { return folder_; }
  // The id of the running executable's build (its GNU build id, hex), "unknown" without one.
  static const std::string& BuildId();

 private:
  std::filesystem::path folder_;
  std::mutex errorsMutex_;
};

}  // namespace Orvik::Controller
