#pragma once
// Clock: one node of the tree of clocks that the time system advances once
// per frame. Each update scales the parent's step by the clock's timescale
// (0 while paused), limits it to [minimum step, maximum step], adds it to
// the total and passes it on to every child, so timescales multiply down the
// tree and a paused clock stops its whole subtree.
//
//   Clock levelClock(GetTimeSystem()->GetApplicationClock());
//   levelClock.SetTimescale(0.5);          // slow motion below the app clock
//   ... levelClock.GetLastStep() ...       // this frame's step, seconds
//
// A clock never owns its parent or its children. Destroying a clock hands
// its children to its own parent (or leaves them without one).

#include <limits>
#include <vector>

namespace tesk {

class Clock {
 public:
  explicit Clock(Clock* parent = nullptr);
  virtual ~Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  void Update(double seconds);

  void SetParent(Clock* parent);
  Clock* GetParent() const { return m_parent; }
  // Fails an assertion when the clock is already a child of this one.
  void AddChildClock(Clock* child);
  // Fails an assertion when the clock is not a child of this one.
  void RemoveChildClock(Clock* child);
  const std::vector<Clock*>& GetChildren() const { return m_children; }

  double GetTotalTime() const { return m_totalTime; }
  void SetTotalTime(double seconds) { m_totalTime = seconds; }
  double GetLastStep() const { return m_lastStep; }
  double GetMinStep() const { return m_minStep; }
  void SetMinStep(double seconds) { m_minStep = seconds; }
  double GetMaxStep() const { return m_maxStep; }
  void SetMaxStep(double seconds) { m_maxStep = seconds; }
  double GetTimescale() const { return m_timescale; }
  void SetTimescale(double timescale) { m_timescale = timescale; }
  bool IsPaused() const { return m_paused; }
  void SetPaused(bool paused) { m_paused = paused; }

  // The default limits: the most negative and most positive single-precision
  // values.
  static constexpr double kLowestStep = -static_cast<double>(std::numeric_limits<float>::max());
  static constexpr double kHighestStep = static_cast<double>(std::numeric_limits<float>::max());

 private:
  double m_totalTime = 0.0;
  double m_lastStep = 0.0;
  double m_minStep = kLowestStep;
  double m_maxStep = kHighestStep;
  double m_timescale = 1.0;
  bool m_paused = false;
  Clock* m_parent = nullptr;
  std::vector<Clock*> m_children;
};

}  // namespace tesk
