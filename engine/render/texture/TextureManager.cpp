/*
 * Keeps the texture registry: an ordered map from key to composite name and texture, plus a hash
 * index of the same keys, both guarded by m_lock. GetTextureWithAlpha builds a key and looks it
 * up. On a miss it makes creation one-at-a-time under m_makeLock and asks the renderer for the
 * texture, which registers itself through RegisterTexture. Loading channels live as bits on each
 * texture: SetLoadingChannel clears a channel's bits, lookups set them, LoadChannelImages decodes
 * tagged textures, and CommitRegisteredTextures then releases or loads them. A global list of live
 * registries decides what Get returns.
 */
#include "engine/render/texture/TextureManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/EventSystem.h"
#include "engine/core/FreedMemory.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"
#include "engine/image/Image.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/PlatformRenderer.h"
#include "engine/render/Texture.h"

namespace tesk {

namespace {

// Every registry that exists, oldest first; the last is the one in use.
std::atomic<TextureManager*> g_current{nullptr};
// g_live changes only under g_liveLock; g_current is atomic so Get can read it without the lock.
std::mutex g_liveLock;
std::vector<TextureManager*> g_live;

// A static object lets GetTextureName return a reference on a miss without it dangling.
const TeskPath& EmptyPath() {
    static const TeskPath empty;
    return empty;
}

// Strips spaces, tabs and double quotes from both ends, so the argument ` "dump.txt" ` becomes
// dump.txt; an argument made only of these characters becomes empty.
std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '"')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '"')) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

// Example: alias "gamedatapath", colour "gfx/logo", alpha "/gfx/mask" give
// "GAMEDATAPATH\x01gfx/logo*gfx/mask". Only ASCII a to z are upper-cased, and the relative names
// keep their case.
void TextureManager::MakeKey(const TeskPath& colour, const TeskPath& alpha, std::string& key) {
    key.clear();
    for (char c : colour.GetRootAlias()) key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    key.push_back('\x01');
    key += colour.GetRelativePath();
    const std::string& alphaName = alpha.GetRelativePath();
    if (!alphaName.empty()) {
        key.push_back('*');
        // An alpha name made only of slashes still adds the '*', with nothing after it.
        const std::size_t first = alphaName.find_first_not_of('/');
        if (first != std::string::npos) key.append(alphaName, first, std::string::npos);
    }
}

// The resolver goes through Get, so it answers from whichever registry is current when it is
// called, not necessarily this one.
TextureManager::TextureManager(PlatformRenderer* renderer) : m_renderer(renderer) {
    {
        std::lock_guard<std::mutex> hold(g_liveLock);
        g_live.push_back(this);
        g_current.store(this);
    }
    SetDataTextureResolver([](const TeskPath& path) -> Texture* {
        TextureManager* registry = TextureManager::Get();
        return registry ? registry->GetTexture(path) : nullptr;
    });
    // These lambdas capture this, which is why the destructor unregisters the commands before
    // anything else.
    RegisterConsoleCommand(m_reloadCommand, "ReloadTextures", [this](const std::string&) { ReloadTextures(); }, nullptr,
                           "Reload all out-of-date textures.", "");
    RegisterConsoleCommand(m_forceReloadCommand, "ForceReloadTextures",
                           [this](const std::string&) { ForceReloadTextures(); }, nullptr, "Reload all textures.", "");
    RegisterConsoleCommand(m_dumpCommand, "DumpTextureMemory",
                           [this](const std::string& arguments) { DumpTextureMemory(Trimmed(arguments)); }, nullptr,
                           "Create a file with all the current textures in memory. The file (a plain file name, "
                           "textureMemoryDump.txt when none is given) is written in the Logs folder.",
                           "DumpTextureMemory <fileName>");
}

