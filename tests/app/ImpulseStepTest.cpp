#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioSteps.h"

namespace {

using Json = nlohmann::json;

std::optional<std::string> Check(const char* text) {
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("impulse");
  EXPECT_NE(kind, nullptr);
  if (!kind) return "missing";
  return kind->validate(Json::parse(text));
}

TEST(ImpulseStep, ValidatesObjectAndValue) {
  EXPECT_EQ(Check(R"({"at": 3, "impulse": {"object": "d1", "value": [0, 5, 0]}})"), std::nullopt);
  EXPECT_EQ(Check(R"({"at": 3, "impulse": {"value": [0, 5, 0]}})"),
            "impulse needs \"object\" (an object name or alias)");
  EXPECT_EQ(Check(R"({"at": 3, "impulse": {"object": 4, "value": [0, 5, 0]}})"),
            "impulse \"object\" must be an object name or alias");
  for (const char* bad : {R"({"impulse": {"object": "d1"}})", R"({"impulse": {"object": "d1", "value": [0, 5]}})",
                          R"({"impulse": {"object": "d1", "value": [0, "up", 0]}})"})
    EXPECT_EQ(Check(bad), "impulse \"value\" must be [x, y, z] in N*s") << bad;
  EXPECT_EQ(Check(R"({"impulse": [0, 5, 0]})"), "impulse must be an object {\"object\": name, \"value\": [x, y, z]}");
}

}  // namespace
