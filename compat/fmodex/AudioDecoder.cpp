/*
 * Opens a byte range of a file and decodes it into interleaved float frames through libvorbisfile
 * or libmpg123. FileRange limits every read and seek to the range and reports positions relative
 * to its start, so the callbacks each decoder installs make the range look like a whole file to
 * the library. OpenAudioDecoder reads up to four leading bytes, seeks back to the start, picks a
 * decoder by those bytes and calls its Open, which sets the channel count and rate. Read and
 * Rewind are only meaningful after Open returned FMOD_OK, and the decoder owns its FileRange for
 * its whole life.
 */
#include "compat/fmodex/AudioDecoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace FMOD::detail {

// ---------------------------------------------------------------- file range

FileRange::~FileRange() {
  if (m_file) std::fclose(m_file);
}

std::unique_ptr<FileRange> FileRange::Open(const std::string& path, std::uint64_t offset,
                                           std::uint64_t length, FMOD_RESULT* result) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *result = FMOD_ERR_FILE_NOTFOUND;
    return nullptr;
  }
  // A file whose end cannot be found counts as empty, so only offset 0 with length 0 passes the
  // check below.
  std::uint64_t size = 0;
  if (fseeko(file, 0, SEEK_END) == 0) {
    const off_t end = ftello(file);
    if (end > 0) size = static_cast<std::uint64_t>(end);
  }
  // The subtraction runs only after offset <= size is known, so it cannot wrap. With a 1000-byte
  // file and offset 900, length 200 fails because 200 > 100, while length 0 takes the 100 bytes to
  // the end.
  if (offset > size || (length != 0 && length > size - offset)) {
    std::fclose(file);
    *result = FMOD_ERR_FILE_BAD;
    return nullptr;
  }
  // From here the range owns the handle, so the failing seek below returns without its own fclose
  // and the destructor closes the file.
  std::unique_ptr<FileRange> range(new FileRange);
  range->m_file = file;
  range->m_offset = offset;
  range->m_length = length != 0 ? length : size - offset;
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    *result = FMOD_ERR_FILE_BAD;
    return nullptr;
  }
  return range;
}

std::size_t FileRange::Read(void* out, std::size_t bytes) {
  // Reads stop at the range's end even when the file goes on: with length 100 and position 90, a
  // request for 50 bytes reads 10.
  const std::uint64_t left = m_length - m_position;
  bytes = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, left));
  if (bytes == 0) return 0;
  const std::size_t got = std::fread(out, 1, bytes, m_file);
  m_position += got;
  return got;
}

// Positions are relative to the range, and the end itself is a valid target. With offset 4096 and
// length 20000, Seek(-10, SEEK_END) moves the file to byte 24086 and Tell() to 19990.
bool FileRange::Seek(std::int64_t offset, int whence) {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(m_position);
  else if (whence == SEEK_END) base = static_cast<std::int64_t>(m_length);
  else if (whence != SEEK_SET) return false;
  const std::int64_t target = base + offset;
  if (target < 0 || static_cast<std::uint64_t>(target) > m_length) return false;
  if (fseeko(m_file, static_cast<off_t>(m_offset + static_cast<std::uint64_t>(target)),
             SEEK_SET) != 0)
    return false;
  m_position = static_cast<std::uint64_t>(target);
  return true;
}

namespace {

bool AcceptableFormat(long rate, int channels) {
  return channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000;
}

// ---------------------------------------------------------------- Ogg Vorbis

class VorbisDecoder : public AudioDecoder {
 public:
  explicit VorbisDecoder(std::unique_ptr<FileRange> file) : m_file(std::move(file)) {}
  ~VorbisDecoder() override {
    if (m_open) ov_clear(&m_vorbis);
  }

