#pragma once
// FontSystem: owns every loaded font. A font is read on the first GetFont of
// its key and lives until shutdown; the engine font "Engine" is loaded at
// start-up for the engine's own read-outs, and the game may set a current
// font that stands in wherever no font is given.
//
//   Font* font = GetFontSystem()->GetFont(FontKey("Zemti3"));
//   Vector2 size = GetFontSystem()->GetTextSize(u"Score", font, 24.0f);
//
// A font file with a syntax error is reported (the data-file report, which
// may ask whether to go on) and the caller gets the current font. The key
// is remembered as failed: later GetFonts give the current font at once,
// without reading or reporting the files again, until the fonts are
// reloaded (the font system shut down and started again).
//
// The registry is locked: fonts may be asked for on loader threads (the
// start-up preload, menu loading) while the main thread draws.
#include <map>
#include <set>

#include "engine/core/Mutex.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/FontKey.h"

namespace tesk {

class FontSystem : public SubsystemImplementation {
public:
    FontSystem() = default;
    ~FontSystem() override;

    void Startup() override;
    void Preload() override {}
    void Shutdown() override;
    void Update() override {}

    // The engine font; fatal when there is none.
    Font* GetEngineFont() const;
    void SetCurrentFont(Font* font) { m_currentFont = font; }
    // The current font, else the engine font.
    Font* GetCurrentFont() const;

    // With a null font the current font measures.
    Vector2 GetTextSize(const UnicodeString& text, Font* font, float height) const;
    float GetWrappedTextHeight(const UnicodeString& text, float maxWidth, Font* font, float lineHeight) const;

    // Reads a font that is not loaded yet; a loaded key is an engine error.
    Font* LoadFont(const FontKey& key);
    // The loaded font, else LoadFont; a font that fails to read gives the
    // current font (or null before start-up).
    Font* GetFont(const FontKey& key);

private:
    std::map<FontKey, Font*> m_fonts;
    std::set<FontKey> m_failedFonts;
    Font* m_engineFont = nullptr;
    Font* m_currentFont = nullptr;
    mutable Mutex m_lock;
};

// "Font System", update priority 4; it starts after "FileSystem" and the
// "Texture System".
SubsystemBase<FontSystem>& GetFontSubsystem();
// The running font system, or null.
FontSystem* GetFontSystem();

}  // namespace tesk
