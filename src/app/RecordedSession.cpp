/*
 * Drives a recording made while the game runs in its window. BetweenFrames turns a pending request
 * into Start or Stop, Start resets the process-wide world, input, random numbers and time before
 * the recorder begins, and Pace holds frames to real time. Whether a recording runs is known by
 * the shared SessionRecorder, not by this class.
 */
#include "app/RecordedSession.h"

#include <random>
#include <thread>

#include "control/GameController.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/RenderSystem.h"
#include "ui/SessionRecorder.h"

namespace Orvik::App {

using Orvik::UI::SessionRecorder;

// startAtOnce_ tests file_, not the moved-from parameter, which relies on file_ being declared
// before it in the class.
RecordedSession::RecordedSession(const AppConfig& config, std::filesystem::path file)
    : config_(config), file_(std::move(file)), startAtOnce_(!file_.empty()) {}

bool RecordedSession::active() const { return SessionRecorder::Get().recording(); }

float RecordedSession::FrameSeconds() const { return SessionRecorder::kFrameSeconds; }

void RecordedSession::BetweenFrames() {
  auto& recorder = SessionRecorder::Get();
  // The request is taken even when startAtOnce_ then replaces it, so it does not linger for a
  // later frame.
  SessionRecorder::Request request = recorder.TakeRequest();
  if (startAtOnce_) {
    startAtOnce_ = false;
    request = SessionRecorder::Request::Start;
  }
  if (request == SessionRecorder::Request::Start && !recorder.recording()) Start();
  if (request == SessionRecorder::Request::Stop) Stop();
}

void RecordedSession::Start() {
  // The session records in the sandbox being played, or the default one from the menu.
  std::string scene = "SandboxScene";
  if (auto* gc = Orvik::Controller::GameController::Get())
    if (auto* s = gc->gameObject()->scene(); s && Engine::SceneManager::Exists(s->name())) scene = s->name();
  // A configured seed of 0 means "pick one"; the chosen value goes to the recorder and the log.
  const uint32_t seed = config_.seed ? config_.seed : std::random_device{}();
  Engine::World& world = Engine::World::Get();
  // The replay starts the scene exactly so: a fresh world at game time 0, the seed, the scene
  // loaded and started before the first recorded frame.
  world.Reset();
  Engine::TouchInput::Get().Clear();
  // Seeded before LoadScene, so random numbers drawn while the scene loads and starts also follow
  // from the recorded seed.
  Engine::Random::InitState(seed);
  Engine::JobSystem::SetFrameExact(true);
  Engine::Time::timeScale = 1.5f;
  Engine::SceneManager::LoadScene(scene);
  world.StartPending();
  int width = config_.width, height = config_.height;
  // The renderer's real size wins over the configured one, as the two may differ.
  if (auto* r = Engine::RenderSystem::Get()) width = r->width(), height = r->height();
  auto& recorder = SessionRecorder::Get();
  recorder.targetFile = file_;
  recorder.Begin({scene, seed, width, height});
  due_ = std::chrono::steady_clock::now();
  Engine::Log::Infof("Recording a session in {} (seed {}, {}x{})", scene, seed, width, height);
}

void RecordedSession::Pace() {
  std::this_thread::sleep_until(due_);
  const auto now = std::chrono::steady_clock::now();
  // Counting from due_ rather than now keeps sleep overshoot from adding up. After a stall at most
  // 100 ms is caught up: 300 ms late, the next frame is due at now - 100 ms plus one frame.
  due_ = std::max(due_, now - std::chrono::milliseconds(100)) +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(FrameSeconds()));
}

void RecordedSession::Stop() {
  auto& recorder = SessionRecorder::Get();
  // Makes a second Stop, or one without a recording, do nothing.
  if (!recorder.recording()) return;
  const std::filesystem::path file = recorder.targetFile.empty() ? SessionRecorder::NewFilePath() : recorder.targetFile;
  std::string error;
  if (SessionRecorder::WriteAtomically(file, recorder.Finish(), error)) {
    Engine::Log::Infof("Recording saved: {}", file.string());
    // Its picture in the list of replays: the last frame of the session.
    std::filesystem::path picture = file;
    picture.replace_extension(".png");
    if (auto* r = Engine::RenderSystem::Get()) r->SaveScreenshot(picture);
  } else
    Engine::Log::Errorf("Recording not saved: {}", error);
  // Reached after a failed write too, so the job system leaves frame-exact mode either way.
  Engine::JobSystem::SetFrameExact(false);
}

}  // namespace Orvik::App
