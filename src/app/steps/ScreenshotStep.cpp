// {"at": 4.0, "screenshot": "hit.png"}: writes the frame as PNG into the run's output folder.
#include <filesystem>

#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace Orvik::App {

namespace {

std::optional<std::string> Validate(const nlohmann::json& step) {
  const auto& v = step["screenshot"];
  if (!v.is_string() || v.get<std::string>().empty()) return "screenshot must be a file name like \"hit.png\"";
  const std::filesystem::path p = v.get<std::string>();
  if (p.is_absolute()) return "screenshot must be a file name inside the output folder";
  for (const auto& part : p)
    if (part == "..") return "screenshot must be a file name inside the output folder";
  std::string ext = p.extension().string();
  for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext != ".png") return "screenshot must end in .png";
  return std::nullopt;
}

void Run(StepContext& ctx) {
  Engine::Renderer* renderer = Engine::Renderer::Get();
  if (!renderer) {
    Engine::Log::Error("screenshot: no renderer is running");
    return;
  }
  renderer->RequestScreenshot(ctx.outDir / ctx.value.get<std::string>());
}

}  // namespace

ORVIK_SCENARIO_STEP(Screenshot) { return StepKind{"screenshot", Validate, Run}; }

}  // namespace Orvik::App
