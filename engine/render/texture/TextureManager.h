#pragma once
// TextureManager: the texture registry ("Texture System"), the one place
// where the program asks for a texture by name. It keeps every live
// texture under its composite name, creates missing ones through the
// renderer, and decides by loading channels which textures are on the
// graphics device.
//
//   TextureManager* textures = TextureManager::Get();
//   Texture* logo = textures->GetTexture(TeskPath("GameDataPath", "gfx/logo"));   // no extension
//
// Names: the alias ignores letter case, the relative name does not
// ("gfx/a" and "gfx/A" are two textures); a name ending in a codec's
// extension (".png", ".jpg", ".tga", ".dds") is an assertion failure.
//
// Loading channels (bit masks chosen by the loaders: menus and freeplay
// levels 1, adventure levels and maps 5):
//
//   loader thread:  textures->SetLoadingChannel(1);      // forgets what channel 1 wanted
//                   textures->GetTexture(...);            // each answer is tagged with channel 1
//                   textures->LoadChannelImages();        // decodes the tagged textures' files
//   main thread:    (after the loader finished)
//                   textures->CommitRegisteredTextures(); // releases unwanted textures, creates the rest
//
// The map and the channel masks are guarded by one lock, which is never
// held while a file is decoded or the device is used, so the main thread
// may look up and draw while a loader thread decodes. Textures are deleted
// only at shutdown, after the loaders have finished.
//
// Console commands: "ReloadTextures" (files whose time changed),
// "ForceReloadTextures" and "DumpTextureMemory <fileName>" (into the Logs folder).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/files/TeskPath.h"
#include "engine/render/texture/TextureParams.h"

namespace tesk {

class PlatformRenderer;
class Texture;

class TextureManager : public SubsystemImplementation {
public:
    // `renderer` makes the textures; null uses the running renderer (GetRenderer()).
    explicit TextureManager(PlatformRenderer* renderer = nullptr);
    ~TextureManager() override;

    // The registry in use: the most recently made one that still exists.
    static TextureManager* Get();

    void Startup() override {}
    void Preload() override {}
    void Update() override {}
    // Deletes every texture still registered.
    void Shutdown() override;

    // The texture of that name, made (without reading its file) when new;
    // null for an empty name or when the renderer cannot make textures.
    Texture* GetTexture(const TeskPath& colour, const TextureParams* params = nullptr,
                        bool addToCurrentChannel = true);
    Texture* GetTextureWithAlpha(const TeskPath& colour, const TeskPath& alpha, const TextureParams* params = nullptr,
                                 bool addToCurrentChannel = true);

    // Called by the Texture constructors and destructor only.
    void RegisterTexture(const TeskPath& colour, const TeskPath& alpha, Texture* texture);
    void UnregisterTexture(Texture* texture);
    // The name the texture is registered under (an empty path when it is not).
    const TeskPath& GetTextureName(Texture* texture);
    // The colour path with "*" and the alpha path's relative name appended
    // when there is an alpha path.
    static TeskPath GetCompositePathName(const TeskPath& colour, const TeskPath& alpha);

    // The channel protocol (see above).
    void SetLoadingChannel(std::uint32_t channel);
    // On a loader thread asked to stop, decodes no further picture.
    void LoadChannelImages();
    void CommitRegisteredTextures();
    void TagWithCurrentChannel(Texture* texture);
    std::uint32_t GetCurrentChannel() const;

    void ReloadTextures();
    void ForceReloadTextures();
    // Writes every texture on the device with its bytes, then the totals of
    // each folder, to the file (a plain name, default
    // "textureMemoryDump.txt") in the Logs folder. False when the name is
    // refused or the file cannot be written.
    bool DumpTextureMemory(const std::string& fileName);

    // Every registered texture, in name order.
    std::vector<Texture*> GetTextures() const;
    std::size_t GetTextureCount() const;

private:
    // Keys are the alias in upper case, "\x01", then the composite relative
    // name: ordered by the alias ignoring letter case, then the relative name
    // byte by byte, and compared with plain byte compares.
    struct Entry {
        TeskPath name;   // the composite name
        Texture* texture;
    };
    using Map = std::map<std::string, Entry, std::less<>>;
    static void MakeKey(const TeskPath& colour, const TeskPath& alpha, std::string& key);
    Texture* Lookup(const std::string& key, bool tag);

    PlatformRenderer* m_renderer;
    mutable std::mutex m_lock;   // m_managedTextures, channel masks, m_currentChannel
    std::recursive_mutex m_makeLock;   // held while a texture is made (GetTexture)
    Map m_managedTextures;
    std::unordered_map<std::string, Texture*> m_index;   // the same keys, for lookups by name
    TextureParams m_defaultParams;
    std::uint32_t m_currentChannel = 0;
    CommandHandle m_reloadCommand, m_forceReloadCommand, m_dumpCommand;
};

}  // namespace tesk
