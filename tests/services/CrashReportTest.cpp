// Crash reports for real: a child process crashes on purpose and its report is read back; the
// next start tells where it is; logged errors land in the error log.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/mman.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "services/GameCrashReport.h"
#include "services/LocalCrashReports.h"
#include "support/TempDir.h"

namespace ServicesTest {
namespace {

namespace fs = std::filesystem;
using namespace Engine;
using Orvik::Controller::GameCrashReport;
using Orvik::Controller::LocalCrashReports;

// A file that can't be opened reads as an empty string, so checks that some text is absent would
// pass on it; the tests pair them with a check that other text is present.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder the crashing child writes into: named by the parent, inherited by the child.
fs::path CrashFolder(const std::string& mode) {
  const std::string var = "ORVIK_CRASH_TEST_DIR_" + mode;
  // TempPath puts the process id in the path, so a re-executed child working it out afresh would
  // get a different folder from its parent. Setting the variable only when it is unset makes the
  // parent's choice win.
  if (!std::getenv(var.c_str())) setenv(var.c_str(), TestSupport::TempPath("crash-" + mode).c_str(), 1);
  const fs::path dir = std::getenv(var.c_str());
  fs::create_directories(dir);
  return dir;
}

// An exception nobody handles, as std::terminate meets it.
[[noreturn]] void Unhandled() {
  try {
    throw std::runtime_error("the gearbox jammed");
  } catch (...) {
    // Called inside the handler, while the exception is still current, so a terminate handler can
    // read its message; the test looks for that message in the report.
    std::terminate();
  }
}

// Runs only in the child and never returns, so the reporter on its stack is still alive when the
// fault comes. The log line has to precede the fault, because the parent looks for it in the
// report.
[[noreturn]] void Crash(const std::string& mode, const fs::path& folder) {
  LocalCrashReports reports(folder);
  reports.ReportUncaughtExceptionsAsFatal();
  Log::Info("about to crash by " + mode);
  if (mode == "segv") {
    // A real fault: a write into a page that may not be touched.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  } else if (mode == "abort") {
    std::abort();
  } else if (mode == "fpe") {
    std::raise(SIGFPE);
  } else if (mode == "terminate") {
    Unhandled();
  }
  // Reached only by an unknown mode or a fault that failed to kill the process; exit code 0 then
  // fails the parent's KilledBySignal check.
  std::_Exit(0);
}

// One way to die: the mode handed to Crash, the signal that must end the child, and the text
// expected after "fault: ". Abort and terminate both end in SIGABRT, so only the text tells them
// apart.
struct CrashCase {
  const char* mode;
  int signal;
  const char* fault;
};

class CrashReportTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReportTest, AFatalFaultLeavesAReportBesideTheSettings) {
  const CrashCase c = GetParam();
  const fs::path folder = CrashFolder(c.mode);
  // The sanitizers catch these signals themselves; the child leaves them to us.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  // AddressSanitizer reads its options at process start, so this reaches the re-executed child,
  // not the running parent. The search keeps later cases from appending the same options again.
  if (asan.find("handle_segv=0") == std::string::npos)
    setenv("ASAN_OPTIONS",
           (asan + ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0").c_str(), 1);
  // The threadsafe style starts the test binary again for the child, which runs this test from the
  // top as far as EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Crash(c.mode, folder), ::testing::KilledBySignal(c.signal), "");

  // A second reporter over the same folder, in the parent: all it can know of the crash is what
  // the child left on disk.
  const fs::path report = LocalCrashReports(folder).LastReport();
  ASSERT_FALSE(report.empty()) << "no report in " << folder;
  const std::string text = ReadAll(report);
  EXPECT_NE(text.find(std::string("fault: ") + c.fault), std::string::npos) << text;
  EXPECT_NE(text.find("build: " + LocalCrashReports::BuildId()), std::string::npos) << text;
  EXPECT_NE(text.find("time: 20"), std::string::npos) << text;
  // The backtrace has frames, and the log's last lines end with the child's own.
  const size_t bt = text.find("backtrace:\n");
  const size_t lines = text.find("last log lines:\n");
  ASSERT_NE(bt, std::string::npos);
  ASSERT_NE(lines, std::string::npos);
  // The heading takes 11 of these characters, so at least 30 are left for frames.
  EXPECT_GT(lines - bt, 40u) << text;
  EXPECT_NE(text.find("about to crash by " + std::string(c.mode), lines), std::string::npos) << text;
  if (std::string(c.mode) == "terminate") {
    EXPECT_NE(text.find("the gearbox jammed"), std::string::npos) << text;
  }
}

// The mode also becomes the test's name suffix, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, CrashReportTest,
                         ::testing::Values(CrashCase{"segv", SIGSEGV, "SIGSEGV (11)"},
                                           CrashCase{"abort", SIGABRT, "SIGABRT (6)"},
                                           CrashCase{"fpe", SIGFPE, "SIGFPE (8)"},
                                           CrashCase{"terminate", SIGABRT, "std::terminate"}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(CrashReportLog, TheLogKeepsOnlyItsLastLinesAndCutsLongOnes) {
  for (int i = 0; i < Log::kRecentLines + 50; ++i) Log::Debug("line " + std::to_string(i));
  Log::Debug(std::string(1000, 'x'));
  const std::vector<std::string> lines = Log::RecentLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(Log::kRecentLines));
  EXPECT_NE(lines.front().find("line 51"), std::string::npos) << lines.front();
  EXPECT_NE(lines[lines.size() - 2].find("line 249"), std::string::npos);
  EXPECT_EQ(lines.back().size(), static_cast<size_t>(Log::kRecentLineBytes - 1));
}

TEST(CrashReportStart, TheNextStartTellsWhereTheLastReportIsOnceAndErrorsAreKept) {
  const fs::path folder = TestSupport::TempPath("crash-next-start");
  fs::create_directories(folder);
  std::ofstream(folder / "crash-20261224-101500-42.txt") << "an older one\n";
  std::ofstream(folder / "crash-20261224-121500-43.txt") << "the last one\n";
  World::Get().Reset();
  Settings::DeleteAll();
  // Sets the provider before the first step, so the component has it when it starts. The returned
  // pointer is good only until the world is reset.
  auto start = [&] {
    GameObject* o = GameObject::Create("Services");
    auto* crash = o->AddComponent<GameCrashReport>();
    crash->SetProvider(std::make_unique<LocalCrashReports>(folder));
    World::Get().Step(0.02f);
    World::Get().Step(0.02f);
    return crash;
  };
  {
    LogCapture log;
    GameCrashReport* crash = start();
    EXPECT_TRUE(crash->crashReportInitialized);
    EXPECT_TRUE(log.Contains("inited"));
    EXPECT_TRUE(log.Contains("The game stopped unexpectedly last time; its crash report is " +
                             (folder / "crash-20261224-121500-43.txt").string()));
    // Every logged error becomes a caught report with where it was logged from.
    Log::Error("the pulley came loose");
    Log::Warning("a warning is not an error");
    // Read while the service is still running, so an error must be on disk by the time Log::Error
    // returns.
    const std::string errors = ReadAll(folder / "errors.log");
    EXPECT_NE(errors.find("the pulley came loose\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("build " + LocalCrashReports::BuildId()), std::string::npos);
    EXPECT_EQ(errors.find("a warning is not an error"), std::string::npos);
    EXPECT_GT(errors.size(), std::string("the pulley came loose").size() + 80) << "a stack goes with it";
    World::Get().Reset();
  }
  {
    LogCapture log;
    // Neither the settings nor the folder was cleared since the first start, so both old reports
    // are still there and only the memory of having told keeps this one quiet.
    start();
    EXPECT_FALSE(log.ContainsSubstring("crash report is")) << "told once";
    Log::Error("after a restart");
    World::Get().Reset();
    Log::Error("with the service gone");
    const std::string errors = ReadAll(folder / "errors.log");
    EXPECT_NE(errors.find("after a restart"), std::string::npos);
    EXPECT_EQ(errors.find("with the service gone"), std::string::npos) << "it unsubscribes when destroyed";
  }
}

}  // namespace
}  // namespace ServicesTest
