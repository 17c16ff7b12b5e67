// What the device does with a large opaque draw, frame after frame: drawn,
// kept once it came in two frames running, then copied while it stays the
// same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/d3d8/RepeatedDrawMemo.h"

namespace tesk {
namespace {

using Action = RepeatedDrawMemo::Action;

std::vector<std::uint8_t> Described(char what) { return std::vector<std::uint8_t>(40, static_cast<std::uint8_t>(what)); }

// Each frame a string of draws ("AB": A, then B); the answers as a string of
// their own: d(raw), k(eep), c(opy).
std::string Answers(RepeatedDrawMemo& memo, const std::vector<std::string>& frames, std::uint64_t firstFrame = 1) {
    std::string answers;
    std::uint64_t frame = firstFrame;
    for (const std::string& draws : frames) {
        if (!answers.empty()) answers += ' ';
        for (char what : draws) {
            const Action a = memo.Decide(Described(what), frame);
            answers += a == Action::Draw ? 'd' : a == Action::Keep ? 'k' : 'c';
        }
        ++frame;
    }
    return answers;
}

TEST(RepeatedDrawMemo, KeepsADrawSeenTwoFramesRunningAndCopiesItWhileItStaysTheSame) {
    const struct {
        const char* what;
        std::vector<std::string> frames;
        const char* answers;
    } cases[] = {
        {"the same draw every frame", {"A", "A", "A", "A"}, "d k c c"},
        {"a draw that changes every frame (a scrolling map)", {"A", "B", "C", "D"}, "d d d d"},
        {"a draw missing from a frame between", {"A", "", "A", "A"}, "d  d k"},
        {"the same draw twice in a frame", {"AA", "AA"}, "dd kc"},
        {"two backdrops in a frame: the first keeps the picture", {"AB", "AB", "AB"}, "dd kd cd"},
        {"a new backdrop once the kept one is no longer drawn", {"A", "A", "B", "B", "B"}, "d k d k c"},
        {"the kept draw comes back after another was kept", {"A", "A", "B", "B", "B", "A", "A"}, "d k d k c d k"},
        {"a changed draw is drawn, then kept anew", {"A", "A", "A", "B", "B", "B"}, "d k c d k c"},
    };
    for (const auto& c : cases) {
        RepeatedDrawMemo memo;
        EXPECT_EQ(Answers(memo, c.frames), c.answers) << c.what;
    }
}

TEST(RepeatedDrawMemo, OnlyTheLastFewDrawsAreRememberedAsCandidates) {
    // Five different draws a frame: the first is pushed out before it comes
    // again, the others are kept in turn as the kept one falls out of use.
    RepeatedDrawMemo memo;
    EXPECT_EQ(Answers(memo, {"ABCDE", "ABCDE"}), "ddddd ddddd");
    RepeatedDrawMemo four;
    EXPECT_EQ(Answers(four, {"ABCD", "ABCD", "ABCD"}), "dddd kddd cddd");
}

TEST(RepeatedDrawMemo, TheKeptPictureGoesIdleWithoutCopiesAndIsForgotten) {
    RepeatedDrawMemo memo;
    EXPECT_FALSE(memo.Holds());
    EXPECT_EQ(Answers(memo, {"A", "A", "A"}), "d k c");
    EXPECT_TRUE(memo.Holds());
    EXPECT_FALSE(memo.Idle(3 + RepeatedDrawMemo::kIdleFrames));
    EXPECT_TRUE(memo.Idle(4 + RepeatedDrawMemo::kIdleFrames));
    memo.Forget();
    EXPECT_FALSE(memo.Holds());
    EXPECT_FALSE(memo.Idle(1000));
    // Forgotten: the picture is drawn again before it is copied.
    EXPECT_EQ(Answers(memo, {"A", "A", "A"}, 200), "d k c");
}

}  // namespace
}  // namespace tesk
