// Scripted touches, in screen pixels with the origin at the bottom-left corner and y up (the
// renderer's screen space: [0, 0] is the bottom-left pixel, [width, height] the top-right).
//   {"at": 2.5, "touch": {"finger": 1, "phase": "began", "screen": [800, 400]}}
//   {"at": 2.0, "tap": [960, 540]}                      down this frame, up the next
//   {"at": 1.0, "drag": {"from": [960, 500], "to": [1200, 300], "seconds": 0.5, "finger": 0}}
// A drag goes down at "from", moves in a straight line to "to" over "seconds" of game time
// and lifts the frame after it arrives.
#include <algorithm>
#include <cctype>

#include "app/ScenarioSteps.h"
#include "engine/input/TouchInput.h"

namespace Orvik::App {

namespace {

using nlohmann::json;

bool IsPoint(const json& v) {
  return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}
Engine::Vector2 Point(const json& v) { return {v[0].get<float>(), v[1].get<float>()}; }

std::optional<Engine::TouchPhase> ParsePhase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (s == "began") return Engine::TouchPhase::Began;
  if (s == "moved") return Engine::TouchPhase::Moved;
  if (s == "stationary") return Engine::TouchPhase::Stationary;
  if (s == "ended") return Engine::TouchPhase::Ended;
  if (s == "canceled" || s == "cancelled") return Engine::TouchPhase::Canceled;
  return std::nullopt;
}

std::optional<std::string> FingerProblem(const json& v, const char* step) {
  if (!v.contains("finger")) return std::nullopt;
  // Read wide: a huge integer would wrap to a small finger number as an int.
  const json& f = v["finger"];
  if (!f.is_number_integer() || (f.is_number_unsigned() ? f.get<uint64_t>() > 9 : (f.get<int64_t>() < 0 || f.get<int64_t>() > 9)))
    return std::string(step) + " finger must be an integer from 0 to 9";
  return std::nullopt;
}

std::optional<std::string> ValidateTouch(const json& step) {
  const json& v = step["touch"];
  if (!v.is_object()) return "touch must be {\"finger\": n, \"phase\": \"began\", \"screen\": [x, y]}";
  if (auto p = FingerProblem(v, "touch")) return p;
  if (!v.contains("phase") || !v["phase"].is_string() || !ParsePhase(v["phase"].get<std::string>()))
    return "touch phase must be one of began, moved, stationary, ended, canceled";
  if (!v.contains("screen") || !IsPoint(v["screen"])) return "touch screen must be [x, y] in pixels";
  return std::nullopt;
}

void RunTouch(StepContext& ctx) {
  Engine::TouchInput::Get().ScriptTouch(ctx.value.value("finger", 0), *ParsePhase(ctx.value["phase"].get<std::string>()),
                                        Point(ctx.value["screen"]));
}

std::optional<std::string> ValidateTap(const json& step) {
  const json& v = step["tap"];
  if (IsPoint(v)) return std::nullopt;
  if (v.is_object() && v.contains("screen") && IsPoint(v["screen"])) return FingerProblem(v, "tap");
  return "tap must be [x, y] in pixels (or {\"screen\": [x, y], \"finger\": n})";
}

void RunTap(StepContext& ctx) {
  const json& v = ctx.value;
  if (IsPoint(v)) Engine::TouchInput::Get().ScriptTap(Point(v));
  else Engine::TouchInput::Get().ScriptTap(Point(v["screen"]), v.value("finger", 0));
}

std::optional<std::string> ValidateDrag(const json& step) {
  const json& v = step["drag"];
  if (!v.is_object()) return "drag must be {\"from\": [x, y], \"to\": [x, y], \"seconds\": s, \"finger\": n}";
  if (!v.contains("from") || !IsPoint(v["from"])) return "drag from must be [x, y] in pixels";
  if (!v.contains("to") || !IsPoint(v["to"])) return "drag to must be [x, y] in pixels";
  if (!v.contains("seconds") || !v["seconds"].is_number() || v["seconds"].get<double>() < 0)
    return "drag seconds must be a number of seconds, 0 or more";
  return FingerProblem(v, "drag");
}

void RunDrag(StepContext& ctx) {
  const json& v = ctx.value;
  Engine::TouchInput::Get().ScriptDrag(Point(v["from"]), Point(v["to"]), v["seconds"].get<float>(), v.value("finger", 0));
}

}  // namespace

ORVIK_SCENARIO_STEP(Touch) { return StepKind{"touch", ValidateTouch, RunTouch}; }
ORVIK_SCENARIO_STEP(Tap) { return StepKind{"tap", ValidateTap, RunTap}; }
ORVIK_SCENARIO_STEP(Drag) { return StepKind{"drag", ValidateDrag, RunDrag}; }

}  // namespace Orvik::App
