/*
 * Keeps the codec registry, a map from extension to creator guarded by a mutex, together with the
 * reading and writing steps that every codec shares. LoadFromFile opens the file and calls Load,
 * which reads the bytes into memory and passes them to the codec's Decode. Save calls Encode and
 * writes the result.
 */
#include "engine/image/ImageCodec.h"

#include <map>
#include <mutex>

#include "engine/core/NoCaseString.h"
#include "engine/files/TeskFile.h"
#include "engine/image/ImageCodecs.h"

namespace tesk {

namespace {

// Keys compare without letter case, so "PNG" and "png" find the same creator.
struct Registry {
    std::mutex lock;
    std::map<NoCaseString, Factory<ImageDataLoadSave>::Creator> creators;
};

Registry& TheRegistry() {
    // Built on the first call and filled with the four built-in creators; C++ runs this
    // initialisation once even when threads call at the same time.
    static Registry* registry = [] {
        auto* r = new Registry;
        r->creators[NoCaseString("jpg")] = [] { return std::make_unique<ImageDataLoadSaveJPG>(); };
        r->creators[NoCaseString("png")] = [] { return std::make_unique<ImageDataLoadSavePNG>(); };
        r->creators[NoCaseString("tga")] = [] { return std::make_unique<ImageDataLoadSaveTGA>(); };
        r->creators[NoCaseString("dds")] = [] { return std::make_unique<ImageDataLoadSaveDDS>(); };
        return r;
    }();
    return *registry;
}

}  // namespace

bool Factory<ImageDataLoadSave>::Register(const std::string& name, Creator creator) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Replaces any creator already stored under the same name.
    r.creators[NoCaseString(name)] = std::move(creator);
    return true;
}

std::unique_ptr<ImageDataLoadSave> Factory<ImageDataLoadSave>::Create(const std::string& name) {
    Creator creator;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> hold(r.lock);
        auto it = r.creators.find(NoCaseString(name));
        // A name stored with an empty creator gives null, like an unknown one.
        if (it == r.creators.end() || !it->second) return nullptr;
        creator = it->second;
    }
    // The creator runs after the lock is released, so a creator may use the registry itself
    // without locking the non-recursive mutex twice.
    return creator();
}

bool Factory<ImageDataLoadSave>::IsValidName(const std::string& name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.creators.count(NoCaseString(name)) != 0;
}

bool ImageDataLoadSave::LoadFromFile(const TeskPath& path, ImageData& image) {
    TeskFileBinary file(path, kOpenRead);
    if (!file.IsOpen()) return false;
    return Load(file, image);
}

bool ImageDataLoadSave::Load(TeskFile& file, ImageData& image) {
    const std::size_t size = file.GetSize();
    std::vector<std::uint8_t> bytes(size);
    const std::size_t got = size ? file.Read(bytes.data(), size) : 0;
    // A short read decodes only the bytes actually received.
    bytes.resize(got);
    return Decode(bytes.data(), bytes.size(), file.GetPath().GetRelativePath(), image);
}

bool ImageDataLoadSave::Save(TeskFile& file, const ImageData& image) {
    std::vector<std::uint8_t> bytes;
    if (!Encode(image, file.GetPath().GetRelativePath(), bytes)) return false;
    // An empty encoding counts as success without a write.
    return bytes.empty() || file.Write(bytes.data(), bytes.size());
}

}  // namespace tesk
