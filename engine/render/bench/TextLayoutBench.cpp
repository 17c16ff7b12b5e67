// Laying out and drawing 2,000 characters of wrapped text in a box, the text
// of a full help screen: goal under 1 ms of CPU per frame. The renderer only
// counts the glyph quads, so the figure is the layout's and the text
// drawing's own cost.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/RecordingRenderer.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/tests/FontTestSupport.h"

namespace tesk {
namespace {

class CountingRenderer : public RecordingRenderer {
public:
    void DrawTexturedRect2d(Texture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&, float,
                            const Vector2&, const Rgba&) override {
        ++quads;
    }
    long quads = 0;
};

void WrappedTextInABox(benchmark::State& state) {
    fonttest::FontFixture fixture;
    std::u16string letters;
    for (char16_t c = u' '; c < 127; ++c) letters += c;
    fixture.UniformFont("Engine", letters, 0.5f);
    fonttest::RunningFontSystem fonts;
    Font* font = fonts->GetEngineFont();
    // Words of 3 to 9 letters, a line break now and then.
    std::u16string text;
    for (int i = 0; text.size() < 2000; ++i) {
        text.append(static_cast<std::size_t>(3 + i % 7), static_cast<char16_t>(u'a' + i % 26));
        text += (i % 23 == 22) ? u"\\n" : u" ";
    }
    text.resize(2000);
    CountingRenderer renderer;
    const AABB2d box(40, 40, 600, 480);
    for (auto _ : state) {
        renderer.DrawTextInBox(box, text, Rgba::kWhite, 16.0f, font, 1, 1);
        benchmark::ClobberMemory();
    }
    state.counters["quads/frame"] = static_cast<double>(renderer.quads) / static_cast<double>(state.iterations());
}
BENCHMARK(WrappedTextInABox)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesk
