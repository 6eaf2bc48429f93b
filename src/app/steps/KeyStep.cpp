// {"at": 3.0, "key": "back"}: presses the back key as Escape on a keyboard or Back on a phone
// would: it is down for the next frame.
#include "app/ScenarioSteps.h"
#include "engine/input/TouchInput.h"

namespace Orvik::App {

namespace {

std::optional<std::string> Validate(const nlohmann::json& step) {
  const auto& v = step["key"];
  if (!v.is_string() || (v.get<std::string>() != "back" && v.get<std::string>() != "escape"))
    return "key must be \"back\" (or \"escape\", the same key on a keyboard)";
  return std::nullopt;
}

void Run(StepContext&) { Engine::TouchInput::Get().ScriptBack(); }

}  // namespace

ORVIK_SCENARIO_STEP(Key) { return StepKind{"key", Validate, Run}; }

}  // namespace Orvik::App
