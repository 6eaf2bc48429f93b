/*
 * Turns RGBA pictures and 16-bit samples into encoded packets and writes them interleaved into one
 * container. Open sets up the container, codecs and streams and writes the header last; only then
 * do AddFrame and Close do their work. Picture and sound both go through Impl::Encode, which
 * shares one packet between them. Timestamps are plain counters of pictures and samples, so timing
 * depends on how much was added and not on when. Close has to come last and completes the file;
 * destroying the encoder only releases what is held.
 */
#include "app/VideoEncoder.h"

#include <algorithm>
#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "engine/audio/WavFile.h"

namespace Orvik::App {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// libx264 is asked for by name because the lookup by codec id may return another H.264 encoder.
// Null when no lookup succeeds.
const AVCodec* FindVideoEncoder() {
  if (const AVCodec* c = avcodec_find_encoder_by_name("libx264")) return c;
  if (const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_H264)) return c;
  return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

// Takes the first codec that libavcodec can encode and this container can store, so the choice can
// differ between file extensions.
const AVCodec* FindAudioEncoder(const AVOutputFormat* format) {
  for (AVCodecID id : {AV_CODEC_ID_AAC, AV_CODEC_ID_MP3, AV_CODEC_ID_PCM_S16LE}) {
    const AVCodec* c = avcodec_find_encoder(id);
    if (c && avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1) return c;
  }
  return nullptr;
}

// The first of the encoder's sample formats we can fill.
AVSampleFormat PickSampleFormat(const AVCodec* codec) {
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_FLT)
      return *f;
  return AV_SAMPLE_FMT_NONE;
}

}  // namespace

struct VideoEncoder::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* audioFrame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int swsWidth = 0, swsHeight = 0;
  bool headerWritten = false, closed = false;
  int64_t audioPts = 0;

  // Also cleans up after an Open that stopped halfway, since the FFmpeg free calls accept null.
  // The output is still open here only if Close did not get to it, because avio_closep nulls the
  // pointer.
  ~Impl() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_frame_free(&audioFrame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      if (format->pb && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends `f` (null flushes) and writes every packet the encoder hands back.
  bool Encode(AVCodecContext* ctx, AVStream* stream, AVFrame* f, std::string& error) {
    int rc = avcodec_send_frame(ctx, f);
    if (rc < 0) {
      error = "encoding failed: " + AvError(rc);
      return false;
    }
    while ((rc = avcodec_receive_packet(ctx, packet)) >= 0) {
      // A video packet without a duration ends the track's edit list at its own start, and
      // players drop the last frame.
      if (packet->duration <= 0 && ctx == video) packet->duration = 1;
      // Packets come out in the codec's time base, but the muxer may have chosen another one for
      // the stream when the header was written. With 1/30 and 1/15360, one picture becomes 512
      // ticks.
      av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
      packet->stream_index = stream->index;
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) {
        error = "writing the clip failed: " + AvError(rc);
        return false;
      }
    }
    // EAGAIN means the encoder wants more input before it gives another packet, EOF that a flush
    // is complete; both are the normal end of the loop.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    error = "encoding failed: " + AvError(rc);
    return false;
  }
};

