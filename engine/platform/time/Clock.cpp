/*
 * Clocks form a tree in which each clock holds a raw, non-owning parent pointer and a list of raw
 * child pointers. Update works down from the root: each clock works out its own step, adds it to
 * its total, then passes that step as the input seconds to its children in list order.
 * AddChildClock and RemoveChildClock are the only places that change both sides of a link. The
 * constructor, SetParent and the destructor all go through them.
 */
#include "engine/platform/time/Clock.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace tesk {

Clock::Clock(Clock* parent) {
  if (parent) parent->AddChildClock(this);
}

// The copy is needed because RemoveChildClock erases from m_children while the loop runs. Children
// keep their relative order when appended to the grandparent, as TreeKeepsOrder expects.
Clock::~Clock() {
  // Children move up to this clock's parent (or lose theirs).
  std::vector<Clock*> children = m_children;
  for (Clock* child : children) {
    RemoveChildClock(child);
    if (m_parent) m_parent->AddChildClock(child);
  }
  if (m_parent) m_parent->RemoveChildClock(this);
}

// A paused clock passes 0 to its children and skips the clamps. A running clock clamps timescale ×
// seconds to [m_minStep, m_maxStep]. For example, a child with min step 0.01 under a paused parent
// still advances 0.01 per update.
void Clock::Update(double seconds) {
  double step = 0.0;
  if (!m_paused) {
    step = m_timescale * seconds;
    if (step > m_maxStep) {
      step = m_maxStep;
    } else if (step < m_minStep) {
      step = m_minStep;
    }
  }
  m_lastStep = step;
  m_totalTime += step;
  for (Clock* child : m_children) child->Update(step);
}

// Passing the current parent removes and re-adds the clock, which moves it to the end of the
// sibling list. Passing nullptr makes the clock a root.
void Clock::SetParent(Clock* parent) {
  if (m_parent) m_parent->RemoveChildClock(this);
  m_parent = nullptr;
  if (parent) parent->AddChildClock(this);
}

// Adding the same child twice goes to AssertionFailure. The tests expect that to throw
// TeskException.
void Clock::AddChildClock(Clock* child) {
  if (std::find(m_children.begin(), m_children.end(), child) != m_children.end()) {
    AssertionFailure(49, "Clock", kAssertAllBuilds, "",
                     "Internal engine error: called AddChildClock with a clock that already "
                     "belongs to this one!");
  }
  m_children.push_back(child);
  child->m_parent = this;
}

// Removing a clock that is not a child asserts the same way. On success the child becomes
// parentless.
void Clock::RemoveChildClock(Clock* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) {
    AssertionFailure(64, "Clock", kAssertAllBuilds, "",
                     "Internal engine error: called RemoveChildClock with a clock that doesn't "
                     "belong to this one!");
  }
  m_children.erase(it);
  child->m_parent = nullptr;
}

}  // namespace tesk