  FMOD_RESULT Open() {
    ov_callbacks callbacks{};
    // Answers in whole items: the bytes read divided by size, so a trailing partial item is left
    // out of the count.
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
      if (size == 0) return 0;
      return static_cast<FileRange*>(source)->Read(out, size * count) / size;
    };
    callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int {
      return static_cast<FileRange*>(source)->Seek(offset, whence) ? 0 : -1;
    };
    // No close function: the FileRange stays owned by m_file and is closed by its destructor.
    callbacks.close_func = nullptr;
    callbacks.tell_func = [](void* source) -> long {
      return static_cast<long>(static_cast<FileRange*>(source)->Tell());
    };
    if (ov_open_callbacks(m_file.get(), &m_vorbis, nullptr, 0, callbacks) != 0)
      return FMOD_ERR_FILE_BAD;
    // Set before the format check so that a stream rejected there is still cleared by the
    // destructor.
    m_open = true;
    const vorbis_info* info = ov_info(&m_vorbis, -1);
    if (!info || !AcceptableFormat(info->rate, info->channels)) return FMOD_ERR_FORMAT;
    m_channels = info->channels;
    m_rate = static_cast<int>(info->rate);
    return FMOD_OK;
  }

  std::uint64_t LengthFrames() override {
    const ogg_int64_t total = ov_pcm_total(&m_vorbis, -1);
    return total > 0 ? static_cast<std::uint64_t>(total) : 0;
  }

  long Read(float* out, long frames) override {
    long produced = 0;
    // A few holes in a damaged stream are skipped; a run of them ends it.
    int holes = 0;
    while (produced < frames) {
      float** pcm = nullptr;
      int section = 0;
      // ov_read_float hands back planar channels and may return fewer frames than asked, so the
      // loop keeps asking until `frames` are filled, the stream ends or an error comes.
      const long got = ov_read_float(&m_vorbis, &pcm, static_cast<int>(frames - produced), &section);
      // The first seven holes are skipped; the eighth fails the test and, being negative, falls to
      // the error return below.
      if (got == OV_HOLE && ++holes < 8) continue;
      // An error after some frames returns those frames; -1 comes only when this call produced
      // none.
      if (got < 0) return produced > 0 ? produced : -1;
      if (got == 0) break;
      // A chained stream must keep its layout.
      const vorbis_info* info = ov_info(&m_vorbis, section);
      if (!info || info->channels != m_channels) return produced > 0 ? produced : -1;
      for (long i = 0; i < got; ++i)
        for (int c = 0; c < m_channels; ++c) out[(produced + i) * m_channels + c] = pcm[c][i];
      produced += got;
    }
    return produced;
  }

  bool Rewind() override { return ov_pcm_seek(&m_vorbis, 0) == 0; }

 private:
  std::unique_ptr<FileRange> m_file;
  OggVorbis_File m_vorbis{};
  bool m_open = false;
};

// ---------------------------------------------------------------- MPEG audio