VideoEncoder::VideoEncoder() : impl_(std::make_unique<Impl>()) {}
VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Open(const std::filesystem::path& file, int width, int height, int fps, bool withAudio,
                        int sampleRate, std::string& error) {
  Impl& m = *impl_;
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics would bury the progress line
  // 1281x721 becomes 1280x720. The size check comes after this, so a side of 1 has become 0 and is
  // refused.
  width &= ~1;
  height &= ~1;  // 4:2:0 wants even sides
  if (width < 2 || height < 2 || fps < 1) {
    error = "the clip needs a size of at least 2x2 and a frame rate of 1 or more";
    return false;
  }
  int rc = avformat_alloc_output_context2(&m.format, nullptr, nullptr, file.c_str());
  // An extension FFmpeg does not know gets an MP4 container under the name given.
  if (rc < 0 || !m.format) rc = avformat_alloc_output_context2(&m.format, nullptr, "mp4", file.c_str());
  if (rc < 0 || !m.format) {
    error = "no container for " + file.string() + ": " + AvError(rc);
    return false;
  }
  const AVCodec* vcodec = FindVideoEncoder();
  if (!vcodec) {
    error = "libavcodec has neither an H.264 nor an MPEG-4 encoder";
    return false;
  }
  videoCodec_ = vcodec->name;
  m.videoStream = avformat_new_stream(m.format, nullptr);
  m.video = avcodec_alloc_context3(vcodec);
  m.packet = av_packet_alloc();
  m.frame = av_frame_alloc();
  if (!m.videoStream || !m.video || !m.packet || !m.frame) {
    error = "out of memory opening the clip";
    return false;
  }
  m.video->width = width;
  m.video->height = height;
  m.video->time_base = AVRational{1, fps};
  m.video->framerate = AVRational{fps, 1};
  m.video->pix_fmt = AV_PIX_FMT_YUV420P;
  m.video->gop_size = fps * 2;
  m.video->max_b_frames = 2;
  m.video->thread_count = 0;  // as many as the encoder finds useful
  if (vcodec->id == AV_CODEC_ID_H264) {
    av_opt_set(m.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(m.video->priv_data, "crf", "21", 0);
  } else {
    // The cast comes first so the product is computed in 64 bits: 8192x8192 at 60 is
    // 4,026,531,840, too large for an int.
    m.video->bit_rate = static_cast<int64_t>(width) * height * fps / 6;  // about 4.6 Mbit/s at 720p30
  }
  // Containers such as MP4 keep the codec's setup data in their header instead of in the packets.
  // The flag has to be set before avcodec_open2, which produces that data.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((rc = avcodec_open2(m.video, vcodec, nullptr)) < 0) {
    error = std::string("cannot open the ") + vcodec->name + " encoder: " + AvError(rc);
    return false;
  }
  avcodec_parameters_from_context(m.videoStream->codecpar, m.video);
  m.videoStream->time_base = m.video->time_base;
  m.frame->format = m.video->pix_fmt;
  m.frame->width = width;
  m.frame->height = height;
  if ((rc = av_frame_get_buffer(m.frame, 0)) < 0) {
    error = "cannot allocate a frame: " + AvError(rc);
    return false;
  }

  if (withAudio) {
    const AVCodec* acodec = FindAudioEncoder(m.format->oformat);
    const AVSampleFormat sampleFormat = acodec ? PickSampleFormat(acodec) : AV_SAMPLE_FMT_NONE;
    if (!acodec || sampleFormat == AV_SAMPLE_FMT_NONE) {
      error = "no sound encoder fits " + file.string();
      return false;
    }
    audioCodec_ = acodec->name;
    m.audioStream = avformat_new_stream(m.format, nullptr);
    m.audio = avcodec_alloc_context3(acodec);
    m.audioFrame = av_frame_alloc();
    if (!m.audioStream || !m.audio || !m.audioFrame) {
      error = "out of memory opening the clip";
      return false;
    }
    m.audio->sample_fmt = sampleFormat;
    m.audio->sample_rate = sampleRate;
    av_channel_layout_default(&m.audio->ch_layout, 2);
    m.audio->bit_rate = 160000;
    m.audio->time_base = AVRational{1, sampleRate};
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(m.audio, acodec, nullptr)) < 0) {
      error = std::string("cannot open the ") + acodec->name + " encoder: " + AvError(rc);
      return false;
    }
    avcodec_parameters_from_context(m.audioStream->codecpar, m.audio);
    m.audioStream->time_base = m.audio->time_base;
  }

  if (!(m.format->oformat->flags & AVFMT_NOFILE) && (rc = avio_open(&m.format->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0) {
    error = "cannot write " + file.string() + ": " + AvError(rc);
    return false;
  }
  if ((rc = avformat_write_header(m.format, nullptr)) < 0) {
    error = "cannot write the clip's header: " + AvError(rc);
    return false;
  }
  m.headerWritten = true;
  return true;
}

bool VideoEncoder::AddFrame(const uint8_t* rgba, int width, int height, std::string& error) {
  Impl& m = *impl_;
  if (!m.headerWritten || m.closed) {
    error = "the clip is not open";
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!m.sws || m.swsWidth != width || m.swsHeight != height) {
    sws_freeContext(m.sws);
    m.sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, m.video->width, m.video->height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
    m.swsWidth = width;
    m.swsHeight = height;
    if (!m.sws) {
      error = "cannot convert frames of " + std::to_string(width) + "x" + std::to_string(height);
      return false;
    }
  }
  // The encoder may still hold the last picture's buffer, for B-frames for example. This moves the
  // frame to a fresh buffer in that case; without it the new picture would overwrite one waiting
  // to be encoded.
  int rc = av_frame_make_writable(m.frame);
  if (rc < 0) {
    error = "cannot write a frame: " + AvError(rc);
    return false;
  }
  const uint8_t* src[1] = {rgba};
  const int stride[1] = {width * 4};
  sws_scale(m.sws, src, stride, 0, height, m.frame->data, m.frame->linesize);
  m.frame->pts = frames_;
  const bool ok = m.Encode(m.video, m.videoStream, m.frame, error);
  ++frames_;
  encodeSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok;
}

bool VideoEncoder::AddAudio(const Engine::WavFile& wav, std::string& error) {
  Impl& m = *impl_;
  if (!m.audio) return true;
  // Encoders with a fixed frame size must get exactly that many samples a frame; the others, such
  // as PCM, get 1024.
  const int chunk = m.audio->frame_size > 0 && !(m.audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                        ? m.audio->frame_size
                        : 1024;
  const size_t total = wav.frameCount();
  const int inChannels = std::max(1, wav.channels);
  // A rate other than the track's is stepped through by nearest sample (the capture is written
  // at the track's rate, so this is only for odd files).
  const double step = static_cast<double>(wav.sampleRate) / m.audio->sample_rate;
  // A 22050 Hz file on a 44100 Hz track has a step of 0.5, so 1000 samples become 2000. An empty
  // file gives 0 and skips the loop, which keeps total - 1 below from wrapping.
  const size_t outTotal = static_cast<size_t>(static_cast<double>(total) / step);
  for (size_t first = 0; first < outTotal; first += static_cast<size_t>(chunk)) {
    // 2500 samples in chunks of 1024 go out as 1024, 1024 and 452. A fixed-size encoder accepts a
    // short frame only as its last, so the whole track belongs in one call.
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(chunk), outTotal - first));
    // Unref also resets the fields, so format, rate, layout and count are set again each time.
    av_frame_unref(m.audioFrame);
    m.audioFrame->format = m.audio->sample_fmt;
    m.audioFrame->sample_rate = m.audio->sample_rate;
    av_channel_layout_copy(&m.audioFrame->ch_layout, &m.audio->ch_layout);
    m.audioFrame->nb_samples = n;
    int rc = av_frame_get_buffer(m.audioFrame, 0);
    if (rc < 0) {
      error = "cannot allocate sound: " + AvError(rc);
      return false;
    }
    for (int i = 0; i < n; ++i) {
      // Truncated to the sample at or before the position: with a step of 0.5, outputs 6 and 7
      // both read sample 3. The min keeps rounding from going past the end.
      const size_t at = std::min(total - 1, static_cast<size_t>(static_cast<double>(first + i) * step));
      for (int ch = 0; ch < 2; ++ch) {
        // Mono goes to both sides; of more than two channels only the first two are heard.
        const int16_t s = wav.samples[at * inChannels + std::min(ch, inChannels - 1)];
        // Planar formats have one plane a channel, the others alternate left and right in plane 0.
        // As a float, -16384 becomes -0.5.
        switch (m.audio->sample_fmt) {
          case AV_SAMPLE_FMT_FLTP: reinterpret_cast<float*>(m.audioFrame->data[ch])[i] = s / 32768.0f; break;
          case AV_SAMPLE_FMT_S16P: reinterpret_cast<int16_t*>(m.audioFrame->data[ch])[i] = s; break;
          case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(m.audioFrame->data[0])[i * 2 + ch] = s / 32768.0f; break;
          default: reinterpret_cast<int16_t*>(m.audioFrame->data[0])[i * 2 + ch] = s; break;
        }
      }
    }
    m.audioFrame->pts = m.audioPts;
    m.audioPts += n;
    if (!m.Encode(m.audio, m.audioStream, m.audioFrame, error)) return false;
  }
  return true;
}

bool VideoEncoder::Close(std::string& error) {
  Impl& m = *impl_;
  // Nothing to finish when Open failed or Close already ran, so a second call succeeds without
  // writing.
  if (!m.headerWritten || m.closed) return true;
  m.closed = true;
  const auto start = std::chrono::steady_clock::now();
  bool ok = m.Encode(m.video, m.videoStream, nullptr, error);
  encodeSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (ok && m.audio) ok = m.Encode(m.audio, m.audioStream, nullptr, error);
  // Runs even after a failed flush, since a written header has to be matched by a trailer call;
  // the first error is the one reported.
  const int rc = av_write_trailer(m.format);
  if (ok && rc < 0) {
    error = "cannot finish the clip: " + AvError(rc);
    ok = false;
  }
  if (m.format->pb && !(m.format->oformat->flags & AVFMT_NOFILE)) avio_closep(&m.format->pb);
  return ok;
}

}  // namespace Orvik::App
