#pragma once
// Records a session as a scenario the runner replays: the scene, seed and screen size, every
// touch that began, moved or lifted (the interface's too) with the game time and frame of the
// frame it arrived in, and as checkpoints every button a finger clicked, every catalogue entry
// selected and every item placed or dragged into the sandbox.
//
// A session replays exactly because the game is a function of its scene, seed and touches when
// every frame steps the same real time and worker jobs finish on the frame that asks: so a
// session starts on a freshly loaded scene at game time 0, frames step kFrameSeconds, and the
// replay steps the same frames. Touches are the input; the checkpoints are what the touches
// did. A replay does not repeat the checkpoints, it watches for them, and the first one that
// does not recur says where the replay left the recorded session.
//
// Cost: a frame copies the few touches that changed and compares two pointers; the file is
// built only when the recording stops.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"

namespace Engine {
class GameObject;
class UiButton;
}  // namespace Engine

namespace Orvik::UI {

class SessionRecorder : public Engine::WorldSystem {
 public:
  static SessionRecorder& Get();

  // The real seconds every frame of a recorded session steps (the scenario runner's frame).
  static constexpr float kFrameSeconds = 1.0f / 60.0f;

  struct Session {
    std::string scene;
    uint32_t seed = 0;
    int width = 1920, height = 1080;
  };

  // Records from the next frame on. The world is at the session's start: `scene` loaded and
  // started, game time 0.
  void Begin(const Session& session);
  bool recording() const { return recording_; }
  // Frames recorded so far.
  int64_t frames() const { return frame_; }
  // A session recorded while a scenario runs keeps the scenario's own steps that are not
  // input (spawns, dumps, ...), at the frame they ran in; its touches come from the input.
  void AddScriptedStep(const nlohmann::json& step);
  // Stops and returns the session as a scenario (valid for the runner of this build).
  nlohmann::json Finish();
  // Stops without keeping anything (the world went away under the recording).
  void Abandon();

  // Replays: collects the same checkpoints the recording wrote, for Expect to compare.
  void BeginWatch();
  void EndWatch();
  // The next checkpoint the replay met, compared with the recording's ("ui", "select" or
  // "create" and its name); empty when they agree, else what differs.
  std::optional<std::string> Expect(const std::string& kind, const std::string& name);

  // The window's RECORD button asks; the app answers between frames, because a session starts
  // on a fresh scene (see above).
  enum class Request { None, Start, Stop };
  void RequestToggle() { request_ = recording_ ? Request::Stop : Request::Start; }
  Request TakeRequest() {
    const Request r = request_;
    request_ = Request::None;
    return r;
  }
  // Where the recording in the window stops to, set by the app (empty: a new file in Folder()).
  std::filesystem::path targetFile;

  // The user's recordings: a folder beside the stored settings.
  static std::filesystem::path Folder();
  // A new file name in Folder() for a recording stopped now.
  static std::filesystem::path NewFilePath();
  // Writes `scenario` to `file` through a temporary file beside it, flushed and renamed over,
  // so a crash leaves the old file or the new one, never half of one. False with `error` set.
  static bool WriteAtomically(const std::filesystem::path& file, const nlohmann::json& scenario, std::string& error);

  void EndOfFrame() override;
  void OnWorldReset() override;

 private:
  enum class Kind : uint8_t { Touch, Ui, Select, Create, Scripted };
  struct Entry {
    double at;
    int64_t frame;
    Kind kind;
    Engine::TouchPhase phase;
    int finger;
    Engine::Vector2 screen;
    std::string name;
  };

  void Install();
  // Frames and game time count from now; the scene's own selection and objects are taken in
  // as they stand, and presses are listened for.
  void StartCounting();
  void Subscribe();
  void Unsubscribe();
  // Adds this frame's checkpoints (clicks, selection, placed items) to `out`.
  void Checkpoints(std::vector<Entry>& out);

  bool installed_ = false;
  bool recording_ = false, watching_ = false;
  Request request_ = Request::None;
  Session session_;
  nlohmann::json settings_;  // the stored settings the session started with
  double frameStart_ = 0;
  int64_t frame_ = 0;
  std::vector<Entry> entries_;
  std::vector<Entry> scratch_;
  std::deque<Entry> watched_;
  std::vector<std::string> clicked_;
  Engine::EventToken clickToken_ = 0;
  const void* lastSelected_ = nullptr;
  const void* lastCreated_ = nullptr;
  size_t createdCount_ = 0;
};

}  // namespace Orvik::UI
