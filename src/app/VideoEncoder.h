#pragma once
// Writes a clip with FFmpeg's libraries: frames of the renderer (RGBA, top row first) converted
// to YUV 4:2:0 and encoded as H.264 when libavcodec has an H.264 encoder, else MPEG-4 Part 2;
// the sound, from a wave file, as AAC (else MP3, else 16-bit PCM). The container follows the
// file's extension (.mp4, .mkv, ...).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class WavFile;
}

namespace Orvik::App {

class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Opens `file` for a clip of `width` x `height` (made even) at `fps`, with a sound track of
  // `sampleRate` stereo when `withAudio`. False with `error` set.
  bool Open(const std::filesystem::path& file, int width, int height, int fps, bool withAudio, int sampleRate,
            std::string& error);
  // One frame, `rgba` top row first, `width` x `height` as the renderer drew it (scaled to the
  // clip's size when it differs).
  bool AddFrame(const uint8_t* rgba, int width, int height, std::string& error);
  // The whole sound track (any rate and channel count the wave file holds is converted).
  bool AddAudio(const Engine::WavFile& wav, std::string& error);
  // Flushes the encoders and writes the container's index. False with `error` set.
  bool Close(std::string& error);

  const std::string& videoCodecName() const { return videoCodec_; }
  const std::string& audioCodecName() const { return audioCodec_; }
  int64_t framesWritten() const { return frames_; }
  // Seconds spent converting and encoding frames (the export's share of encoding).
  double encodeSeconds() const { return encodeSeconds_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string videoCodec_, audioCodec_;
  int64_t frames_ = 0;
  double encodeSeconds_ = 0;
};

}  // namespace Orvik::App