void InitMpg123Once() {
  // Whichever thread opens the first MPEG decoder runs mpg123_init, once per process; every later
  // open skips it.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

class Mpg123Decoder : public AudioDecoder {
 public:
  explicit Mpg123Decoder(std::unique_ptr<FileRange> file) : m_file(std::move(file)) {}
  ~Mpg123Decoder() override {
    if (m_handle) {
      mpg123_close(m_handle);
      mpg123_delete(m_handle);
    }
  }

  FMOD_RESULT Open() {
    InitMpg123Once();
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (!m_handle) return FMOD_ERR_MEMORY;
    mpg123_param(m_handle, MPG123_FLAGS, MPG123_QUIET, 0.0);
    // Every rate the library offers, 16-bit samples, mono or stereo.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
      mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    auto readRange = [](void* source, void* out, size_t bytes) -> mpg123_ssize_t {
      return static_cast<mpg123_ssize_t>(static_cast<FileRange*>(source)->Read(out, bytes));
    };
    auto seekRange = [](void* source, off_t offset, int whence) -> off_t {
      auto* range = static_cast<FileRange*>(source);
      if (!range->Seek(offset, whence)) return -1;
      return static_cast<off_t>(range->Tell());
    };
    // The FileRange passed at open becomes the callbacks' handle, so mpg123 reads only inside the
    // range and sees offsets relative to it.
    if (mpg123_replace_reader_handle(m_handle, readRange, seekRange, nullptr) != MPG123_OK)
      return FMOD_ERR_FILE_BAD;
    if (mpg123_open_handle(m_handle, m_file.get()) != MPG123_OK) return FMOD_ERR_FILE_BAD;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK)
      return FMOD_ERR_FILE_BAD;
    // Read converts only signed 16-bit samples, so any other encoding is rejected.
    if (!AcceptableFormat(rate, channels) || encoding != MPG123_ENC_SIGNED_16)
      return FMOD_ERR_FORMAT;
    // The first frame fixes the layout for the whole file.
    mpg123_format_none(m_handle);
    mpg123_format(m_handle, rate, channels, MPG123_ENC_SIGNED_16);
    m_rate = static_cast<int>(rate);
    m_channels = channels;
    return FMOD_OK;
  }

  long Read(float* out, long frames) override {
    // m_scratch holds one request's int16 samples: 256 stereo frames need 512.
    m_scratch.resize(static_cast<std::size_t>(frames) * m_channels);
    long produced = 0;
    int stalls = 0;
    while (produced < frames) {
      std::size_t done = 0;
      const std::size_t wanted =
          static_cast<std::size_t>(frames - produced) * m_channels * sizeof(std::int16_t);
      const int status = mpg123_read(m_handle, m_scratch.data(), wanted, &done);
      // Bytes become whole frames: in stereo, 4096 bytes are 1024 frames.
      const long got = static_cast<long>(done / (sizeof(std::int16_t) * m_channels));
      for (long i = 0; i < got * m_channels; ++i)
        out[produced * m_channels + i] = static_cast<float>(m_scratch[i]) / 32768.0f;
      produced += got;
      // Samples from the last read were copied above before DONE ends the loop.
      if (status == MPG123_DONE) break;
      // The ninth such empty or format-change result within one call ends it with the frames so
      // far.
      if (status == MPG123_NEW_FORMAT || (status == MPG123_OK && got == 0)) {
        // The layout is fixed at open; anything else is a damaged stream.
        if (++stalls > 8) break;
        continue;
      }
      // Any other status is an error; frames already produced are returned, and -1 only when there
      // were none.
      if (status != MPG123_OK) return produced > 0 ? produced : -1;
    }
    return produced;
  }

  bool Rewind() override { return mpg123_seek(m_handle, 0, SEEK_SET) >= 0; }

 private:
  std::unique_ptr<FileRange> m_file;
  mpg123_handle* m_handle = nullptr;
  std::vector<std::int16_t> m_scratch;
};

// An ID3 tag, or an MPEG frame sync: byte 0xFF followed by a byte with its top three bits set.
bool LooksLikeMpeg(const unsigned char* head, std::size_t size) {
  if (size >= 3 && std::memcmp(head, "ID3", 3) == 0) return true;
  return size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

}  // namespace

std::unique_ptr<AudioDecoder> OpenAudioDecoder(const std::string& path, std::uint64_t offset,
                                               std::uint64_t length, FMOD_RESULT* result) {
  std::unique_ptr<FileRange> file = FileRange::Open(path, offset, length, result);
  if (!file) return nullptr;
  unsigned char head[4] = {};
  // A range shorter than four bytes yields fewer; the seek back lets each decoder start from the
  // first byte.
  const std::size_t got = file->Read(head, sizeof(head));
  if (!file->Seek(0, SEEK_SET)) {
    *result = FMOD_ERR_FILE_BAD;
    return nullptr;
  }
  if (got == 4 && std::memcmp(head, "OggS", 4) == 0) {
    auto decoder = std::make_unique<VorbisDecoder>(std::move(file));
    *result = decoder->Open();
    // On a failed Open the decoder and the FileRange inside it are destroyed here, while *result
    // keeps the reason.
    if (*result != FMOD_OK) return nullptr;
    return decoder;
  }
  if (LooksLikeMpeg(head, got)) {
    auto decoder = std::make_unique<Mpg123Decoder>(std::move(file));
    *result = decoder->Open();
    if (*result != FMOD_OK) return nullptr;
    return decoder;
  }
  *result = got < 4 ? FMOD_ERR_FILE_BAD : FMOD_ERR_FORMAT;
  return nullptr;
}

}  // namespace FMOD::detail
