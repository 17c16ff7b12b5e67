/*
 * Builds test audio in memory. Sine makes interleaved float PCM, EncodeOgg and EncodeMp3 turn that
 * PCM into a whole Ogg Vorbis or MP3 file held in a string, and WriteBytes stores such bytes on
 * disk. Both encoders take the same interleaved layout with its channel count and rate.
 */
#pragma once
// Small audio files for the sound layer's tests, encoded in memory with
// libvorbisenc and LAME, and a scratch folder to write them into.

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fmodtest {

// `frames` frames of a sine of `hz` at amplitude `amp`, interleaved.
inline std::vector<float> Sine(int frames, int channels, int rate, double hz, float amp = 0.5f) {
  std::vector<float> out(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(i) * channels + c] =
          amp * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
  return out;
}

inline std::string EncodeOgg(const std::vector<float>& pcm, int channels, int rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Variable bitrate at quality 0.4.
  vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // A fixed serial number for the single logical stream.
  ogg_stream_init(&stream, 1234);
  std::string out;
  auto writePage = [&out](const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) writePage(page);
  const int frames = static_cast<int>(pcm.size() / channels);
  // Moves every finished analysis block through bitrate management into packets, and writes out
  // each page that has filled.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage(page);
      }
    }
  };
  // Feeds the encoder at most 1024 frames at a time, splitting the interleaved input into the
  // per-channel buffers that libvorbis asks for.
  for (int start = 0; start < frames; start += 1024) {
    const int n = std::min(1024, frames - start);
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buffer[c][i] = pcm[static_cast<std::size_t>(start + i) * channels + c];
    vorbis_analysis_wrote(&dsp, n);
    drain();
  }
  // Writing zero frames marks the end of the stream, so the last packets come out; the flush that
  // follows writes the final partial page.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) writePage(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

inline std::string EncodeMp3(const std::vector<float>& pcm, int channels, int rate) {
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 64);
  // No VBR tag frame is written at the start of the data.
  lame_set_bWriteVbrTag(lame, 0);
  lame_init_params(lame);
  const int frames = static_cast<int>(pcm.size() / channels);
  // LAME's float call takes separate left and right arrays; for mono, right repeats left.
  std::vector<float> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = pcm[static_cast<std::size_t>(i) * channels];
    right[i] = channels > 1 ? pcm[static_cast<std::size_t>(i) * channels + 1] : left[i];
  }
  // Sized for 1.25 bytes per frame plus 7200, with 16384 more; the same buffer is reused for the
  // flush.
  std::vector<unsigned char> buffer(static_cast<std::size_t>(frames) * 5 / 4 + 7200 + 16384);
  int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), frames, buffer.data(),
                                        static_cast<int>(buffer.size()));
  // A negative return is an error code, so it adds no bytes.
  std::string out(reinterpret_cast<const char*>(buffer.data()), n > 0 ? n : 0);
  n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
  out.append(reinterpret_cast<const char*>(buffer.data()), n > 0 ? n : 0);
  lame_close(lame);
  return out;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode writes the bytes unchanged; any existing file at the path is replaced.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fmodtest
