/*
 * Connects the engine's log to a crash-reporting provider on one persistent instance. Start asks
 * the provider whether it can run; its answer is brought to the main thread, where
 * InitializeCrashReport mentions an earlier crash, turns on fatal reports and adds a log sink.
 * From then on each logged error goes to the provider with the stack of the thread that logged it,
 * until OnDestroy removes the sink.
 */
#include "services/GameCrashReport.h"

#include <cstdlib>

#include <execinfo.h>

#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "services/MainThreadDispatcher.h"

namespace Orvik::Controller {

namespace {
Engine::Ref<GameCrashReport> api;

// Where the error was logged from, as readable frames (the logging calls on top included).
std::string StackHere() {
  // At most 32 frames, innermost first; the outer ones of a deeper stack are dropped.
  void* frames[32];
  const int n = ::backtrace(frames, 32);
  char** names = ::backtrace_symbols(frames, n);
  std::string out;
  for (int i = 0; i < n; ++i) {
    // backtrace_symbols gives null when it runs out of memory; the trace then has one "?" line per
    // frame.
    out += names ? names[i] : "?";
    out += '\n';
  }
  // The names and their array are one allocation, so a single free releases them, and freeing null
  // is harmless.
  std::free(names);
  return out;
}
}  // namespace

GameCrashReport* GameCrashReport::Get() { return api.Get(); }

void GameCrashReport::Awake() {
  if (GameCrashReport* other = api.Get(); other && other != this) {
    Engine::World::Destroy(gameObject());
    return;
  }
  api = this;
  Engine::World::DontDestroyOnLoad(gameObject());
  MainThreadDispatcher::Install();
}

void GameCrashReport::Start() {
  if (api.Get() != this) return;
  InitCrashReport();
}

void GameCrashReport::OnDestroy() {
  // A duplicate never added a sink, so its logSink_ is 0 and the live instance's sink stays.
  if (logSink_) Engine::Log::RemoveSink(logSink_);
  logSink_ = 0;
  if (api.Get() == this) api.Reset();
}

// The sink holds only a weak reference, so replacing the provider once the sink is installed would
// end the forwarding of errors.
void GameCrashReport::SetProvider(std::unique_ptr<CrashReportProvider> provider) { appCrashReport = std::move(provider); }

void GameCrashReport::InitCrashReport() {
  // The flag rises only at the end of InitializeCrashReport, so a second call before that asks the
  // provider again; the same check there stops a second sink. After an unfavourable answer the
  // flag stays false and the call can be repeated.
  if (crashReportInitialized) return;
  if (!appCrashReport) appCrashReport = CreateDefaultCrashReportProvider();
  Engine::Ref<GameCrashReport> self(this);
  appCrashReport->CheckAndFixDependencies([self](CrashDependencyStatus status) {
    MainThreadDispatcher::Enqueue([self, status] {
      GameCrashReport* me = self.Get();
      if (!me) return;
      if (status == CrashDependencyStatus::Available) {
        me->InitializeCrashReport();
      } else {
        Engine::Log::Errorf("Could not resolve all crash report dependencies: {}", CrashDependencyStatusName(status));
      }
    });
  });
}

void GameCrashReport::InitializeCrashReport() {
  if (crashReportInitialized || !appCrashReport) return;
  // Looked up before fatal reporting starts, so that the report found belongs to an earlier run.
  TellAboutLastReport();
  appCrashReport->ReportUncaughtExceptionsAsFatal();
  // The sink may be called from worker threads; it only reads the provider, which outlives it.
  std::weak_ptr<CrashReportProvider> weak = appCrashReport;
  logSink_ = Engine::Log::AddSink([weak](const Engine::LogEntry& e) {
    if (e.level != Engine::LogLevel::Error) return;
    if (auto p = weak.lock()) p->LogCaughtException(e.text + "\n" + StackHere());
  });
  crashReportInitialized = true;
  Engine::Log::Info("inited");
}

void GameCrashReport::LogCaughtException(const std::string& message) {
  // Works as soon as a provider is set, even before its check is done; without one the message is
  // dropped.
  if (appCrashReport) appCrashReport->LogCaughtException(message);
}

// For callers that bring their own stack text; the log sink goes to the provider directly and
// takes the stack itself.
void GameCrashReport::HandleLog(const std::string& logString, const std::string& stackTrace, Engine::LogLevel type) {
  if (type != Engine::LogLevel::Error) return;
  LogCaughtException(logString + "\n" + stackTrace);
}

// Needs a provider, which InitializeCrashReport has checked. Only the file name is compared: after
// a warning about a.txt, later starts stay silent until the newest report is, say, b.txt, even if
// the folder has moved.
void GameCrashReport::TellAboutLastReport() {
  const std::filesystem::path last = appCrashReport->LastReport();
  if (last.empty()) return;
  // Told once: later starts keep quiet until there is a newer one.
  if (Engine::Settings::GetString(kSeenReportKey) == last.filename().string()) return;
  Engine::Settings::SetString(kSeenReportKey, last.filename().string());
  Engine::Log::Warningf("The game stopped unexpectedly last time; its crash report is {}", last.string());
}

ORVIK_REGISTER_COMPONENT(GameCrashReport)

}  // namespace Orvik::Controller
