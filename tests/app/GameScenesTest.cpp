#include <gtest/gtest.h>
#include <stb_image.h>
#include "support/TempDir.h"

#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "control/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace {

// The shipped scenes load cleanly and have what the sandbox needs.
TEST(GameScenesTest, ShippedScenesLoadWithoutErrors) {
  for (const char* name : {"MenuScene", "SandboxScene"}) {
    SCOPED_TRACE(name);
    Engine::World::Get().Reset();
    Engine::LogCapture cap;
    ASSERT_NE(Engine::SceneManager::LoadScene(name), nullptr);
    for (int i = 0; i < 5; ++i) Engine::World::Get().Step(1 / 60.0f);
    EXPECT_EQ(cap.CountLevel(Engine::LogLevel::Error), 0);
  }
  auto* gc = Orvik::Controller::GameController::Get();
  ASSERT_NE(gc, nullptr);
  EXPECT_TRUE(gc->sceneContainer && gc->posZCreateItem && gc->minDepthItem && gc->maxDepthItem && gc->volumeProcess);
  EXPECT_EQ(gc->max_doll, 3);
  Engine::World::Get().Reset();
}

TEST(GameScenesTest, SelectingAnEntryAndTappingTheFloorPlacesItOnTheCreationPlane) {
  Orvik::App::ScenarioRunner::Options o;
  o.scenarioFile = std::string(ORVIK_TEST_DATA) + "/scenarios/select_and_tap.json";
  o.outDir = TestSupport::TempPath("orvik-select-and-tap");
  o.drawEveryFrame = false;  // only the shots are looked at
  ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  nlohmann::json dump = nlohmann::json::parse(std::ifstream(o.outDir / "state.json"));
  int placed = 0;
  for (auto& obj : dump["objects"]) {
    if (obj["path"] != "Scene/Container/Crate") continue;
    ++placed;
    EXPECT_NEAR(obj["position"][2].get<double>(), 2.0, 0.05) << "the creation plane's depth";
    EXPECT_NEAR(obj["position"][1].get<double>(), 0.3, 0.05) << "resting on the floor";
  }
  EXPECT_EQ(placed, 1);
  std::filesystem::remove_all(o.outDir);
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Pixels of two PNG shots that differ by more than a trace in some channel; -1 when either
// cannot be read or the sizes differ.
int DifferingPixels(const std::filesystem::path& a, const std::filesystem::path& b) {
  int w[2], h[2], n = 0;
  unsigned char* px[2] = {stbi_load(a.string().c_str(), &w[0], &h[0], &n, 3),
                          stbi_load(b.string().c_str(), &w[1], &h[1], &n, 3)};
  int differing = -1;
  if (px[0] && px[1] && w[0] == w[1] && h[0] == h[1]) {
    differing = 0;
    for (int i = 0; i < w[0] * h[0] * 3; i += 3)
      for (int c = 0; c < 3; ++c)
        if (std::abs(px[0][i + c] - px[1][i + c]) > 8) {
          ++differing;
          break;
        }
  }
  for (unsigned char* p : px)
    if (p) stbi_image_free(p);
  return differing;
}

// Shots of the scenario below are 320 x 180. The doll's picture in the item list may come out a
// pixel or two different from one run to the next, whatever is drawn; a model drawn wrong is
// thousands.
constexpr int kFewPixels = 320 * 180 / 1000;

// A doll and a falling crate in the sandbox, shot mid-fall and at the end.
std::filesystem::path WriteShotScenario() {
  const auto scenario = TestSupport::TempPath("shots.json");
  std::ofstream(scenario) << R"({"scene": "SandboxScene", "size": [320, 180], "seed": 5, "duration": 1.5,
    "steps": [
      {"at": 0.0, "spawn": "Doll_blue", "position": [0, 0, 0], "rotation": [0, 180, 0]},
      {"at": 0.0, "spawn": "crate", "position": [0.6, 2.5, 0]},
      {"at": 0.0, "camera": {"position": [-2.4, 1.4, -3.4], "lookAt": [0, 0.7, 0.4]}},
      {"at": 0.5, "screenshot": "falling.png"},
      {"at": 0.5, "dump": "falling.json"},
      {"at": 1.5, "screenshot": "end.png"},
      {"at": 1.5, "dump": "state.json"}]})";
  return scenario;
}

// Drawing only the frames screenshots take changes nothing a run writes: the same state to the
// byte and the same pictures, with all but those frames left undrawn. Each run is the game
// itself in a process of its own, from fresh stored settings.
TEST(GameScenesTest, ARunDrawingOnlyItsShotsWritesWhatADrawnRunWrites) {
  const auto scenario = WriteShotScenario();
  const std::filesystem::path game = std::filesystem::path(ORVIK_BINARY_DIR) / "src" / "app" / "orvik";
  std::filesystem::path out[2];
  for (int shotsOnly : {0, 1}) {
    out[shotsOnly] = TestSupport::TempPath(shotsOnly ? "shots-only" : "every-frame");
    const std::string cmd = "ORVIK_DATA_DIR='" + (out[shotsOnly] / "data").string() + "' '" + game.string() +
                            "' --headless" + (shotsOnly ? " --shots-only" : "") + " --scenario '" +
                            scenario.string() + "' --out '" + out[shotsOnly].string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  for (const char* file : {"falling.json", "state.json"}) {
    const std::string drawn = Bytes(out[0] / file);
    EXPECT_FALSE(drawn.empty()) << file;
    EXPECT_TRUE(drawn == Bytes(out[1] / file)) << file << " differs";
  }
  for (const char* shot : {"falling.png", "end.png"}) {
    const int differing = DifferingPixels(out[0] / shot, out[1] / shot);
    EXPECT_GE(differing, 0) << shot;
    EXPECT_LT(differing, kFewPixels) << shot;
  }
  const auto every = nlohmann::json::parse(std::ifstream(out[0] / "summary.json"));
  const auto shots = nlohmann::json::parse(std::ifstream(out[1] / "summary.json"));
  EXPECT_EQ(shots["frames"], every["frames"]);
  EXPECT_GT(every["framesDrawn"].get<int>(), every["frames"].get<int>());
  EXPECT_EQ(shots["framesDrawn"], 2);
  for (const auto& dir : out) std::filesystem::remove_all(dir);
  std::filesystem::remove(scenario);
}

// Each run makes its own GL context: what the renderer keeps between runs must not carry the
// last context's objects into the next (a stale default texture drew every model black).
TEST(GameScenesTest, ASecondRunInTheSameProcessDrawsWhatTheFirstDid) {
  const auto scenario = WriteShotScenario();
  std::filesystem::path out[2];
  for (int run : {0, 1}) {
    Orvik::App::ScenarioRunner::Options o;
    o.scenarioFile = scenario;
    o.outDir = out[run] = TestSupport::TempPath("run-" + std::to_string(run));
    o.drawEveryFrame = false;
    ASSERT_EQ(Orvik::App::ScenarioRunner::Run(o), 0);
  }
  const int differing = DifferingPixels(out[0] / "end.png", out[1] / "end.png");
  EXPECT_GE(differing, 0);
  EXPECT_LT(differing, kFewPixels);
  for (const auto& dir : out) std::filesystem::remove_all(dir);
  std::filesystem::remove(scenario);
}

}  // namespace