TextureManager::~TextureManager() {
    UnregisterConsoleCommand(m_reloadCommand);
    UnregisterConsoleCommand(m_forceReloadCommand);
    UnregisterConsoleCommand(m_dumpCommand);
    {
        // Registries may end in any order: the one in use is again the
        // newest that is left.
        std::lock_guard<std::mutex> hold(g_liveLock);
        g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
        g_current.store(g_live.empty() ? nullptr : g_live.back());
    }
    // Only the bookkeeping is cleared here; textures are deleted only by Shutdown.
    std::lock_guard<std::mutex> hold(m_lock);
    m_managedTextures.clear();
    m_index.clear();
}

TextureManager* TextureManager::Get() { return g_current.load(); }

// Texture destructors call UnregisterTexture, which takes m_lock, so the deletes run on a copy of
// the list with the lock released.
void TextureManager::Shutdown() {
    std::vector<Texture*> textures = GetTextures();
    for (Texture* t : textures) delete t;
    std::lock_guard<std::mutex> hold(m_lock);
    m_managedTextures.clear();
    m_index.clear();
}

// Example: colour "gfx/logo" with alpha "//gfx/mask" becomes "gfx/logo*gfx/mask", keeping the
// colour path's alias.
TeskPath TextureManager::GetCompositePathName(const TeskPath& colour, const TeskPath& alpha) {
    TeskPath composite = colour;
    const std::string& alphaName = alpha.GetRelativePath();
    if (!alphaName.empty()) {
        const std::size_t first = alphaName.find_first_not_of('/');
        composite.SetRelativePath(colour.GetRelativePath() + "*" +
                                  (first == std::string::npos ? std::string() : alphaName.substr(first)));
    }
    return composite;
}

Texture* TextureManager::Lookup(const std::string& key, bool tag) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_index.find(key);
    if (it == m_index.end()) return nullptr;
    // A texture is tagged only while a channel is set, and under m_lock, because the channel masks
    // share that lock.
    if (tag && m_currentChannel != 0) it->second->m_channelMask |= m_currentChannel;
    return it->second;
}

Texture* TextureManager::GetTexture(const TeskPath& colour, const TextureParams* params, bool addToCurrentChannel) {
    return GetTextureWithAlpha(colour, TeskPath(), params, addToCurrentChannel);
}

Texture* TextureManager::GetTextureWithAlpha(const TeskPath& colour, const TeskPath& alpha,
                                             const TextureParams* params, bool addToCurrentChannel) {
    const std::string& name = colour.GetRelativePath();
    // An empty name returns null before the extension check.
    if (name.empty()) return nullptr;
    // Most names have no '.' in their last part: no extension to check.
    const std::size_t dot = name.rfind('.');
    // The extension is checked only when the last dot comes after the last slash, so "gfx.v2/logo"
    // is not checked.
    if (dot != std::string::npos && (name.rfind('/') == std::string::npos || name.rfind('/') < dot))
        TESK_ASSERT(!Factory<ImageDataLoadSave>::IsValidName(GetPathExtension(colour)), "TextureManager",
                    "Trying to register texture '%s' with an extension, no extensions allowed when referencing data.",
                    name.c_str());
    const bool plain = alpha.GetRelativePath().empty();
    // The key buffer is per thread because loader and main threads call this at the same time.
    thread_local std::string key;   // keeps its room from call to call
    MakeKey(colour, alpha, key);
    // The first lookup skips m_makeLock, so finding an existing texture never waits on another
    // thread that is making one.
    if (Texture* found = Lookup(key, true)) return found;

    // One maker at a time, looking again once it has the turn: a loader
    // thread and the main thread asking for the same new name would
    // otherwise both make it, and the second registration is refused.
    std::lock_guard<std::recursive_mutex> making(m_makeLock);
    if (Texture* found = Lookup(key, true)) return found;
    // The renderer given at construction takes precedence. With neither renderer, null is returned
    // and nothing is registered.
    PlatformRenderer* renderer = m_renderer ? m_renderer : GetRenderer();
    if (!renderer) return nullptr;
    const TextureParams& use = params ? *params : m_defaultParams;
    Texture* made = plain ? renderer->CreateTextureFromFile(colour, use)
                          : renderer->CreateTextureFromFiles(colour, alpha, use);
    // A new texture was not in the index when Lookup would have tagged it, so it is tagged here.
    if (made && addToCurrentChannel) TagWithCurrentChannel(made);
    return made;
}

