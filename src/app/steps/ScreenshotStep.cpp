// {"at": 4.0, "screenshot": "hit.png"}: writes the frame as PNG into the run's output folder.
#include <filesystem>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace Orvik::App {

namespace {

std::optional<std::string> Validate(const nlohmann::json& step) {
  for (auto& [key, value] : step.items())
    if (key != "at" && key != "screenshot") return "unknown key \"" + key + "\"";
  const auto& v = step["screenshot"];
  if (auto e = ScenarioRunner::CheckOutputName(v)) return e;
  const std::filesystem::path p = v.get<std::string>();
  std::string ext = p.extension().string();
  for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext != ".png") return "file name \"" + p.string() + "\" must end in .png";
  return std::nullopt;
}

void Run(StepContext& ctx) {
  Engine::RenderSystem* renderer = Engine::RenderSystem::Get();
  if (!renderer) {
    Engine::Log::Error("screenshot: no renderer is running");
    return;
  }
  // Steps run between frames: draw what the player would see now, this step's changes included.
  renderer->CaptureScreenshot(ctx.outDir / ctx.value.get<std::string>());
}

}  // namespace

ORVIK_SCENARIO_STEP(Screenshot) { return StepKind{"screenshot", Validate, Run}; }

}  // namespace Orvik::App
