/*
 * Checks how command line arguments become options or an error text. Each case goes through Parse,
 * which builds an argument array and calls ParseCommandLine, and then looks at the error, which is
 * empty on success, and at the options. The cases cover whole-number parsing, required
 * combinations of options, and the recording and clip settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

Orvik::App::CommandLine Parse(std::vector<const char*> args) {
  // ParseCommandLine gets the program name in slot 0, as main would. The vector is a by-value
  // copy, so the caller's list keeps its own numbering.
  args.insert(args.begin(), "orvik");
  return Orvik::App::ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, NumbersAreReadWhole) {
  struct Good {
    std::vector<const char*> args;
    int width, height;
    uint32_t seed;
  };
  // The rows include the largest 32-bit seed, and leading zeros that must be read as decimal: 0100
  // is 100, where octal would give 64.
  for (const Good& c : std::vector<Good>{
           {{"--size", "1280x720", "--seed", "7"}, 1280, 720, 7},
           {{"--size", "16x8192", "--seed", "4294967295"}, 16, 8192, 4294967295u},
           {{"--size", "0100x0100", "--seed", "0"}, 100, 100, 0},
       }) {
    const auto cl = Parse(c.args);
    // Without the program name, args[1] is the size and args[3] the seed.
    SCOPED_TRACE(std::string(c.args[1]) + " " + c.args[3]);
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.options.width, c.width);
    EXPECT_EQ(cl.options.height, c.height);
    EXPECT_EQ(cl.options.seed, c.seed);
  }
  // Wrapped, trailing, signed, spaced or out of range: refused, never read in part.
  for (const char* size : {"4294967312x16", "16x4294967312", "100x100junk", "100x100 ", " 100x100", "+100x100",
                           "100x-100", "100x", "x100", "100", "15x100", "100x8193", "100X100", "1e3x100", ""}) {
    SCOPED_TRACE(size);
    const auto cl = Parse({"--size", size});
    EXPECT_NE(cl.error.find("--size expects WxH"), std::string::npos) << cl.error;
    EXPECT_FALSE(cl.options.width.has_value());
  }
  // Cut to 32 bits, 4294967296 would become 0 and 18446744073709551615 would become 4294967295,
  // both valid seeds, so the range has to be checked before narrowing.
  for (const char* seed : {"-1", "4294967296", "18446744073709551615", "7x", "+7", " 7", "1e3", "0x10", ""}) {
    SCOPED_TRACE(seed);
    const auto cl = Parse({"--seed", seed});
    EXPECT_NE(cl.error.find("--seed expects a whole number"), std::string::npos) << cl.error;
    // A refused value leaves the option unset, so no partly read number can reach the caller.
    EXPECT_FALSE(cl.options.seed.has_value());
  }
}

TEST(CommandLine, OptionsAndTheirProblems) {
  auto ok = Parse({"--headless", "--scenario", "a.json", "--out", "o"});
  EXPECT_EQ(ok.error, "");
  EXPECT_TRUE(ok.options.headless);
  EXPECT_TRUE(ok.haveScenario);
  EXPECT_EQ(ok.options.scenarioFile, "a.json");
  EXPECT_EQ(ok.options.outDir, "o");
  EXPECT_TRUE(ok.options.drawEveryFrame);
  // Frames are all drawn by default, as the case above shows; --shots-only turns that off.
  EXPECT_FALSE(Parse({"--headless", "--shots-only", "--scenario", "a.json"}).options.drawEveryFrame);
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_EQ(Parse({"--headless"}).error, "--headless needs --scenario FILE");
  EXPECT_EQ(Parse({"--scenario"}).error, "--scenario expects a scenario file");
  // rfind with position 0 can match only at the start, so a result of 0 means the error begins
  // with this text.
  EXPECT_EQ(Parse({"--size"}).error.rfind("--size expects WxH", 0), 0u);
  EXPECT_EQ(Parse({"--fast"}).error, "unknown option --fast");
}

TEST(CommandLine, RecordingAndClipOptions) {
  const auto clip = Parse({"--headless", "--scenario", "s.json", "--video", "c.mp4", "--fps", "24", "--record", "r.json"});
  EXPECT_EQ(clip.error, "");
  EXPECT_EQ(clip.options.videoFile, "c.mp4");
  EXPECT_EQ(clip.options.videoFps, 24);
  EXPECT_EQ(clip.options.recordFile, "r.json");
  EXPECT_EQ(Parse({"--record", "r.json"}).error, "");  // the window records a played session
  // A clip is rendered offscreen from a scenario; frame rates are whole and bounded.
  EXPECT_EQ(Parse({"--video", "c.mp4"}).error, "--video needs --headless --scenario FILE");
  // A scenario alone is not enough: without --headless the message is the same as with neither.
  EXPECT_EQ(Parse({"--scenario", "s.json", "--video", "c.mp4"}).error, "--video needs --headless --scenario FILE");
  for (const char* fps : {"0", "241", "29.97", "-30", ""})
    EXPECT_EQ(Parse({"--headless", "--scenario", "s.json", "--video", "c.mp4", "--fps", fps}).error.rfind("--fps expects", 0), 0u)
        << fps;
  // As the last argument, --record has no value to take, and the error says what was expected.
  EXPECT_EQ(Parse({"--record"}).error, "--record expects the file to write the recording to");
}

}  // namespace
