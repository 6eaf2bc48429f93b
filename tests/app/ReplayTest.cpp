// Recorded sessions: a session driven through the input service is recorded, replayed and ends
// where the live one did; damaged recordings are refused; a clip is exported and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "app/ScenarioRunner.h"
#include "common/BuildInfo.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using Orvik::App::ScenarioRunner;

// What a run returned and what it wrote to stderr. The tests expect 0 from a run that succeeded
// and 2 from a file that was refused; -1 stays only if no status was stored.
struct RunResult {
  int status = -1;
  std::string errors;
};

// Plays one scenario or recording in this process. The template cache is cleared before and the
// world after, so that a replay does not start from what the live run left behind. The tweak is
// applied after the defaults and can override them; an empty one is skipped. Stderr is captured
// only around the run itself.
RunResult RunScenario(const std::filesystem::path& file, const std::filesystem::path& out,
                      const std::function<void(ScenarioRunner::Options&)>& tweak = {}) {
  Engine::Templates::ClearCache();
  ScenarioRunner::Options o;
  o.scenarioFile = file;
  o.outDir = out;
  o.drawEveryFrame = false;
  if (tweak) tweak(o);
  ::testing::internal::CaptureStderr();
  RunResult r;
  r.status = ScenarioRunner::Run(o);
  r.errors = ::testing::internal::GetCapturedStderr();
  Engine::World::Get().Reset();
  return r;
}

// A file that is missing or empty throws a parse error, which fails the test calling this.
json ReadJson(const std::filesystem::path& file) { return json::parse(std::ifstream(file)); }

// The stream is a temporary, so the file is flushed and closed by the time this returns and a run
// can read it at once.
void WriteJson(const std::filesystem::path& file, const json& j) { std::ofstream(file) << j.dump(1); }

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A player's session in the sandbox, all of it through the input service: the list opened by
// a press on the overlay, a crate grabbed, swung and let go, a drag and a tap on the floor.
const char* kLiveSession = R"({
  "scene": "SandboxScene", "size": [1280, 720], "seed": 11, "duration": 2.6,
  "steps": [
    {"at": 0.0, "spawn": "crate", "position": [0, 0.3, 2], "name": "thrown"},
    {"at": 0.0, "spawn": "barrel", "position": [2.5, 0.4, 1.8]},
    {"at": 0.05, "ui": "overlay"},
    {"at": 0.5, "touch": {"finger": 0, "phase": "began", "screen": [640, 318]}},
    {"at": 0.6, "touch": {"finger": 0, "phase": "moved", "screen": [600, 360]}},
    {"at": 0.8, "touch": {"finger": 0, "phase": "moved", "screen": [520, 420]}},
    {"at": 1.0, "touch": {"finger": 0, "phase": "moved", "screen": [480, 470]}},
    {"at": 1.5, "touch": {"finger": 0, "phase": "moved", "screen": [560, 470]}},
    {"at": 1.6, "touch": {"finger": 0, "phase": "moved", "screen": [700, 455]}},
    {"at": 1.7, "touch": {"finger": 0, "phase": "moved", "screen": [860, 440]}},
    {"at": 1.8, "touch": {"finger": 0, "phase": "moved", "screen": [1020, 430]}},
    {"at": 1.82, "touch": {"finger": 0, "phase": "ended", "screen": [1020, 430]}},
    {"at": 1.9, "drag": {"from": [300, 600], "to": [500, 600], "seconds": 0.3, "finger": 1}},
    {"at": 2.4, "tap": [400, 160]},
    {"at": 2.6, "dump": "end.json"}
  ]})";

// Gives each test an empty directory for scenarios, recordings and run output, and deletes it
// afterwards.
class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TestSupport::TempPath("orvik-replay");
    // Cleared before use too, so a file left there earlier cannot pass for output of this test.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Runs the live session once, recording it; the recording is kept for the tests.
  json RecordLiveSession() {
    std::ofstream(root / "live.json") << kLiveSession;
    const RunResult live = RunScenario(root / "live.json", root / "live", [&](ScenarioRunner::Options& o) {
      o.recordFile = root / "recording.json";
    });
    // Not fatal, as a function with a return value cannot use ASSERT. If no recording was written,
    // the read below throws.
    EXPECT_EQ(live.status, 0) << live.errors;
    return ReadJson(root / "recording.json");
  }

  std::filesystem::path root;
};

