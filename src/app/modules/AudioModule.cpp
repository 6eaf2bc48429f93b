// Sound for the executable. Window runs play on the system's device. Headless runs use
// OpenAL Soft's null output; ORVIK_AUDIO_WAV=FILE switches to its wave-file writer (it mixes in
// real time, so the file holds what played during the run's real seconds); ORVIK_AUDIO=capture
// mixes each frame's step instead (in step with the frame clock, the same on every machine)
// and writes DIR/audio.wav. No sound device is not an error: the game runs silent.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace Orvik::App {

namespace {

bool Start(const AppConfig& config) {
  Engine::AudioOpenOptions options;
  const char* wav = std::getenv("ORVIK_AUDIO_WAV");
  const char* mode = std::getenv("ORVIK_AUDIO");
  if (config.headless && !config.audioCaptureFile.empty()) {
    options.output = Engine::AudioOutput::Loopback;
    options.paceWithFrames = true;
    options.captureFile = config.audioCaptureFile;
  } else if (config.headless && mode && std::string(mode) == "capture") {
    options.output = Engine::AudioOutput::Loopback;
    options.paceWithFrames = true;
    if (!config.outDir.empty()) options.captureFile = std::filesystem::path(config.outDir) / "audio.wav";
  } else if (wav && *wav) {
    options.output = Engine::AudioOutput::WaveFile;
    options.waveFile = wav;
  } else {
    options.output = config.headless ? Engine::AudioOutput::Null : Engine::AudioOutput::Device;
  }
  if (!Engine::AudioSystem::Get().Open(options)) Engine::Log::Warning("Audio: running without sound");
  return true;
}

void Stop() { Engine::AudioSystem::Get().Close(); }

}  // namespace

ORVIK_APP_MODULE(Audio) {
  AppModule m;
  m.name = "Audio";
  m.order = 25;
  m.start = Start;
  m.stop = Stop;
  return m;
}

}  // namespace Orvik::App
