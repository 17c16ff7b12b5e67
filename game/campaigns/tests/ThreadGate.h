#pragma once
// A gate a loader thread waits at inside its work until the test opens it,
// so that a test can act while the load is known to be in flight.
//
//   Gate gate;                      // the loader calls gate.Pass()
//   gate.WaitUntilReached();        // the loader is inside its work now
//   gate.Open();                    // let it go on

#include <condition_variable>
#include <mutex>

namespace tesk::scenetests {

class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_waiting = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
  }
  void WaitUntilReached() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_waiting; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
  bool m_waiting = false;
};

}  // namespace tesk::scenetests
