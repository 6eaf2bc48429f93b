/*
 * Holds the step kinds by key; registering a key again replaces its kind.
 */
#include "app/ScenarioSteps.h"

#include <map>

namespace Orvik::App {

namespace {
// Built on first call, so registrations during static initialization find it ready.
std::map<std::string, StepKind>& Kinds() {
  static std::map<std::string, StepKind> kinds;
  return kinds;
}
}  // namespace

bool RegisterScenarioStep(StepKind kind) {
  std::string key = kind.key;
  Kinds()[key] = std::move(kind);
  return true;
}

const StepKind* FindScenarioStep(const std::string& key) {
  auto it = Kinds().find(key);
  return it == Kinds().end() ? nullptr : &it->second;
}

}  // namespace Orvik::App