// Returns a pointer into the dump, which must therefore outlive it, or nullptr if no object has
// the path. If several share one path, the first is returned.
const json* FindObject(const json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

TEST_F(ReplayTest, AReplayedRecordingEndsWhereTheLiveSessionDid) {
  const json recording = RecordLiveSession();
  // What the recording holds: raw touches in place of the scripted input, the presses they
  // made as checkpoints, and the script's own steps.
  bool began = false, overlay = false, dump = false, script = false;
  // The flags gather over all steps, as each kind only has to turn up once, while the ban on
  // scripted input holds for every step.
  for (const auto& st : recording["steps"]) {
    EXPECT_FALSE(st.contains("drag") || st.contains("tap") || st.contains("ui")) << st.dump();
    began = began || (st.contains("touch") && st["touch"]["phase"] == "began");
    // The session opened the overlay with a "ui" step; in the recording it must appear as an
    // "expect" of the same press, with nothing else in it.
    overlay = overlay || (st.contains("expect") && st["expect"] == json{{"ui", "overlay"}});
    dump = dump || st.contains("dump");
    script = script || st.contains("spawn");
  }
  EXPECT_TRUE(began && overlay && dump && script) << recording.dump(1);
  // Replaying depends on this: a recording that carries another build's id is refused, as the test
  // of damaged recordings shows.
  EXPECT_EQ(recording["recording"]["build"], Orvik::Utils::BuildId());

  // A recording is itself a scenario file, so it goes through the same call as the live session.
  const RunResult replay = RunScenario(root / "recording.json", root / "replay");
  ASSERT_EQ(replay.status, 0) << replay.errors;
  // Matching end states are not enough: the replay must also not have logged that it strayed from
  // the session on the way.
  EXPECT_EQ(ReadText(root / "replay" / "log.txt").find("left the recorded session"), std::string::npos)
      << ReadText(root / "replay" / "log.txt");

  const json live = ReadJson(root / "live" / "end.json"), replayed = ReadJson(root / "replay" / "end.json");
  EXPECT_NEAR(live["gameTime"].get<double>(), replayed["gameTime"].get<double>(), 1e-9);
  // Equal counts close the gap in the loop below, which looks up only the live objects and would
  // not notice extra ones in the replay.
  ASSERT_EQ(live["objects"].size(), replayed["objects"].size());
  for (const auto& o : live["objects"]) {
    const json* r = FindObject(replayed, o["path"]);
    ASSERT_TRUE(r) << o["path"] << " is missing from the replay";
    EXPECT_EQ(o["active"], (*r)["active"]) << o["path"];
    // Compared number by number with a small tolerance, where the game time above has to match
    // almost exactly.
    for (const char* key : {"position", "rotation"})
      for (size_t i = 0; i < o[key].size(); ++i)
        EXPECT_NEAR(o[key][i].get<double>(), (*r)[key][i].get<double>(), 1e-4) << o["path"] << " " << key;
  }
  // The session did something the touches alone explain: the crate was thrown off its spot.
  const json* crate = nullptr;
  // Takes the first crate in the dump. Objects are listed by template name, so "thrown" would not
  // be found.
  for (const auto& o : live["objects"])
    if (o["name"] == "Crate" && !crate) crate = &o;
  ASSERT_TRUE(crate);
  // Distance over the floor from the spawn point at x = 0, z = 2, leaving height out. Without this
  // check two runs in which nothing moved would agree and pass.
  EXPECT_GT(std::hypot((*crate)["position"][0].get<double>(), (*crate)["position"][2].get<double>() - 2.0), 0.5);
}

TEST_F(ReplayTest, DamagedRecordingsAreRefusedNamingWhatIsWrong) {
  const json recording = RecordLiveSession();
  // Relies on the recording holding a touch, which the scripted grab provides. The index is used
  // by several cases below, both to damage that step and to predict the message.
  size_t firstTouch = 0;
  while (!recording["steps"][firstTouch].contains("touch")) ++firstTouch;
  const std::string touchAt = "step " + std::to_string(firstTouch);
  // One way to damage a recording, and a piece of text that must appear in the refusal.
  struct Case {
    const char* what;
    std::function<void(json&)> damage;
    std::string message;
  };
  // Each case breaks one thing and leaves the rest valid, so that the check meant for it has to
  // catch it. The tap, for example, replaces the touch in the same step: the number of steps still
  // agrees and only the count of touches is off. The frame 1 << 20 is 1048576, far beyond what a
  // session of 2.6 s reaches, so the steps after it run backwards.
  const Case cases[] = {
      {"another build", [](json& r) { r["recording"]["build"] = "0123456789ab"; }, "recorded by build 0123456789ab"},
      {"a step lost", [](json& r) { r["steps"].erase(r["steps"].size() / 2); }, "steps, the file holds"},
      {"a touch turned into a tap",
       [&](json& r) {
         json& st = r["steps"][firstTouch];
         st["tap"] = st["touch"]["screen"];
         st.erase("touch");
       },
       "touches, the file holds"},
      {"frames out of order", [&](json& r) { r["steps"][firstTouch]["frame"] = 1 << 20; }, "\"frame\""},
      {"a broken touch", [&](json& r) { r["steps"][firstTouch]["touch"]["phase"] = "pressed"; }, touchAt + " (\"touch\")"},
      {"no frame count", [](json& r) { r["recording"].erase("frames"); }, "has no \"frames\""},
      {"another frame length", [](json& r) { r["recording"]["frameSeconds"] = 0.02; }, "\"frameSeconds\""},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, so damage does not add up from one to the next.
    json damaged = recording;
    c.damage(damaged);
    WriteJson(root / "damaged.json", damaged);
    const RunResult r = RunScenario(root / "damaged.json", root / "out");
    // The status alone would not tell the cases apart, so the message is checked as well.
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
  }
  // A file cut off mid-way (a crash while copying it) says where it ends.
  const std::string text = ReadText(root / "recording.json");
  // Half of the text leaves the outermost object unclosed, so the parser runs into the end of the
  // file.
  std::ofstream(root / "cut.json") << text.substr(0, text.size() / 2);
  const RunResult cut = RunScenario(root / "cut.json", root / "out");
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.errors.find("is not valid JSON (at byte"), std::string::npos) << cut.errors;
}

