#pragma once
// Mutex: the engine's lock for data shared between threads. It is
// re-entrant: the thread that holds it may lock it again (each Lock needs
// its Unlock). ScopedLock locks on construction and unlocks on destruction,
// also when an exception passes, and is what code uses around the few
// statements a mutex guards.
//
//   Mutex m_lock;
//   ...
//   { ScopedLock lock(m_lock); m_table[name] = value; }
//
// Mutex also meets the standard Lockable requirements (lock, unlock,
// try_lock), so std::lock_guard and std::unique_lock work with it.

#include <mutex>

namespace tesk {

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }
  bool TryLock() { return m_mutex.try_lock(); }

  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

 private:
  std::recursive_mutex m_mutex;
};

class ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~ScopedLock() { m_mutex.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& m_mutex;
};

}  // namespace tesk
