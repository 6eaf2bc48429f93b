#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Orvik::Controller {

// What a crash-reporting SDK answers when asked whether it can run.
enum class CrashDependencyStatus { Available, UnavailableMissing, UnavailablePermission, UnavailableOther };
const char* CrashDependencyStatusName(CrashDependencyStatus status);

// The crash-reporting SDK as the game uses it. A phone build plugs its SDK in behind this;
// the desktop one (LocalCrashReports) writes the reports into the user's data folder.
class CrashReportProvider {
 public:
  virtual ~CrashReportProvider() = default;
  // Checks (and where it can, fixes) what the SDK needs; the answer may come on any thread.
  virtual void CheckAndFixDependencies(std::function<void(CrashDependencyStatus)> done) = 0;
  // Uncaught faults (fatal signals, std::terminate) become fatal reports from now on.
  virtual void ReportUncaughtExceptionsAsFatal() = 0;
  // A non-fatal report: the message and the stack where it was raised.
  virtual void LogCaughtException(const std::string& message) = 0;
  // Where the newest fatal report on record is (empty when there is none).
  virtual std::filesystem::path LastReport() const = 0;
};

// The provider this build uses.
std::unique_ptr<CrashReportProvider> CreateDefaultCrashReportProvider();

}  // namespace Orvik::Controller