TEST_F(ReplayTest, AnExportedClipHoldsTheFramesAndTheSound) {
  std::ofstream(root / "short.json") << R"({"scene": "SandboxScene", "size": [160, 96], "seed": 3, "duration": 0.45,
      "steps": [{"at": 0.0, "spawn": "crate", "position": [0, 2, 2]}]})";
  const std::filesystem::path clip = root / "clip.mp4";
  const RunResult r = RunScenario(root / "short.json", root / "out", [&](ScenarioRunner::Options& o) {
    o.videoFile = clip;
    o.videoFps = 30;
  });
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("Exporting"), std::string::npos);
  const json summary = ReadJson(root / "out" / "summary.json");
  // The run's own count, held below against its length and then against the frames really decoded
  // from the file.
  const int64_t written = summary["video"]["frames"];
  // A frame for every thirtieth of the run's real seconds, the first at its start.
  EXPECT_NEAR(static_cast<double>(written), summary["simulatedRealTime"].get<double>() * 30 + 1, 1.01);

  // From here the clip is read back with FFmpeg, independently of the code that wrote it. For a
  // run of 0.45 s the check above expects about 0.45 * 30 + 1 = 14.5 frames, so 14 or 15 pass.
  AVFormatContext* format = nullptr;
  ASSERT_EQ(avformat_open_input(&format, clip.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
  // A negative index means there is no such stream. Video must be present to go on, as the index
  // is used on the stream list right after.
  const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  ASSERT_GE(video, 0);
  EXPECT_GE(audio, 0);
  const AVCodecParameters* par = format->streams[video]->codecpar;
  // The picture must keep the scenario's "size" of 160 x 96.
  EXPECT_EQ(par->width, 160);
  EXPECT_EQ(par->height, 96);
  EXPECT_TRUE(par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_MPEG4);

  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(dec, par);
  ASSERT_EQ(avcodec_open2(dec, codec, nullptr), 0);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int64_t decoded = 0;
  double brightest = 0;
  // One packet may yield no frame or several, so frames are taken until the decoder has none
  // ready. Each is counted and its mean brightness worked out.
  auto drain = [&] {
    while (avcodec_receive_frame(dec, frame) == 0) {
      ++decoded;
      double sum = 0;
      // Plane 0 holds the brightness in the YUV pictures these codecs decode to. Rows are linesize
      // bytes apart, which can be more than the width because of padding, so the index must not
      // use the width.
      for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) sum += frame->data[0][y * frame->linesize[0] + x];
      brightest = std::max(brightest, sum / (frame->width * frame->height));
    }
  };
  while (av_read_frame(format, pkt) >= 0) {
    // Packets of the sound stream arrive mixed in with the video. They are not decoded, but like
    // the others they must be released before the next read.
    if (pkt->stream_index == video && avcodec_send_packet(dec, pkt) == 0) drain();
    av_packet_unref(pkt);
  }
  // A null packet tells the decoder that the input has ended. It may still hold frames back for
  // reordering, and without this and the last drain the count could fall short of the frames
  // written.
  avcodec_send_packet(dec, nullptr);
  drain();
  EXPECT_EQ(decoded, written);
  // The room is drawn, not a black frame (the sandbox's walls and floor are light).
  EXPECT_GT(brightest, 40.0);
  // FFmpeg's objects are not freed on their own. The stream parameters read above belong to the
  // format context, which is closed last.
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&format);
}

}  // namespace
