/*
 * Keeps the font registry behind the subsystem object and its lock. GetFont returns a loaded font,
 * loads an unknown one through LoadFont, and falls back to the current or engine font for keys
 * whose loading threw. Fonts are owned as raw pointers and deleted at shutdown or destruction.
 */
#include "engine/render/font/FontSystem.h"

#include "engine/core/Assert.h"
#include "engine/core/TeskException.h"
#include "engine/core/engineCommon.h"

namespace tesk {

namespace {
Subsystem<FontSystem>& FontSubsystemObject() {
    // Function-local, so a call from any file's static initialisation finds it constructed; the
    // namespace-scope reference below also creates it when this file's variables are initialised.
    static Subsystem<FontSystem> subsystem("Font System", 4, {.dependencies = {"FileSystem", "Texture System"}});
    return subsystem;
}
[[maybe_unused]] SubsystemBase<FontSystem>& g_fontSubsystem = FontSubsystemObject();
}  // namespace

SubsystemBase<FontSystem>& GetFontSubsystem() { return FontSubsystemObject(); }
FontSystem* GetFontSystem() { return FontSubsystemObject().Get(); }

FontSystem::~FontSystem() {
    for (auto& [key, font] : m_fonts) delete font;
}

void FontSystem::Startup() { m_engineFont = GetFont(FontKey("Engine", 0)); }

void FontSystem::Shutdown() {
    ScopedLock lock(m_lock);
    m_engineFont = nullptr;
    m_currentFont = nullptr;
    // The map is cleared after deleting, so the destructor, which deletes whatever the map still
    // holds, does not delete these again.
    for (auto& [key, font] : m_fonts) delete font;
    m_fonts.clear();
    m_failedFonts.clear();
}

Font* FontSystem::GetEngineFont() const {
    TESK_ASSERT(m_engineFont, "FontSystem", "Internal engine error: GetEngineFont() failed; m_engineFont was NULL!");
    return m_engineFont;
}

Font* FontSystem::GetCurrentFont() const { return m_currentFont ? m_currentFont : GetEngineFont(); }

Vector2 FontSystem::GetTextSize(const UnicodeString& text, Font* font, float height) const {
    return (font ? font : GetCurrentFont())->GetTextSize(text, height);
}

float FontSystem::GetWrappedTextHeight(const UnicodeString& text, float maxWidth, Font* font,
                                       float lineHeight) const {
    return (font ? font : GetCurrentFont())->GetWrappedTextHeight(text, maxWidth, lineHeight);
}

Font* FontSystem::LoadFont(const FontKey& key) {
    ScopedLock lock(m_lock);
    if (m_fonts.count(key)) {
        std::string message;
        FormatToString(message, "FontSystem::LoadFont() was called on an already-loaded font (\"%s\")!",
                       key.name.c_str());
        throw TeskException(message, "Internal Engine Error - Font System");
    }
    // If the constructor throws, nothing enters m_fonts, so a failed load leaves the registry as
    // it was.
    Font* font = new Font(key);
    m_fonts[key] = font;
    return font;
}

Font* FontSystem::GetFont(const FontKey& key) {
    ScopedLock lock(m_lock);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    if (!m_failedFonts.count(key)) {
        try {
            return LoadFont(key);
        } catch (const TeskException& e) {
            // Reported once: remembered before the report, which may throw on.
            m_failedFonts.insert(key);
            e.Report();
        }
    }
    // Before Startup, or when the engine font itself failed, both are null and so is the answer.
    if (m_currentFont) return m_currentFont;
    return m_engineFont;
}

}  // namespace tesk
