// Steps for long runs:
//   {"at": 28, "clear": true}          clears the sandbox as the menu's clear button does
//   {"at": 29, "record": "cleared"}    adds a record to summary.json's "records": the game time,
//       the object count, how many objects stand at non-finite positions, how far the farthest
//       and how low the lowest simulated body is, and the process's memory (RSS and its peak,
//       in MB), the game's time scale, the frame count, the physics steps so far and the sounds'
//       pitch factor
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "control/GameController.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"

namespace Orvik::App {

namespace {

using nlohmann::json;

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakResidentMB() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

bool Finite(const Engine::Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::optional<std::string> OnlyKey(const json& step, const char* key) {
  for (auto& [k, v] : step.items())
    if (k != "at" && k != key) return "unknown key \"" + k + "\"";
  return std::nullopt;
}

}  // namespace

ORVIK_SCENARIO_STEP(Clear) {
  StepKind k;
  k.key = "clear";
  k.validate = [](const json& step) -> std::optional<std::string> {
    if (auto e = OnlyKey(step, "clear")) return e;
    if (step["clear"] != true) return "expects true";
    return std::nullopt;
  };
  k.run = [](StepContext& ctx) {
    auto* gc = Orvik::Controller::GameController::Get();
    if (!gc) {
      Engine::Log::Warningf("Scenario step {}: clear: the scene has no game controller", ctx.index);
      return;
    }
    gc->ClearAll();
  };
  return k;
}

ORVIK_SCENARIO_STEP(Record) {
  StepKind k;
  k.key = "record";
  k.validate = [](const json& step) -> std::optional<std::string> {
    if (auto e = OnlyKey(step, "record")) return e;
    if (!step["record"].is_string() || step["record"].get<std::string>().empty()) return "expects a record name";
    return std::nullopt;
  };
  k.run = [](StepContext& ctx) {
    Engine::World& world = Engine::World::Get();
    int nonFinite = 0;
    double farthest = 0, lowest = std::numeric_limits<double>::infinity();
    world.ForEachObject([&](Engine::GameObject& o) {
      if (o.isPendingDestroy()) return;
      if (!Finite(o.transform().position())) ++nonFinite;
      auto* body = o.GetComponent<Engine::RigidBody>();
      if (!body || body->isKinematic() || !body->enabled() || !o.activeInHierarchy()) return;
      const Engine::Vector3 p = body->position();
      if (!Finite(p)) return;
      farthest = std::max(farthest, static_cast<double>(glm::length(p)));
      lowest = std::min(lowest, static_cast<double>(p.y));
    });
    ctx.runner.AddRecord(json{{"name", ctx.value.get<std::string>()},
                              {"at", Engine::Time::time()},
                              {"objects", world.objectCount()},
                              {"nonFinite", nonFinite},
                              {"farthest", farthest},
                              {"lowest", std::isfinite(lowest) ? lowest : 0.0},
                              {"rssMB", ResidentMB()},
                              {"peakRssMB", PeakResidentMB()},
                              {"timeScale", Engine::Time::timeScale},
                              {"frame", Engine::Time::frameCount()},
                              {"fixedSteps", std::llround(Engine::Time::fixedTime() / Engine::Time::fixedDeltaTime)},
                              {"pitchScale", Engine::AudioSystem::Get().pitchScale()}});
  };
  return k;
}

}  // namespace Orvik::App
