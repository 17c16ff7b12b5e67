#pragma once
// What the font tests share: ".fontdef" files in a file system held in
// memory, page pictures that exist only as sizes, and a font system started
// and stopped around each test.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/files/MemoryFileTree.h"
#include "engine/files/TeskPath.h"
#include "engine/render/Texture.h"
#include "engine/render/font/FontPages.h"
#include "engine/render/font/FontSystem.h"

namespace tesk::fonttest {

// A page picture of a size only, outside the texture registry.
class FakePage : public Texture {
public:
    FakePage(std::uint32_t w, std::uint32_t h) : Texture(Unregistered{}, TextureParams{}) {
        SetSize(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), static_cast<std::int32_t>(w * h * 4));
    }
    bool IsLoaded() const override { return true; }
    bool CreateHardwareTexture(ImageData*, ImageData*, const TextureParams&) override { return true; }
    void ReleaseHardwareTexture() override {}
};

class FontFixture {
public:
    FontFixture() : data(fs.AddMemoryTree("GameDataPath")) {
        SetFontPageLoader([this](const TeskPath& page) -> Texture* {
            asked.push_back(page.GetRootAlias() + ":/" + page.GetRelativePath());
            auto it = pages.find(page.GetRelativePath());
            return it == pages.end() ? nullptr : &it->second;
        });
    }
    ~FontFixture() { SetFontPageLoader({}); }

    void FontFile(const std::string& fileName, const std::string& text) {
        data.SetFile("locale/fonts/" + fileName + ".fontdef", text);
    }
    void Page(const std::string& name, std::uint32_t w, std::uint32_t h) {
        pages.emplace(std::piecewise_construct, std::forward_as_tuple("locale/fonts/" + name), std::forward_as_tuple(w, h));
    }
    // A font whose every listed character is a glyph of the given advance
    // (in line heights) on one 100 x 100 page at pixel height 100.
    void UniformFont(const std::string& name, const std::u16string& characters, float advance) {
        std::string text = "Font {\n";
        for (char16_t c : characters) {
            std::string utf8 = c == u'"' ? "\"" : std::string(1, static_cast<char>(c));
            text += "  FontChar \"" + utf8 + "\" { FontPage 0 Position (0, 0) Size (" +
                    std::to_string(advance * 100.0f) + ", 100) ACWidths (0, 0) }\n";
        }
        text += "}\n";
        FontFile(name + "_Common", text);
        Page(name + "_Common0", 100, 100);
    }

    MemoryFileSystem fs;
    MemoryFileTree& data;
    std::map<std::string, FakePage> pages;
    std::vector<std::string> asked;
};

// Starts the font system (and with it the engine font) for the life of the
// object.
class RunningFontSystem {
public:
    RunningFontSystem() {
        GetFontSubsystem().Create();
        GetFontSubsystem().StartupSubsystem();
    }
    ~RunningFontSystem() {
        GetFontSubsystem().ShutdownSubsystem();
        GetFontSubsystem().Destroy();
    }
    FontSystem& operator*() const { return *GetFontSystem(); }
    FontSystem* operator->() const { return GetFontSystem(); }
};

}  // namespace tesk::fonttest
