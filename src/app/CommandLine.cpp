/*
 * Turns the argument list into options, passing numbers through one strict parser, and reports
 * trouble as text in the result rather than by throwing. Arguments are read left to right, and
 * reading ends at the first error or help request. Checks that involve several options run after
 * the loop, so the options may come in any order.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace Orvik::App {

namespace {

// Digits only (no sign, no spaces), all of `text`, within the type.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
  // from_chars accepts a leading minus for a signed type, so the first character is tested here:
  // "-5" is refused before it is parsed.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // A number too large for T sets ec, and trailing text as in "12x" leaves ptr short of the end.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

bool ParseScreenSize(std::string_view text, int& width, int& height) {
  // Splits at the first x, so "1280x720x2" leaves "720x2" as the height, which ParseWhole refuses.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = ParseWhole<int>(text.substr(0, x));
  const auto h = ParseWhole<int>(text.substr(x + 1));
  if (!w || !h) return false;
  if (*w < kMinScreenSide || *h < kMinScreenSide || *w > kMaxScreenSide || *h > kMaxScreenSide) return false;
  // Written once both sides have passed, so a refused size leaves the caller's values as they
  // were.
  width = *w;
  height = *h;
  return true;
}

std::optional<uint32_t> ParseSeed(std::string_view text) { return ParseWhole<uint32_t>(text); }

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine c;
  c.options.headless = false;
  for (int i = 1; i < argc && c.error.empty() && !c.help; ++i) {
    const std::string_view a = argv[i];
    // Takes the next argument whatever it looks like and moves i onto it, so the loop's ++i goes
    // past it: "--out --headless" names a folder called --headless.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (a == "--headless") {
      c.options.headless = true;
    } else if (a == "--shots-only") {
      c.options.drawEveryFrame = false;
    } else if (a == "--scenario") {
      auto v = value();
      if (!v) c.error = "--scenario expects a scenario file";
      else c.options.scenarioFile = std::string(*v), c.haveScenario = true;
    } else if (a == "--out") {
      auto v = value();
      if (!v) c.error = "--out expects a folder";
      else c.options.outDir = std::string(*v);
    } else if (a == "--size") {
      auto v = value();
      int w = 0, h = 0;
      if (!v || !ParseScreenSize(*v, w, h)) {
        c.error = "--size expects WxH, each side a whole number from " + std::to_string(kMinScreenSide) + " to " +
                  std::to_string(kMaxScreenSide) + ", for example 1280x720";
      } else {
        c.options.width = w;
        c.options.height = h;
      }
    } else if (a == "--seed") {
      auto v = value();
      const auto seed = v ? ParseSeed(*v) : std::nullopt;
      if (!seed) c.error = "--seed expects a whole number from 0 to 4294967295";
      else c.options.seed = *seed;
    } else if (a == "--duration") {
      auto v = value();
      const auto seconds = v ? ParseWhole<int>(*v) : std::nullopt;
      if (!seconds || *seconds < 1 || *seconds > 3600) c.error = "--duration expects whole game seconds from 1 to 3600";
      else c.options.duration = *seconds;
    } else if (a == "--record") {
      auto v = value();
      if (!v || v->empty()) c.error = "--record expects the file to write the recording to";
      else c.options.recordFile = std::string(*v);
    } else if (a == "--video") {
      auto v = value();
      if (!v || v->empty()) c.error = "--video expects the clip's file, for example clip.mp4";
      else c.options.videoFile = std::string(*v);
    } else if (a == "--fps") {
      auto v = value();
      const auto fps = v ? ParseWhole<int>(*v) : std::nullopt;
      if (!fps || *fps < 1 || *fps > 240) c.error = "--fps expects whole frames a second from 1 to 240";
      else c.options.videoFps = *fps;
    } else if (a == "--help" || a == "-h") {
      c.help = true;
    } else {
      c.error = "unknown option " + std::string(a);
    }
  }
  if (c.error.empty() && !c.help && c.options.headless && !c.haveScenario) c.error = "--headless needs --scenario FILE";
  if (c.error.empty() && !c.help && !c.options.videoFile.empty() && !(c.options.headless && c.haveScenario))
    c.error = "--video needs --headless --scenario FILE";
  return c;
}

}  // namespace Orvik::App