void TextureManager::RegisterTexture(const TeskPath& colour, const TeskPath& alpha, Texture* texture) {
    std::string key;
    MakeKey(colour, alpha, key);
    bool stored = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The entry goes into the map first and into the index only if that succeeded, so a
        // duplicate leaves both unchanged.
        stored = m_managedTextures.emplace(key, Entry{GetCompositePathName(colour, alpha), texture}).second;
        if (stored) m_index.emplace(std::move(key), texture);
    }
    // Nothing is stored for a name taken already; the assertion throws out
    // of the texture's constructor.
    TESK_ASSERT(stored, "TextureManager", "Trying to register texture '%s' that already exists.",
                colour.GetRelativePath().c_str());
}

// The search is linear by pointer. The index entry is erased through the map's key before the map
// entry that owns that key. An unknown pointer changes nothing.
void TextureManager::UnregisterTexture(Texture* texture) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_managedTextures.begin(); it != m_managedTextures.end(); ++it) {
        if (it->second.texture == texture) {
            m_index.erase(it->first);
            m_managedTextures.erase(it);
            return;
        }
    }
}

// The returned reference points into the map entry and stays valid only while the texture is
// registered.
const TeskPath& TextureManager::GetTextureName(Texture* texture) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const auto& [key, entry] : m_managedTextures)
        if (entry.texture == texture) return entry.name;
    return EmptyPath();
}

void TextureManager::SetLoadingChannel(std::uint32_t channel) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_currentChannel = channel;
    // Only the given bits are cleared, so only textures asked for again afterwards carry them: a
    // mask of 5 becomes 4 after SetLoadingChannel(1).
    for (auto& [key, entry] : m_managedTextures) entry.texture->m_channelMask &= ~channel;
}

void TextureManager::TagWithCurrentChannel(Texture* texture) {
    if (!texture) return;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_currentChannel != 0) texture->m_channelMask |= m_currentChannel;
}

std::uint32_t TextureManager::GetCurrentChannel() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_currentChannel;
}

// The list is gathered under m_lock and decoded without it, so the main thread can look up
// textures meanwhile. Every texture with any channel bit that is not on the device is gathered,
// not just the current channel's.
void TextureManager::LoadChannelImages() {
    std::vector<Texture*> wanted;
    std::uint32_t channel = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        channel = m_currentChannel;
        for (const auto& [key, entry] : m_managedTextures)
            if (entry.texture->m_channelMask != 0 && !entry.texture->m_onDevice) wanted.push_back(entry.texture);
    }
    LogSystem::Get().LogLevel(0x40000000, "Loading all registered texture images for channel %u...", channel);
    for (Texture* t : wanted) {
        // A loader thread asked to stop (the game quits) leaves the rest.
        if (ThreadRunnable::IsStopRequestedForCurrentThread()) break;
        // The main thread may have put it on the device meanwhile.
        std::lock_guard<std::recursive_mutex> hold(t->m_lock);
        if (!t->m_onDevice) t->LoadImageDataLocked();
    }
    LogSystem::Get().LogLevel(0x40000000, "Done loading all registered texture images.");
    std::lock_guard<std::mutex> hold(m_lock);
    // Resetting the channel stops later lookups from tagging textures.
    m_currentChannel = 0;
}

void TextureManager::CommitRegisteredTextures() {
    LogSystem::Get().Log("Commiting registered texture data to the graphics hardware...");
    std::vector<Texture*> textures = GetTextures();
    // Two full passes over the same snapshot: every texture gets its chance to release before any
    // gets its chance to load.
    for (Texture* t : textures) t->ReleaseIfUnused();
    for (Texture* t : textures) t->LoadIfUsed();
    for (Texture* t : textures)
        if (t->HasImageData())
            LogSystem::Get().LogColored(Rgba::kRed, "Texture '%s' image still loaded after registration.",
                                        t->GetColorPath().GetRelativePath().c_str());
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Reset so lookups made after the commit are not tagged.
        m_currentChannel = 0;
    }
    // The loading step that registered these is over: the decoded pictures
    // and file buffers it freed go back to the system rather than staying
    // resident in holes of the heap.
    ReturnFreedMemory();
}

