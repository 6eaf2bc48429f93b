// {"at": 2.4, "expect": {"ui": "ButtonClear"}}: a checkpoint of a recorded session (also
// "select": a catalogue entry id, "" for none; "create": the name of an item placed in the
// sandbox). The replay does not act on it: it compares it with what the replayed touches did,
// in order, and says so when they part (the replay goes on, as the touches do).
#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "ui/SessionRecorder.h"

namespace Orvik::App {

namespace {

std::optional<std::string> Validate(const nlohmann::json& step) {
  for (auto& [key, value] : step.items())
    if (key != "at" && key != "expect") return "unknown key \"" + key + "\"";
  const auto& v = step["expect"];
  if (!v.is_object() || v.size() != 1) return "expect must be {\"ui\": name}, {\"select\": id} or {\"create\": name}";
  const std::string key = v.begin().key();
  const auto& value = v.begin().value();
  if (key != "ui" && key != "select" && key != "create") return "expect: unknown checkpoint \"" + key + "\"";
  if (!value.is_string()) return "expect \"" + key + "\" must be a name";
  return std::nullopt;
}

void Run(StepContext& ctx) {
  const auto it = ctx.value.begin();
  if (auto diff = Orvik::UI::SessionRecorder::Get().Expect(it.key(), it.value().get<std::string>()))
    Engine::Log::Warningf("Replay step {}: the replay left the recorded session: {}", ctx.index, *diff);
}

}  // namespace

ORVIK_SCENARIO_STEP(Expect) { return StepKind{"expect", Validate, Run}; }

}  // namespace Orvik::App
