/*
 * Sounds made from the same bytes of the same file share one decoded copy: a map from (path,
 * offset, length) holds weak pointers, so an entry answers only while some SharedSamples still
 * holds it. Floats held are counted in an atomic total checked against the cap. Keep reserves the
 * size before it builds the shared pointer, and that pointer's deleter gives the size back when
 * the last holder lets go. Find drops entries whose samples have already gone.
 */
#include "compat/fmodex/SampleCache.h"

#include <utility>

namespace FMOD::detail {

SampleCache::SampleCache(std::uint64_t maxTotalFloats)
    : m_maxTotal(maxTotalFloats), m_total(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

SharedSamples SampleCache::Find(const std::string& path, std::uint64_t offset, std::uint64_t length) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_entries.find(Key(path, offset, length));
  if (it == m_entries.end()) return {};
  std::shared_ptr<const DecodedSamples> held = it->second.lock();
  // An expired entry is erased here, so the map does not keep ranges that no sound holds any more;
  // the empty `held` still yields an empty SharedSamples.
  if (!held) m_entries.erase(it);
  return SharedSamples(std::move(held));
}

SharedSamples SampleCache::Keep(const std::string& path, std::uint64_t offset, std::uint64_t length,
                                DecodedSamples decoded) {
  std::lock_guard<std::mutex> guard(m_lock);
  const Key key(path, offset, length);
  auto it = m_entries.find(key);
  if (it != m_entries.end()) {
    // Another thread may have kept the same range between its Find and this Keep; the held copy is
    // answered and `decoded` is dropped without being counted.
    if (std::shared_ptr<const DecodedSamples> held = it->second.lock()) return SharedSamples(std::move(held));
  }
  const std::uint64_t size = decoded.samples.size();
  std::uint64_t total = m_total->load();
  do {
    // The check is written as `total > max - size` so the sum cannot overflow. For example, cap
    // 100, total 90, size 20: 90 > 80, so it is refused. A failed exchange reloads `total` and the
    // check runs again.
    if (size > m_maxTotal || total > m_maxTotal - size) return {};
  } while (!m_total->compare_exchange_weak(total, total + size));
  // The deleter holds the counter by shared pointer, so samples that outlive the cache still
  // subtract from a live atomic.
  std::shared_ptr<std::atomic<std::uint64_t>> counter = m_total;
  std::shared_ptr<const DecodedSamples> kept(new DecodedSamples(std::move(decoded)),
                                             [counter, size](const DecodedSamples* samples) {
                                               counter->fetch_sub(size);
                                               delete samples;
                                             });
  // Replaces any expired entry left for the same key.
  m_entries[key] = kept;
  return SharedSamples(std::move(kept));
}

std::uint64_t SampleCache::Room() const {
  const std::uint64_t total = m_total->load();
  // Read without the map's lock, so the answer may already be stale when a concurrent Keep runs.
  return total >= m_maxTotal ? 0 : m_maxTotal - total;
}

}  // namespace FMOD::detail
