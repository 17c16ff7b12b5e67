#pragma once
// The looping frames a figure on the campaign map plays (a thief, a placed
// sun disc): the numbered pictures under its animation path, 18 a second.
//
//   m_animation = MakeMapFigureAnimation(m_name, m_animationPath);

#include <memory>
#include <string>

namespace tesk {

class AnimSequence;

std::unique_ptr<AnimSequence> MakeMapFigureAnimation(const std::string& name, const std::string& animationPath);

}  // namespace tesk
