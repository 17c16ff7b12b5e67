#pragma once
// A large opaque draw that each frame repeats unchanged (a backdrop behind
// everything else) costs a software rasterizer its whole filtered area every
// frame. The device keeps the pixels of one such draw in a picture the size
// of the target and, for as long as the draw stays the same, copies them
// back texel for texel over the same triangles: the same pixels, for a
// fraction of the work.
//
// RepeatedDrawMemo is the bookkeeping, without any graphics object: the
// device describes each eligible draw as bytes (its states, vertices and
// indices) and asks, with the number of the frame it belongs to, what to do
// with it. A draw is kept once it has come in two frames running (a picture
// that moves, such as a scrolling map, is never copied into the kept one);
// a draw kept and still in use is not pushed out by another (two backdrops
// in one frame do not take turns). Idle() tells when the kept picture has
// gone unused long enough that its memory is better let go.
#include <cstdint>
#include <vector>

namespace tesk {

class RepeatedDrawMemo {
public:
    enum class Action {
        Draw,   // draw it as asked
        Keep,   // draw it into the kept picture, then copy it from there
        Copy,   // copy it from the kept picture
    };
    // Frames without a copy after which the kept picture is idle.
    static constexpr std::uint64_t kIdleFrames = 120;

    Action Decide(const std::vector<std::uint8_t>& description, std::uint64_t frame);
    bool Holds() const { return m_holds; }
    bool Idle(std::uint64_t frame) const { return m_holds && frame > m_keptUsed + kIdleFrames; }
    // The kept picture is gone (released, or its device lost): nothing is
    // copied until a draw is kept again.
    void Forget();

private:
    struct Seen {
        std::vector<std::uint8_t> description;
        std::uint64_t frame = 0;
    };
    static constexpr std::size_t kCandidates = 4;   // the draws of the last frames that may be kept next
    std::vector<std::uint8_t> m_kept;
    std::uint64_t m_keptUsed = 0;
    bool m_holds = false;
    std::vector<Seen> m_candidates;
};

}  // namespace tesk
