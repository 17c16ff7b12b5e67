/*
 * Decides for each described draw whether to draw it, keep it or copy it. A draw seen in two
 * frames running becomes the kept one, unless the kept picture served this frame or the last.
 * Forget drops the kept description and leaves the candidates as they are.
 */
#include "compat/d3d8/RepeatedDrawMemo.h"

#include <algorithm>

namespace tesk {

RepeatedDrawMemo::Action RepeatedDrawMemo::Decide(const std::vector<std::uint8_t>& description, std::uint64_t frame) {
    if (m_holds && description == m_kept) {
        m_keptUsed = frame;
        return Action::Copy;
    }
    auto seen = std::find_if(m_candidates.begin(), m_candidates.end(),
                             [&](const Seen& s) { return s.description == description; });
    if (seen != m_candidates.end()) {
        const bool lastFrame = seen->frame + 1 == frame;
        seen->frame = frame;
        // The kept picture still serves another draw of this frame or the
        // last: this one is drawn as asked.
        const bool keptInUse = m_holds && m_keptUsed + 1 >= frame;
        // For example, a description first seen at frame 10 is Draw, at 11 it becomes Keep, and at
        // 12 Copy; seen at 10 and then 12, it stays Draw.
        if (!lastFrame || keptInUse) return Action::Draw;
        m_kept = description;
        m_keptUsed = frame;
        m_holds = true;
        m_candidates.erase(seen);
        return Action::Keep;
    }
    // When four candidates are held, the one seen longest ago gives way.
    if (m_candidates.size() == kCandidates) {
        m_candidates.erase(std::min_element(m_candidates.begin(), m_candidates.end(),
                                            [](const Seen& a, const Seen& b) { return a.frame < b.frame; }));
    }
    m_candidates.push_back({description, frame});
    return Action::Draw;
}

void RepeatedDrawMemo::Forget() {
    m_holds = false;
    m_kept.clear();
    m_keptUsed = 0;
}

}  // namespace tesk
