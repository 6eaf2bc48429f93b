// {"at": 1.0, "select": "crate"}: selects a catalogue entry by id, as tapping its list slot would.
#include "app/ScenarioRunner.h"
#include "app/ScenarioSteps.h"
#include "control/GameController.h"
#include "catalogue/DataSandBox.h"
#include "catalogue/UserModels.h"
#include "engine/core/Log.h"
#include "ui/ItemSlotUI.h"

namespace Orvik::App {

using nlohmann::json;

ORVIK_SCENARIO_STEP(Select) {
  StepKind k;
  k.key = "select";
  k.validate = [](const json& step) -> std::optional<std::string> {
    for (auto& [key, value] : step.items())
      if (key != "at" && key != "select") return "unknown key \"" + key + "\"";
    if (!step["select"].is_string()) return "expects a catalogue entry id";
    std::string error;
    auto data = Orvik::Data::SO::DataSandBox::Load(Orvik::Data::SO::DataSandBox::DefaultPath, error);
    if (!data) return "catalogue: " + error;
    Orvik::Data::UserModels::Refresh(*data);  // the player's own models are entries too
    if (!data->FindItem(step["select"].get<std::string>()))
      return "no catalogue entry \"" + step["select"].get<std::string>() + "\"";
    return std::nullopt;
  };
  k.run = [](StepContext& c) {
    auto* gc = Orvik::Controller::GameController::Get();
    if (!gc) {
      Engine::Log::Warningf("Scenario step {}: select needs a sandbox scene", c.index);
      return;
    }
    std::string error;
    auto data = Orvik::Data::SO::DataSandBox::Load(Orvik::Data::SO::DataSandBox::DefaultPath, error);
    if (data) Orvik::Data::UserModels::Refresh(*data);
    auto entry = data ? data->FindItem(c.value.get<std::string>()) : nullptr;
    if (!entry) return;
    // A slot of its own stands in for the list's slot until the list panels exist.
    Engine::GameObject* holder = c.runner.FindObject("ScenarioSlot");
    if (!holder) holder = Engine::GameObject::Create("ScenarioSlot");
    auto* slot = holder->GetComponent<Orvik::UI::ItemSlotUI>();
    if (!slot) slot = holder->AddComponent<Orvik::UI::ItemSlotUI>();
    slot->SetData(entry);
    gc->SetItemSelected(slot);
  };
  return k;
}

}  // namespace Orvik::App
