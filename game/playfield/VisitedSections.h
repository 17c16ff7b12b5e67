#pragma once
// VisitedSections: the small set of sections a walk along the track's links
// has passed, so that walks over looping links end. Most walks pass a few
// sections, so a flat list searched in order beats a tree.

#include <algorithm>
#include <vector>

namespace tesk {

class TrackSection;

class VisitedSections {
 public:
  // False when the section was visited already.
  bool Insert(const TrackSection* section) {
    if (Contains(section)) return false;
    m_sections.push_back(section);
    return true;
  }
  bool Contains(const TrackSection* section) const {
    return std::find(m_sections.begin(), m_sections.end(), section) != m_sections.end();
  }

 private:
  std::vector<const TrackSection*> m_sections;
};

}  // namespace tesk
