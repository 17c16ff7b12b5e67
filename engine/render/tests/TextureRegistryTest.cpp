// The texture registry and textures, on the recording renderer: names and
// keys, loading channels, files by extension and alpha pictures, the
// placeholder, reloading, the memory dump, refusal by the device, the data
// files' texture values, and a loader thread beside the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/core/TeskException.h"
#include "engine/core/Thread.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/image/Image.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "engine/image/tests/ImageTestSupport.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/RecordingTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/texture/TextureManager.h"
#include "testing/GameProcess.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

using imagetests::Bytes;
namespace fs = std::filesystem;

class TextureRegistry : public ::testing::Test {
protected:
    // The registry makes its textures through the recording renderer. The destructor shuts it down
    // even when a test already did.
    TextureRegistry() : registry(&renderer) {}
    ~TextureRegistry() override { registry.Shutdown(); }

    // A path under the GameDataPath alias, with the name kept as given.
    static TeskPath Data(const std::string& name) { return TeskPath("GameDataPath", name); }
    // Looks a name up with no alpha path. As the channel test shows, with add false a new name
    // still yields a texture, but it is not tagged with the current channel.
    RecordingTexture* Get(const std::string& name, bool add = true) {
        return static_cast<RecordingTexture*>(registry.GetTexture(Data(name), nullptr, add));
    }
    // True if any captured log line contains the text anywhere.
    bool HasLine(const std::string& text) const {
        for (const std::string& line : log.Texts())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    imagetests::TestFileSystem files;
    RecordingRenderer renderer;
    TextureManager registry;
    testing::LogCapture log;
};

// The registry in use is the newest one that still exists, whatever order
// registries end in: never one that has ended.
TEST(TextureRegistryInUse, IsTheNewestLeftWhateverOrderTheyEndIn) {
    RecordingRenderer renderer;
    TextureManager* const before = TextureManager::Get();
    {
        auto first = std::make_unique<TextureManager>(&renderer);
        auto second = std::make_unique<TextureManager>(&renderer);
        EXPECT_EQ(TextureManager::Get(), second.get());
        first.reset();  // the older one ends first
        EXPECT_EQ(TextureManager::Get(), second.get());
        second.reset();
        EXPECT_EQ(TextureManager::Get(), before);

        auto third = std::make_unique<TextureManager>(&renderer);
        auto fourth = std::make_unique<TextureManager>(&renderer);
        fourth.reset();  // the newest ends first
        EXPECT_EQ(TextureManager::Get(), third.get());
    }
    EXPECT_EQ(TextureManager::Get(), before);
}

// The relative path is case-sensitive but the alias is not. The picture with an alpha is a third
// entry named "gfx/a*gfx/m", so the count is 3 before any extension is tried.
TEST_F(TextureRegistry, NamesAreKeysWithCaseAndAlpha) {
    Texture* a = Get("gfx/a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Get("gfx/a"), a);
    EXPECT_EQ(registry.GetTexture(TeskPath("gamedatapath", "gfx/a")), a) << "the alias ignores case";
    Texture* upper = Get("gfx/A");
    EXPECT_NE(upper, a) << "gfx/a and gfx/A are two textures";
    Texture* withAlpha = registry.GetTextureWithAlpha(Data("gfx/a"), Data("gfx/m"));
    EXPECT_NE(withAlpha, a);
    EXPECT_EQ(registry.GetTextureName(withAlpha).GetRelativePath(), "gfx/a*gfx/m");
    EXPECT_EQ(registry.GetTextureName(a).GetRelativePath(), "gfx/a");
    EXPECT_EQ(registry.GetTextureCount(), 3u);

    // An empty name gives null instead of a texture.
    EXPECT_EQ(registry.GetTexture(Data("")), nullptr);
    // A known picture extension in any case is refused with a TeskException. ".bmp" is kept as
    // part of the name and makes a fourth texture.
    for (const char* name : {"gfx/a.png", "gfx/a.PNG", "gfx/a.dds", "gfx/b.jpg", "gfx/c.Tga"}) {
        try {
            registry.GetTexture(Data(name));
            ADD_FAILURE() << name << " must be refused";
        } catch (const TeskException& e) {
            EXPECT_NE(std::string(e.what()).find("no extensions allowed when referencing data"), std::string::npos);
        }
    }
    EXPECT_NE(Get("gfx/a.bmp"), nullptr);
    EXPECT_EQ(registry.GetTextureCount(), 4u);
    // A second texture under a taken name is refused and not stored.
    EXPECT_THROW(RecordingTexture(Data("gfx/a"), TeskPath(), TextureParams{}), TeskException);
    EXPECT_EQ(registry.GetTextureCount(), 4u);
}

// A channel is a bit mask. A lookup made while one is set ORs it into the texture's mask, and
// LoadChannelImages decodes the tagged pictures and resets the current channel to 0.
// CommitRegisteredTextures puts them on the device, drops the decoded data and releases textures
// whose mask is empty.
TEST_F(TextureRegistry, ChannelProtocol) {
    files.Put("gfx/menu.png", imagetests::RgbPng(2, 2, 1, 2, 3));
    files.Put("gfx/level.png", imagetests::RgbPng(2, 2, 4, 5, 6));

    registry.SetLoadingChannel(1);
    RecordingTexture* menu = Get("gfx/menu");
    EXPECT_EQ(menu->GetChannelMask(), 1u);
    registry.LoadChannelImages();
    EXPECT_TRUE(menu->HasImageData());
    EXPECT_EQ(registry.GetCurrentChannel(), 0u);
    registry.CommitRegisteredTextures();
    EXPECT_TRUE(menu->IsLoaded());
    EXPECT_FALSE(menu->HasImageData());

    // Channel 5 adds bits 1 and 4; a later channel 1 removes only bit 1.
    registry.SetLoadingChannel(5);
    // Setting a channel first clears its bits from every texture. So menu loses bit 1, and only
    // the new lookup sets bits 1 and 4 on level.
    RecordingTexture* level = Get("gfx/level");
    EXPECT_EQ(level->GetChannelMask(), 5u);
    EXPECT_EQ(menu->GetChannelMask(), 0u) << "channel 5 forgets what it wanted before, bit 1 included";
    registry.LoadChannelImages();
    registry.CommitRegisteredTextures();
    EXPECT_FALSE(menu->IsLoaded()) << "nobody wants the menu picture any more";
    EXPECT_TRUE(level->IsLoaded());

    // Channel 1 clears bit 1 from level, leaving 4, which keeps it on the device.
    registry.SetLoadingChannel(1);
    EXPECT_EQ(level->GetChannelMask(), 4u);
    registry.LoadChannelImages();
    registry.CommitRegisteredTextures();
    EXPECT_TRUE(level->IsLoaded());

    // After a commit no channel is current: lookups tag nothing.
    EXPECT_EQ(registry.GetCurrentChannel(), 0u);
    EXPECT_EQ(Get("gfx/menu")->GetChannelMask(), 0u);

    // The add flag does not stop an existing texture from being tagged; it
    // does stop a new one.
    registry.SetLoadingChannel(1);
    // menu existed already, so even with add false it gets bit 1. gfx/new is made without a bit
    // until TagWithCurrentChannel adds it.
    EXPECT_EQ(Get("gfx/menu", false)->GetChannelMask(), 1u);
    EXPECT_EQ(Get("gfx/new", false)->GetChannelMask(), 0u);
    registry.TagWithCurrentChannel(Get("gfx/new", false));
    EXPECT_EQ(Get("gfx/new", false)->GetChannelMask(), 1u);

    // Channel 1 set, loaded and committed with no lookups releases what only it wanted.
    registry.LoadChannelImages();
    registry.CommitRegisteredTextures();
    EXPECT_TRUE(menu->IsLoaded());
    registry.SetLoadingChannel(1);
    registry.LoadChannelImages();
    registry.CommitRegisteredTextures();
    EXPECT_FALSE(menu->IsLoaded());
    EXPECT_TRUE(level->IsLoaded()) << "still wanted by bit 4";

    // Permanent textures stay.
    menu->SetPermanent();
    registry.CommitRegisteredTextures();
    EXPECT_TRUE(menu->IsLoaded());
    // This warning would mean decoded data outlived a commit.
    EXPECT_FALSE(HasLine("image still loaded after registration"));
}

// A level loaded again (a restart, the same map once more) asks its map's
// picture to be decoded ahead while the picture is still on the device: no
// copy of the pixels is decoded and kept beside it.
// A loader thread asked to stop (the game quits while a screen's pictures
// are decoded) decodes no further picture; the channel is given back.
TEST_F(TextureRegistry, ALoaderAskedToStopDecodesNoMorePictures) {
    files.Put("gfx/a.png", imagetests::RgbPng(2, 2, 1, 2, 3));
    files.Put("gfx/b.png", imagetests::RgbPng(2, 2, 4, 5, 6));
    registry.SetLoadingChannel(1);
    RecordingTexture* a = Get("gfx/a");
    RecordingTexture* b = Get("gfx/b");
    class Loader : public ThreadRunnable {
    public:
        explicit Loader(TextureManager& registry) : m_registry(registry) {}
        // The stop is requested before loading begins, so the loader sees it before its first
        // picture.
        void Run() override {
            RequestStop();
            m_registry.LoadChannelImages();
        }
        TextureManager& m_registry;
    } loader(registry);
    ThreadImplementation threads;
    // The thread is started and waited for before any check, so the pictures' state is read only
    // after the loader has finished.
    std::unique_ptr<Thread> thread = threads.CreateThread(loader, {}, "Loader");
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(thread->Wait());
    EXPECT_FALSE(a->HasImageData());
    EXPECT_FALSE(b->HasImageData());
    EXPECT_EQ(registry.GetCurrentChannel(), 0u);
    // The main thread is no loader: it decodes them.
    registry.SetLoadingChannel(1);
    Get("gfx/a");
    Get("gfx/b");
    registry.LoadChannelImages();
    EXPECT_TRUE(a->HasImageData());
    EXPECT_TRUE(b->HasImageData());
}

TEST_F(TextureRegistry, APictureOnTheDeviceIsNotDecodedAgain) {
    files.Put("gfx/back.png", imagetests::RgbPng(4, 4, 7, 8, 9));
    // The second pass looks the picture up and decodes it again while it is already on the device.
    // After each commit it is loaded, keeps no decoded data, and its width is still 4.
    for (int load = 0; load < 2; ++load) {
        registry.SetLoadingChannel(4);
        RecordingTexture* back = Get("gfx/back");
        EXPECT_TRUE(back->LoadImageData()) << "load " << load;
        registry.LoadChannelImages();
        registry.CommitRegisteredTextures();
        EXPECT_TRUE(back->IsLoaded()) << "load " << load;
        EXPECT_FALSE(back->HasImageData()) << "load " << load;
        EXPECT_EQ(back->GetWidth(), 4);
    }
    EXPECT_FALSE(HasLine("image still loaded after registration"));
}

// With both a .png and a .dds under one name, the .dds is used and created as tiled DXT1.
TEST_F(TextureRegistry, FilesByExtensionAndAlphaPictures) {
    files.Put("gfx/both.png", imagetests::RgbPng(2, 2, 255, 0, 0));
    files.Put("gfx/both.dds", imagetests::DxtDds(kFourCCDXT1, 4, 4, imagetests::SolidBlock(0x07E0, -1), true));
    RecordingTexture* both = Get("gfx/both");
    ASSERT_TRUE(both->Load());
    EXPECT_EQ(both->GetImageFilePath().GetRelativePath(), "gfx/both.dds");
    EXPECT_EQ(both->GetCreatedType(), IMAGE_DATA_DXT1_TILED);

    // A picture with an "_alpha" file beside it is created as RGBA, taking its alpha (60) from the
    // grey picture. It records the alpha path without an extension.
    files.Put("gfx/cut.jpg", imagetests::WriteJpeg(2, 2, 3, JCS_RGB, false, {200, 100, 50}));
    files.Put("gfx/cut_alpha.png", imagetests::GrayPng(2, 2, 60));
    RecordingTexture* cut = Get("gfx/cut");
    ASSERT_TRUE(cut->Load());
    EXPECT_EQ(cut->GetCreatedType(), IMAGE_DATA_RGBA);
    EXPECT_EQ(cut->GetCreatedPixel(1, 1).a, 60);
    EXPECT_EQ(cut->GetAlphaPath().GetRelativePath(), "gfx/cut_alpha");

    // The width reads as 1 before Load, and a lone grey TGA loads as grey with no alpha path.
    files.Put("gfx/plain.tga", imagetests::Concat(imagetests::TgaHeader(3, 1, 1, 8, 0x20), Bytes{9}));
    RecordingTexture* plain = Get("gfx/plain");
    EXPECT_EQ(plain->GetWidth(), 1);
    ASSERT_TRUE(plain->Load());
    EXPECT_EQ(plain->GetCreatedType(), IMAGE_DATA_GRAY);
    EXPECT_TRUE(plain->GetAlphaPath().GetRelativePath().empty());

    // An alpha picture of another size is logged and ignored.
    files.Put("gfx/odd.png", imagetests::RgbPng(4, 4, 1, 1, 1));
    files.Put("gfx/odd_alpha.png", imagetests::GrayPng(2, 2, 0));
    RecordingTexture* odd = Get("gfx/odd");
    ASSERT_TRUE(odd->Load());
    EXPECT_EQ(odd->GetCreatedType(), IMAGE_DATA_RGB);
    EXPECT_TRUE(HasLine("the alpha picture is ignored"));

    // A damaged file is reported and the next extension is tried.
    files.Put("gfx/broken.dds", Bytes(40, 7));
    files.Put("gfx/broken.png", imagetests::RgbPng(2, 2, 5, 5, 5));
    // The damaged .dds is logged, and the .png under the same name is loaded instead.
    RecordingTexture* broken = Get("gfx/broken");
    ASSERT_TRUE(broken->Load());
    EXPECT_EQ(broken->GetImageFilePath().GetRelativePath(), "gfx/broken.png");
    EXPECT_TRUE(HasLine("Could not read image 'gfx/broken.dds'"));
}

// A missing file gives width 0 until Load, which still succeeds with a warning and creates a 128 x
// 128 placeholder. At four bytes per pixel that is 65536 bytes.
TEST_F(TextureRegistry, MissingFilesDrawThePlaceholder) {
    RecordingTexture* none = Get("gfx/none");
    EXPECT_EQ(none->GetWidth(), 0);
    EXPECT_EQ(none->GetWidth(), 0);
    ASSERT_TRUE(none->Load());
    EXPECT_TRUE(HasLine("WARNING: Could not load image for texture 'gfx/none'"));
    EXPECT_EQ(none->GetWidth(), 128);
    EXPECT_EQ(none->GetMemoryUsage(), 65536u);
    const struct {
        int x, y;
        Rgba colour;
    } pixels[] = {
        {0, 0, Rgba(255, 0, 255)},     {127, 64, Rgba(255, 0, 255)}, {64, 126, Rgba(255, 0, 255)},
        {2, 2, Rgba(255, 255, 255)},   {3, 2, Rgba(0, 0, 255)},       {8, 8, Rgba(255, 255, 255)},
        {10, 8, Rgba(0, 0, 255)},      {9, 8, Rgba(255, 255, 255)},   {64, 64, Rgba(255, 255, 255)},
        {96, 64, Rgba(255, 255, 255)}, {64, 48, Rgba(0, 0, 255)},     {125, 125, Rgba(255, 255, 255)},
    };
    // Sampled pixels: magenta at the edges, white and blue inside.
    for (const auto& p : pixels) EXPECT_EQ(none->GetCreatedPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    // Release keeps the recorded size.
    none->Release();
    EXPECT_EQ(none->GetWidth(), 128) << "the size stays after a release";
}

// Only textures on the device are listed, each with its bytes (32 x 32 x 4 = 4096), followed by a
// total for every directory above it, so gfx and gfx/ui each show 4096. An empty name writes
// textureMemoryDump.txt in the logs directory.
TEST_F(TextureRegistry, DumpTextureMemory) {
    files.Put("gfx/ui/a.png", imagetests::RgbaPng(32, 32));
    files.Put("gfx/b.png", imagetests::RgbaPng(2, 2));
    Get("gfx/ui/a")->Load();
    Get("gfx/b");   // not on the device: not listed
    ASSERT_TRUE(registry.DumpTextureMemory(""));
    EXPECT_EQ(testing::ReadWholeFile(files.Logs() / "textureMemoryDump.txt"),
              "GameDataPath:/gfx/ui/a\t4096\nGameDataPath:/gfx\t4096\nGameDataPath:/gfx/ui\t4096\n");
    // Names with a directory part, "..", or an absolute path are refused and logged, and no file
    // appears above the logs directory.
    for (const char* refused : {"../escape.txt", "sub/dump.txt", "sub\\dump.txt", "..", "/etc/dump"}) {
        EXPECT_FALSE(registry.DumpTextureMemory(refused)) << refused;
        EXPECT_TRUE(HasLine("give a plain file name")) << refused;
    }
    EXPECT_FALSE(fs::exists(files.Logs().parent_path() / "escape.txt"));
    ASSERT_TRUE(registry.DumpTextureMemory("mine.txt"));
    EXPECT_TRUE(fs::exists(files.Logs() / "mine.txt"));
}

// ReloadTextures recreates only loaded textures whose file changed and skips ones never loaded.
// ForceReloadTextures recreates every texture, the never-loaded one included.
TEST_F(TextureRegistry, ReloadTexturesTakesChangedFilesOnly) {
    files.Put("gfx/r.png", imagetests::RgbPng(2, 2, 255, 0, 0));
    files.Put("gfx/s.png", imagetests::RgbPng(2, 2, 0, 0, 255));
    RecordingTexture* r = Get("gfx/r");
    RecordingTexture* s = Get("gfx/s");
    Get("gfx/never");   // never loaded: skipped
    ASSERT_TRUE(r->Load());
    ASSERT_TRUE(s->Load());
    registry.ReloadTextures();
    EXPECT_EQ(r->GetCreationCount(), 1);
    EXPECT_EQ(s->GetCreationCount(), 1);

    files.Put("gfx/r.png", imagetests::RgbPng(2, 2, 0, 255, 0));
    // The write time is moved 5 seconds ahead so the change is seen even when the rewrite lands
    // within the file system's time resolution.
    fs::last_write_time(files.Data() / "gfx/r.png", fs::last_write_time(files.Data() / "gfx/r.png") + std::chrono::seconds(5));
    registry.ReloadTextures();
    EXPECT_EQ(r->GetCreationCount(), 2);
    EXPECT_EQ(r->GetCreatedPixel(0, 0), Rgba(0, 255, 0));
    EXPECT_EQ(s->GetCreationCount(), 1);

    registry.ForceReloadTextures();
    EXPECT_EQ(s->GetCreationCount(), 2);
    EXPECT_TRUE(Get("gfx/never")->IsLoaded()) << "a forced reload puts every texture on the device";
}

TEST_F(TextureRegistry, ATextureTheDeviceRefusesIsReportedOnce) {
    files.Put("gfx/big.png", imagetests::RgbPng(2, 2, 1, 1, 1));
    RecordingTexture* big = Get("gfx/big");
    // A refused creation fails Load, marks the texture as failed on the device, and drops its
    // decoded data.
    big->SetRefuseCreation(true);
    EXPECT_FALSE(big->Load());
    EXPECT_TRUE(big->HasFailedOnDevice());
    EXPECT_FALSE(big->HasImageData());
    // After the mark, a second failed Load must add no new refusal line.
    log.Mark();
    EXPECT_FALSE(big->Load());
    EXPECT_FALSE(HasLine("could not be created")) << "reported once";
    big->SetRefuseCreation(false);
    // Release clears the failed mark, so Load tries the device again and now succeeds.
    big->Release();
    EXPECT_FALSE(big->HasFailedOnDevice());
    EXPECT_TRUE(big->Load());
}

TEST_F(TextureRegistry, TexturesMadeFromPicturesHoldThemUntilLoaded) {
    // Two RGB pixels, (1, 2, 3) then (4, 5, 6), so pixel (1, 0) reads back as (4, 5, 6).
    Image picture(ImageData(Bytes{1, 2, 3, 4, 5, 6}, IMAGE_DATA_RGB, 2, 1));
    picture.SetPaths(Data("gfx/made"), TeskPath());
    // The texture is registered under the picture's path and holds the decoded picture until Load
    // puts it on the device.
    auto* made = static_cast<RecordingTexture*>(renderer.CreateTextureFromImage(&picture, TextureParams{}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Get("gfx/made"), made) << "registered under the picture's name";
    EXPECT_TRUE(made->HasImageData());
    EXPECT_EQ(made->GetWidth(), 2);
    ASSERT_TRUE(made->Load());
    EXPECT_EQ(made->GetCreatedPixel(1, 0), Rgba(4, 5, 6));
    EXPECT_FALSE(made->HasImageData());
    // A second picture under the same (here: empty) name is refused.
    Image unnamed(ImageData(Bytes{1}, IMAGE_DATA_GRAY, 1, 1));
    // The first texture from the unnamed picture takes the empty name, so making a second one
    // throws.
    std::unique_ptr<Texture> first(renderer.CreateTextureFromImage(&unnamed, TextureParams{}));
    EXPECT_THROW(renderer.CreateTextureFromImage(&unnamed, TextureParams{}), TeskException);
}

TEST_F(TextureRegistry, ShutdownDeletesEveryTexture) {
    Get("gfx/a");
    Get("gfx/b");
    // The fixture's destructor calls Shutdown again afterwards.
    registry.Shutdown();
    EXPECT_EQ(registry.GetTextureCount(), 0u);
}

TEST_F(TextureRegistry, DataFilesNameTextures) {
    // A required key of Texture* type fills the pointer with the registry's texture for the named
    // path, even for a name with no file behind it.
    ParseBuffer buffer("Image gfx/logo\nMissing gfx/other\n", "test.txt");
    Texture* image = nullptr;
    Texture* other = nullptr;
    GameDataParser parser(buffer);
    parser.AddRequiredKey("Image", image);
    parser.AddRequiredKey("Missing", other);
    parser.Parse();
    EXPECT_EQ(image, Get("gfx/logo"));
    EXPECT_EQ(other, Get("gfx/other"));
}

// Also run under ThreadSanitizer: configure a build with
// -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
// and run engine_render_tests --gtest_filter='TextureRegistry.*'.
TEST_F(TextureRegistry, ALoaderThreadDecodesWhileTheMainThreadLooksUpAndDraws) {
    for (int i = 0; i < 24; ++i) files.Put("gfx/t" + std::to_string(i) + ".png", imagetests::RgbaPng(64, 32));
    files.Put("gfx/shown.png", imagetests::RgbaPng(8, 8));
    RecordingTexture* shown = Get("gfx/shown");
    shown->SetPermanent();
    ASSERT_TRUE(shown->Load());

    // done is atomic because the loader thread writes it while the main loop reads it.
    std::atomic<bool> done{false};
    // The loader thread sets channel 1, looks up 24 names and decodes them while the main thread
    // runs frames.
    std::thread loader([&] {
        registry.SetLoadingChannel(1);
        for (int i = 0; i < 24; ++i) registry.GetTexture(Data("gfx/t" + std::to_string(i)));
        registry.LoadChannelImages();
        done = true;
    });
    int frames = 0;
    // Runs at least 10 frames and keeps going until the loader has finished.
    while (!done || frames < 10) {
        // What a frame does: look textures up, ask sizes, draw.
        EXPECT_EQ(Get("gfx/shown"), shown);
        EXPECT_EQ(shown->GetWidth(), 8);
        // The if allows a null result from a lookup made with add false.
        if (Texture* t = registry.GetTexture(Data("gfx/t3"), nullptr, false)) t->GetWidth();
        renderer.DrawTexturedRectFull2d(shown, Vector2(0, 0), Vector2(8, 8), 0, Vector2(1, 1), Rgba::kWhite);
        registry.GetTextures();
        ++frames;
    }
    loader.join();
    // The commit runs on the main thread after join. Every one of the 24 textures must then be on
    // the device, with no decoded data left over.
    registry.CommitRegisteredTextures();
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(Get("gfx/t" + std::to_string(i))->IsLoaded()) << i;
    EXPECT_FALSE(HasLine("image still loaded after registration"));
}

}  // namespace
}  // namespace tesk
