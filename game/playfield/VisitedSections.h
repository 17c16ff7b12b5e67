#pragma once
// VisitedSections: the set of sections a walk along the track's links has
// passed, so that walks over looping links end. Most walks pass a few
// sections, kept in a flat list; a long walk moves to a hash set, so that
// even a track of very many sections is walked in linear time.

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace tesk {

class TrackSection;

class VisitedSections {
 public:
  // False when the section was visited already.
  bool Insert(const TrackSection* section) {
    if (!m_many.empty()) return m_many.insert(section).second;
    if (std::find(m_few.begin(), m_few.end(), section) != m_few.end()) return false;
    m_few.push_back(section);
    if (m_few.size() > kFew) m_many.insert(m_few.begin(), m_few.end());
    return true;
  }
  bool Contains(const TrackSection* section) const {
    if (!m_many.empty()) return m_many.count(section) > 0;
    return std::find(m_few.begin(), m_few.end(), section) != m_few.end();
  }

 private:
  static constexpr std::size_t kFew = 16;
  std::vector<const TrackSection*> m_few;
  std::unordered_set<const TrackSection*> m_many;
};

}  // namespace tesk
