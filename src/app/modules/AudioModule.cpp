// Sound for the executable. Window runs play on the system's device; headless runs use
// OpenAL Soft's null output, or its wave-file writer when ORVIK_AUDIO_WAV names a file (the
// writer mixes in real time, so the file holds what played during the run's real seconds).
// No sound device is not an error: the game runs silent.
#include <cstdlib>

#include "app/AppModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace Orvik::App {

namespace {

bool Start(const AppConfig& config) {
  Engine::AudioOpenOptions options;
  const char* wav = std::getenv("ORVIK_AUDIO_WAV");
  if (wav && *wav) {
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
