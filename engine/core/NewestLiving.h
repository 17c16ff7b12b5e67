#pragma once
// NewestLiving<T>: the most recently added object of a kind that is still
// registered, for a global accessor over objects that a program normally
// makes once but that tests (or a tool) may make beside it and end in any
// order. Whatever the order the objects leave in, the answer is one that
// is still registered, or null: never one that has gone.
//
//   Manager::Manager() { NewestLiving<Manager>::Of().Add(this); }
//   Manager::~Manager() { NewestLiving<Manager>::Of().Remove(this); }
//   Manager* GetManager() { return NewestLiving<Manager>::Of().Get(); }
//
// (Of() is made once and never deleted: it outlives every static object
// that registers.) Add and Remove take a lock; Get reads an atomic and may be
// called from any thread, but the object it answers is the caller's to keep
// alive.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace tesk {

template <class T>
class NewestLiving {
 public:
  // The program's register of objects of kind T.
  static NewestLiving& Of() {
    static auto* made = new NewestLiving;
    return *made;
  }
  // Adding an object already registered makes it the newest.
  void Add(T* object) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase(m_living, object);
    m_living.push_back(object);
    m_newest.store(object);
  }
  // An object not registered changes nothing.
  void Remove(T* object) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::erase(m_living, object);
    m_newest.store(m_living.empty() ? nullptr : m_living.back());
  }
  T* Get() const { return m_newest.load(); }

 private:
  std::mutex m_lock;
  std::vector<T*> m_living;  // oldest first; under m_lock
  std::atomic<T*> m_newest{nullptr};
};

}  // namespace tesk
