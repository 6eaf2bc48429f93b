/*
 * Feeds scenario texts to ScenarioRunner::Run and judges each run by its exit status, its captured
 * stderr and the files it leaves behind. The fixture builds a throwaway asset tree with one
 * template and one scene, and its Run helper turns a text into a scenario file plus options. A run
 * that goes through returns 0, and the tests then read summary.json, log.txt or a dump back from
 * the output folder. A refused scenario returns 2 and says why on stderr. The template cache and
 * the World outlive a single test, so the fixture clears the first and the runner is expected to
 * empty the second.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "engine/core/TempAssets.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

using Orvik::App::ScenarioRunner;
using nlohmann::json;

namespace {

class ScenarioRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A box template cached by an earlier test could otherwise stand in for the one written below.
    // TearDown clears again so that nothing from this temporary tree reaches later tests.
    Engine::Templates::ClearCache();
    assets.Write("templates/box.json", R"({"name": "Box", "tag": "item"})");
    assets.Write("scenes/Test.json", R"({"name": "Test", "objects": [{"name": "Floor"}]})");
    // This names the folder without creating it, so a run that writes its files must make it.
    out = assets.root() / "out";
  }
  void TearDown() override { Engine::Templates::ClearCache(); }

  // Writes the text to the same scenario.json on each call, so one test can run many scenarios in
  // turn. It returns the runner's status and hands over stderr when the caller passes a string for
  // it.
  int Run(const std::string& scenarioText, std::string* err = nullptr) {
    const auto file = assets.root() / "scenario.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the runner opens it.
    std::ofstream(file) << scenarioText;
    ScenarioRunner::Options o;
    o.scenarioFile = file;
    o.outDir = out;
    ::testing::internal::CaptureStderr();
    const int rc = ScenarioRunner::Run(o);
    // The capture has to be ended even when the caller wants no text: gtest allows one stderr
    // capture at a time, and the next call starts another.
    const std::string e = ::testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return rc;
  }
  TestSupport::TempAssets assets;
  std::filesystem::path out;
};

TEST_F(ScenarioRunnerTest, ARunWritesSummaryLogAndDumps) {
  // Both boxes come from one template and differ in x, 0 for b1 and 1 for b2, which is how the
  // dump check further down tells them apart.
  const int rc = Run(R"({"scene": "Test", "duration": 1.0, "seed": 3, "steps": [
      {"at": 0.0, "spawn": "box", "position": [0, 2, 0], "name": "b1"},
      {"at": 0.0, "spawn": "box", "position": [1, 2, 0], "name": "b2"},
      {"at": 0.5, "destroy": "b1"},
      {"at": 0.6, "timescale": 3},
      {"at": 1.0, "dump": "state.json"}]})");
  ASSERT_EQ(rc, 0);
  json summary = json::parse(std::ifstream(out / "summary.json"));
  // A run ends on a whole frame, so game time may pass the duration a little; it must not fall
  // short of it.
  EXPECT_GE(summary["gameTime"].get<double>(), 1.0);
  // Even with the time scale at 3 from the start, 1 s of game time in 1/60-s frames takes 20
  // frames, so a floor of 10 leaves ample room.
  EXPECT_GT(summary["frames"].get<int>(), 10);
  for (const char* phase : {"update", "physics", "render"})
    for (const char* stat : {"mean", "p50", "p95", "max"}) EXPECT_TRUE(summary["frameMs"][phase].contains(stat));
  EXPECT_EQ(summary["log"]["error"], 0);
  EXPECT_TRUE(std::filesystem::exists(out / "log.txt"));
  json dump = json::parse(std::ifstream(out / "state.json"));
  int boxes = 0;
  for (auto& o : dump["objects"]) {
    // The dump lists objects under the template's name, "Box", not under the step names b1 and b2.
    // The scene's Floor is passed over here.
    if (o["name"] != "Box") continue;
    ++boxes;
    // The template has no physics body, so nothing moves the box and x can be compared exactly.
    EXPECT_EQ(o["position"][0], 1.0) << "b1 was destroyed, b2 stays";
  }
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(Engine::World::Get().objectCount(), 0u) << "the run cleans up after itself";
}

// A scenario text paired with a fragment that stderr must contain; the rest of the wording is free
// to change.
struct BadScenario {
  const char* text;
  const char* message;
};

TEST_F(ScenarioRunnerTest, BadScenariosExitWithStatusTwoAndNameTheStep) {
  const std::vector<BadScenario> cases = {
      {R"({"steps": [ )", "is not valid JSON"},
      {R"([1, 2])", "a scenario must be a JSON object"},
      {R"({"scene": "Nowhere"})", "scene \"Nowhere\" does not exist"},
      {R"({"size": [10]})", "\"size\" must be [width, height]"},
      {R"({"duration": -1})", "\"duration\" must be"},
      {R"({"colour": 1})", "unknown key \"colour\""},
      {R"({"steps": [{"at": 0, "fly": 1}]})", "step 0: no known step kind (keys: fly)"},
      {R"({"steps": [{"spawn": "box"}]})", "step 0: \"at\" must be"},
      {R"({"steps": [{"at": 0, "spawn": "box"}, {"at": 1, "spawn": "ghost"}]})", "step 1 (\"spawn\"): template: templates/ghost.json"},
      {R"({"steps": [{"at": 0, "spawn": "box", "position": [1, 2]}]})", "step 0 (\"spawn\"): \"position\" must be [x, y, z]"},
      {R"({"steps": [{"at": 0, "spawn": "box", "destroy": "x"}]})", "step 0: more than one step kind"},
      {R"({"steps": [{"at": 0, "dump": "../escape.json"}]})", "step 0 (\"dump\"): file name \"../escape.json\" must not contain folders"},
      {R"({"steps": [{"at": 0, "timescale": "fast"}]})", "step 0 (\"timescale\"): expects a time scale"},
      {R"({"steps": [{"at": 0, "destroy": 5}]})", "step 0 (\"destroy\"): expects an object name"},
      // Whole numbers are never wrapped into range.
      {R"({"size": [4294967312, 16]})", "\"size\" must be [width, height] in pixels (16 to 8192)"},
      {R"({"size": [16, 18446744073709551615]})", "\"size\" must be [width, height]"},
      {R"({"seed": -1})", "\"seed\" must be a whole number from 0 to 4294967295"},
      {R"({"seed": 4294967296})", "\"seed\" must be a whole number from 0 to 4294967295"},
      {R"({"steps": [{"at": 0, "tap": {"screen": [1, 2], "finger": 4294967296}}]})", "step 0 (\"tap\"): tap finger must be"},
      // Numbers that are finite doubles but infinite floats, wherever they are.
      {R"({"steps": [{"at": 0, "spawn": "box", "position": [0, 1e39, 0]}]})",
       "step 0 (\"spawn\"): \"position\" value 1e+39 does not fit a float"},
      {R"({"steps": [{"at": 0, "spawn": "box", "rotation": [0, -1e300, 0]}]})", "\"rotation\" value -1e+300 does not fit"},
      {R"({"steps": [{"at": 0, "camera": {"position": [1e39, 0, 0], "lookAt": [0, 0, 0]}}]})",
       "step 0 (\"camera\"): \"position\" value 1e+39 does not fit a float"},
      {R"({"steps": [{"at": 0, "impulse": {"object": "b", "value": [0, 4e38, 0]}}]})", "\"value\" value 4e+38 does not fit"},
      {R"({"steps": [{"at": 0, "drag": {"from": [0, 0], "to": [1, 1], "seconds": 1e39}}]})", "\"seconds\" value 1e+39"},
      {R"({"steps": [{"at": 1e39, "destroy": "b"}]})", "step 0: \"at\" must be a number of game seconds from 0 to 3600"},
      // A step never writes over the run's own record.
      {R"({"steps": [{"at": 0, "dump": "log.txt"}]})", "step 0 (\"dump\"): file name \"log.txt\" is the run's own file"},
      {R"({"steps": [{"at": 0, "dump": "summary.json"}]})", "file name \"summary.json\" is the run's own file"},
      {R"({"steps": [{"at": 0, "dump": "data"}]})", "file name \"data\" is the run's own folder"},
      {R"({"steps": [{"at": 0, "screenshot": "summary.json"}]})", "step 0 (\"screenshot\"): file name \"summary.json\" is"},
      {R"({"steps": [{"at": 0, "dump": "..\\up.json"}]})", "must not contain folders"},
      {R"({"steps": [{"at": 0, "dump": "a\u0000b"}]})", "must not contain control characters"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err;
    // EXPECT, not ASSERT, so one failing case doesn't hide the ones after it; the trace above
    // tells which text failed.
    EXPECT_EQ(Run(c.text, &err), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// Only a regular file is read: a folder used to abort the run mid-read, a pipe to block it.
TEST_F(ScenarioRunnerTest, AScenarioThatIsNoFileIsRefused) {
  // The options are filled by hand because the fixture's Run helper writes a regular file, which
  // is just what these cases must not have.
  ScenarioRunner::Options o;
  o.outDir = out;
  const auto pipe = assets.root() / "pipe.json";
  // Nobody writes to this pipe, so opening it for reading in the usual way would wait forever; the
  // file type has to be checked first. Mode 0600 lets the owner read it, so the refusal can't come
  // from permissions.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path file;
    const char* message;
  };
  for (const Case& c : {Case{assets.root(), "it is a folder, not a scenario file"}, Case{pipe, "not a regular file"},
                        Case{assets.root() / "none.json", "no such file"}}) {
    SCOPED_TRACE(c.file.string());
    o.scenarioFile = c.file;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ScenarioRunner::Run(o), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// The scene starts before the first steps: a time scale set at 0 is not undone by the game
// controller's own start, which sets the game's pace.
TEST_F(ScenarioRunnerTest, StepsAtZeroComeAfterTheSceneStarts) {
  // The fixture's own scene has no controller, so nothing there would compete with the step for
  // the time scale. This one adds the component whose start sets the pace.
  assets.Write("scenes/Sandbox.json", R"({"name": "Sandbox", "objects": [
      {"name": "GameController", "components": [{"type": "GameController"}]}]})");
  ASSERT_EQ(Run(R"({"scene": "Sandbox", "duration": 1.0, "steps": [{"at": 0, "timescale": 3}]})"), 0);
  const json summary = json::parse(std::ifstream(out / "summary.json"));
  // 1 s of game time in 1/60-s frames: 20 at a time scale of 3, 40 at the game's 1.5.
  EXPECT_NEAR(summary["frames"].get<int>(), 20, 1);
}

TEST_F(ScenarioRunnerTest, PausedGameTimeStillEnds) {
  std::string err;
  // From 0.1 s on game time stands still and can't reach 2.0, so the runner needs another way to
  // end. Such a stop still counts as success: the status is 0 and the log carries the notice.
  EXPECT_EQ(Run(R"({"duration": 2.0, "steps": [{"at": 0.1, "timescale": 0}]})", &err), 0);
  std::ifstream log(out / "log.txt");
  // The empty braces make a default iterator, which stands for the end of the stream, so the whole
  // log is read.
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("Scenario stopped: game time did not reach the duration"), std::string::npos);
}

}  // namespace
