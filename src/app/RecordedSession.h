#pragma once
// A recorded session in the window: started by the RECORD button or `--record FILE`, it starts
// the sandbox afresh (a new seed, game time 0, worker jobs finishing on the frame that asks),
// steps every frame by the recorder's frame, paced to real time, and on stop writes the
// recording (to FILE, else a new file in the user's recordings folder).
#include <chrono>
#include <filesystem>

#include "app/AppModule.h"

namespace Orvik::App {

class RecordedSession {
 public:
  RecordedSession(const AppConfig& config, std::filesystem::path file);
  // Answers the RECORD button (and starts a `--record` session on the first frame).
  void BetweenFrames();
  bool active() const;
  float FrameSeconds() const;
  // Sleeps until the next frame is due.
  void Pace();
  // Stops and writes the recording, if one runs.
  void Stop();

 private:
  void Start();

  AppConfig config_;
  std::filesystem::path file_;
  bool startAtOnce_ = false;
  std::chrono::steady_clock::time_point due_;
};

}  // namespace Orvik::App
