#pragma once
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "services/CrashReportProvider.h"

namespace Orvik::Controller {

// Starts crash reporting once per run and forwards every logged error to it. One persistent
// instance; a second one removes itself.
class GameCrashReport : public Engine::Component {
  ORVIK_COMPONENT(GameCrashReport)
 public:
  bool crashReportInitialized = false;

  static void DeclareFields(auto& f) { f("crashReportInitialized", &GameCrashReport::crashReportInitialized); }

  static GameCrashReport* Get();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Asks the provider whether it can run; InitializeCrashReport follows on the main thread.
  void InitCrashReport();
  void InitializeCrashReport();
  void LogCaughtException(const std::string& message);
  // Errors only: each becomes a caught exception of logString + "\n" + stackTrace.
  void HandleLog(const std::string& logString, const std::string& stackTrace, Engine::LogLevel type);

  // Before Start: a phone build (or a test) plugs its own SDK in.
  void SetProvider(std::unique_ptr<CrashReportProvider> provider);
  CrashReportProvider* provider() const { return appCrashReport.get(); }

  // The key under which the last report already told about is stored.
  static constexpr const char* kSeenReportKey = "crash_report_seen";

 private:
  void TellAboutLastReport();
  std::shared_ptr<CrashReportProvider> appCrashReport;
  int logSink_ = 0;
};

}  // namespace Orvik::Controller