void TextureManager::ReloadTextures() {
    PlatformFileSystem* fs = GetFileSystem();
    for (Texture* t : GetTextures()) {
        // Without a file system the time is 0, so only textures whose stamp is non-zero reload.
        // Any difference, older or newer, triggers a reload.
        const std::uint64_t time = fs ? fs->GetFileModificationTime(t->GetImageFilePath()) : 0;
        if (time != t->GetTimeStamp()) {
            t->Release();
            t->Load();
        }
    }
}

void TextureManager::ForceReloadTextures() {
    NamedParams params;
    // The event's handlers run before any texture is released.
    EventSystem::Get().FireEvent("CookAssets", &params);
    const std::vector<Texture*> textures = GetTextures();
    // Every texture is released before any is loaded again.
    for (Texture* t : textures) t->Release();
    for (Texture* t : textures) t->Load();
}

bool TextureManager::DumpTextureMemory(const std::string& fileName) {
    std::string name = fileName.empty() ? std::string("textureMemoryDump.txt") : fileName;
    // Any slash, backslash or ".." anywhere rejects the name: "logs/a.txt" and "a..txt" are
    // refused, "dump.txt" is accepted.
    const bool plain = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                       name.find("..") == std::string::npos;
    if (!plain) {
        LogSystem::Get().LogColored(Rgba::kRed,
                                    "Error creating texture memory dump file '%s': give a plain file name; the file "
                                    "is written in the Logs folder.",
                                    name.c_str());
        return false;
    }
    // An existing file is truncated before anything is checked or written.
    TeskFileText file(TeskPath("Logs", name), kOpenWrite | kOpenTruncate);
    if (!file.IsOpen()) {
        LogSystem::Get().LogColored(Rgba::kRed, "Error creating texture memory dump file '%s'.", name.c_str());
        return false;
    }
    std::string text;
    std::map<TeskPath, std::uint64_t> folders;
    for (Texture* t : GetTextures()) {
        // Textures that are not loaded are left out of both the list and the folder totals.
        if (!t->IsLoaded()) continue;
        const TeskPath composite = t->GetCompositeName();
        const std::uint32_t bytes = t->GetMemoryUsage();
        text += composite.GetRootAlias() + ":/" + composite.GetRelativePath() + "\t" + std::to_string(bytes) + "\n";
        std::string folder = t->GetColorPath().GetRelativePath();
        // Each texture adds its bytes to every parent folder of its colour path: "gfx/ui/logo"
        // adds to "gfx/ui" and "gfx". A name with no slash adds to no folder.
        for (std::size_t slash = folder.rfind('/'); slash != std::string::npos && slash > 0;
             slash = folder.rfind('/')) {
            folder.resize(slash);
            folders[TeskPath(t->GetColorPath().GetRootAlias(), folder)] += bytes;
        }
    }
    for (const auto& [folder, bytes] : folders)
        text += folder.GetRootAlias() + ":/" + folder.GetRelativePath() + "\t" + std::to_string(bytes) + "\n";
    // With no loaded textures nothing is written, which counts as success and leaves the truncated
    // file empty.
    const bool written = text.empty() || file.Write(text.data(), text.size());
    if (!written) LogSystem::Get().LogColored(Rgba::kRed, "Error writing texture memory dump file '%s'.", name.c_str());
    return written;
}

// A copy in key order, so callers can work on the textures without holding m_lock.
std::vector<Texture*> TextureManager::GetTextures() const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Texture*> all;
    all.reserve(m_managedTextures.size());
    for (const auto& [key, entry] : m_managedTextures) all.push_back(entry.texture);
    return all;
}

std::size_t TextureManager::GetTextureCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_managedTextures.size();
}

}  // namespace tesk
