// {"at": 3.0, "ui": "ButtonPlay"}: presses the named interface control (its object's name, or
// its path "Canvas/Menu/ButtonPlay") as a finger would: a tap at its centre, down this frame
// and up the next. A control that is not on screen logs an error and the run goes on.
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace Orvik::App {

namespace {

std::optional<std::string> Validate(const nlohmann::json& step) {
  const auto& v = step["ui"];
  if (!v.is_string() || v.get<std::string>().empty()) return "ui must name a control, like \"ButtonPlay\"";
  return std::nullopt;
}

void Run(StepContext& ctx) {
  if (!Engine::UiSystem::Get().installed()) {
    Engine::Log::Error("ui: the interface is not running");
    return;
  }
  Engine::UiSystem::Get().Press(ctx.value.get<std::string>());
}

}  // namespace

ORVIK_SCENARIO_STEP(Ui) { return StepKind{"ui", Validate, Run}; }

}  // namespace Orvik::App
