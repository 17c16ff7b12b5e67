#pragma once
// SampleCache: the decoded samples of sound files, shared by every sound
// made from the same bytes of the same file, and their total held under a
// cap. A sound keeps its samples through a SharedSamples; the samples are
// freed, and leave the total, when the last sound holding them is released.
//
//   SharedSamples samples = cache.Find(path, offset, length);
//   if (!samples) {
//     DecodedSamples decoded = ...;              // at most cache.Room() floats
//     samples = cache.Keep(path, offset, length, std::move(decoded));
//     if (!samples) ... over the cap: FMOD_ERR_MEMORY ...
//   }
//
// Every member may be called from any thread.
//
// Internal to the sound layer.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace FMOD::detail {

struct DecodedSamples {
  int channels = 0;
  int rate = 0;
  std::uint64_t frames = 0;
  std::vector<float> samples;  // frames x channels
};

// A sound's hold on decoded samples: empty, or samples shared with every
// other sound of the same file range.
class SharedSamples {
 public:
  SharedSamples() = default;
  explicit SharedSamples(std::shared_ptr<const DecodedSamples> decoded) : m_decoded(std::move(decoded)) {}
  explicit operator bool() const { return m_decoded != nullptr; }
  const DecodedSamples& operator*() const { return *m_decoded; }
  const DecodedSamples* operator->() const { return m_decoded.get(); }
  const float* data() const { return m_decoded ? m_decoded->samples.data() : nullptr; }
  std::size_t size() const { return m_decoded ? m_decoded->samples.size() : 0; }

 private:
  std::shared_ptr<const DecodedSamples> m_decoded;
};

class SampleCache {
 public:
  // The most floats all decoded sounds together may hold: 128 MB.
  static constexpr std::uint64_t kMaxTotalFloats = 32u * 1024u * 1024u;

  explicit SampleCache(std::uint64_t maxTotalFloats = kMaxTotalFloats);

  // The samples of that file range while some sound holds them; else empty.
  SharedSamples Find(const std::string& path, std::uint64_t offset, std::uint64_t length);
  // Takes decoded samples over and counts them; empty (nothing kept) when
  // they would take the total past the cap. When the same range was kept
  // meanwhile, that one is answered and these are dropped.
  SharedSamples Keep(const std::string& path, std::uint64_t offset, std::uint64_t length,
                     DecodedSamples decoded);
  // Floats that may still be kept.
  std::uint64_t Room() const;
  std::uint64_t GetTotalFloats() const { return m_total->load(); }

 private:
  using Key = std::tuple<std::string, std::uint64_t, std::uint64_t>;
  std::mutex m_lock;
  std::map<Key, std::weak_ptr<const DecodedSamples>> m_entries;
  const std::uint64_t m_maxTotal;
  // Shared with the samples' deleters, which may outlive the cache.
  std::shared_ptr<std::atomic<std::uint64_t>> m_total;
};

}  // namespace FMOD::detail
