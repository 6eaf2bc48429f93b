#pragma once
// The orvik command line, read strictly: a number is all digits and fits its field, or the
// option is refused (a wrapped or half-read number would run something the user never asked).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/ScenarioRunner.h"

namespace Orvik::App {

struct CommandLine {
  ScenarioRunner::Options options;
  bool haveScenario = false;
  bool help = false;
  std::string error;  // set when the command line is refused (exit status 2)
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// "WxH", each side a whole number from kMinScreenSide to kMaxScreenSide.
inline constexpr int kMinScreenSide = 16;
inline constexpr int kMaxScreenSide = 8192;
bool ParseScreenSize(std::string_view text, int& width, int& height);
// A whole number from 0 to 4294967295, digits only.
std::optional<uint32_t> ParseSeed(std::string_view text);

}  // namespace Orvik::App
