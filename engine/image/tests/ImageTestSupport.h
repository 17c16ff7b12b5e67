/*
 * Builds test inputs in memory: PNG files through libpng from a PngLayout, JPEG files through
 * libjpeg, and TGA headers and DXT DDS files byte by byte, plus a file system into which tests Put
 * those bytes. WritePng is the one writer behind every PNG helper, which only fill in rows and
 * settings; Concat joins a TGA header to its pixel bytes. A TestFileSystem makes its two folders
 * before mounting them, and each Put writes under the folder mounted as "GameDataPath", so engine
 * loaders given a path with that alias find the file.
 */
#pragma once
// Fixtures of the image tests: pictures of every kind the codecs meet,
// written in memory with libpng, libjpeg and by hand (TGA, DDS), and a file
// system over a temporary folder mounted as "GameDataPath" and "Logs".
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>

#include "engine/files/PlainFolderTree.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/image/DDSHeader.h"
#include "testing/TempFolder.h"

namespace tesk::imagetests {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------- PNG

struct PngLayout {
    // The defaults describe a 4x4 8-bit RGBA picture; rows must match whatever settings are used.
    std::uint32_t width = 4, height = 4;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    bool interlaced = false;
    // Raw rows as libpng expects them for the depth and type.
    std::vector<Bytes> rows;
    // Written only when non-empty, for pictures of palette colour type.
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;
};

// libpng hands each piece of output to the write callback, which appends it to out, so the whole
// file ends up in memory; the flush callback has nothing to do.
inline Bytes WritePng(const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep d, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.transparency.empty())
        png_set_tRNS(png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()), nullptr);
    std::vector<png_bytep> rows;
    // png_set_rows wants non-const row pointers; they point into layout's rows, which must outlive
    // png_write_png.
    for (const Bytes& r : layout.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_set_rows(png, info, rows.data());
    // PNG_TRANSFORM_IDENTITY writes the rows as given, so each row's bytes must already be in the
    // depth and colour type set above.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA picture whose pixel (x, y) is (x * 40, y * 40, 100, 255 - x).
inline Bytes RgbaPng(std::uint32_t w = 4, std::uint32_t h = 4, bool interlaced = false) {
    PngLayout s;
    s.width = w, s.height = h, s.interlaced = interlaced;
    for (std::uint32_t y = 0; y < h; ++y) {
        Bytes row;
        for (std::uint32_t x = 0; x < w; ++x)
            row.insert(row.end(), {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40), 100,
                                   static_cast<std::uint8_t>(255 - x)});
        s.rows.push_back(row);
    }
    return WritePng(s);
}

// A gray picture of one value.
inline Bytes GrayPng(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
    PngLayout s;
    s.width = w, s.height = h, s.colourType = PNG_COLOR_TYPE_GRAY;
    // h rows of w bytes, one byte per 8-bit gray pixel.
    s.rows.assign(h, Bytes(w, value));
    return WritePng(s);
}

// An RGB picture of one colour.
inline Bytes RgbPng(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    PngLayout s;
    s.width = w, s.height = h, s.colourType = PNG_COLOR_TYPE_RGB;
    Bytes row;
    for (std::uint32_t x = 0; x < w; ++x) row.insert(row.end(), {r, g, b});
    s.rows.assign(h, row);
    return WritePng(s);
}

// ---------------------------------------------------------------- JPEG

inline Bytes WriteJpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive,
                       const std::vector<std::uint8_t>& pixel) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager must be attached before jpeg_create_compress.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself and leaves its final length in size once
    // compression is finished.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so it must come after the fields above and before
    // quality and progression are set.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    Bytes row;
    // All pixels are the same colour, so one row buffer is written height times; pixel must hold
    // components bytes.
    for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // The bytes are copied into out before the library's buffer is freed.
    std::free(buffer);
    return out;
}

// ---------------------------------------------------------------- TGA

inline Bytes TgaHeader(int type, int width, int height, int depth, int descriptor, int idLength = 0,
                       int colourMapType = 0, int mapLength = 0, int mapBits = 0) {
    // The 18-byte TGA header, with 16-bit values split into low then high byte; the colour map
    // start and the image origin are left zero.
    return Bytes{static_cast<std::uint8_t>(idLength), static_cast<std::uint8_t>(colourMapType),
                 static_cast<std::uint8_t>(type), 0, 0,
                 static_cast<std::uint8_t>(mapLength & 0xFF), static_cast<std::uint8_t>(mapLength >> 8),
                 static_cast<std::uint8_t>(mapBits), 0, 0, 0, 0,
                 static_cast<std::uint8_t>(width & 0xFF), static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(height & 0xFF), static_cast<std::uint8_t>(height >> 8),
                 static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(descriptor)};
}

// a is taken by value, so the caller's vector is left unchanged.
inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---------------------------------------------------------------- DDS

// A DXT file of the given four-character code with `blocks` bytes of data.
inline Bytes DxtDds(std::uint32_t fourCC, std::uint32_t w, std::uint32_t h, const Bytes& blocks, bool linearSize) {
    DDSHeader header;
    header.SetWidth(w);
    header.SetHeight(h);
    header.SetFourCC(fourCC);
    // Linear size is written only when asked for, so tests can cover headers with and without it.
    if (linearSize) header.SetLinearSize(static_cast<std::uint32_t>(blocks.size()));
    Bytes out;
    WriteDDSHeader(out, header);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// One DXT5 block of a single colour (565) and alpha; DXT1 when alpha < 0.
inline Bytes SolidBlock(std::uint16_t colour565, int alpha) {
    Bytes b;
    // Alpha part: both alpha endpoints equal alpha and all indices are zero, so every pixel gets
    // that alpha.
    if (alpha >= 0) b.insert(b.end(), {static_cast<std::uint8_t>(alpha), static_cast<std::uint8_t>(alpha), 0, 0, 0, 0, 0, 0});
    // Colour part: both 565 endpoints equal, low byte first, and all indices are zero, so every
    // pixel gets that colour.
    b.insert(b.end(), {static_cast<std::uint8_t>(colour565 & 0xFF), static_cast<std::uint8_t>(colour565 >> 8),
                       static_cast<std::uint8_t>(colour565 & 0xFF), static_cast<std::uint8_t>(colour565 >> 8), 0, 0, 0, 0});
    return b;
}

// ---------------------------------------------------------------- files

// A file system whose "GameDataPath" and "Logs" are folders of a temporary folder.
class TestFileSystem : public PlatformFileSystem {
public:
    TestFileSystem() {
        std::filesystem::create_directories(m_folder.Path() / "data");
        std::filesystem::create_directories(m_folder.Path() / "logs");
        // The third argument marks both trees as writable.
        AddDirectoryTree("GameDataPath", (m_folder.Path() / "data").string(), true);
        AddDirectoryTree("Logs", (m_folder.Path() / "logs").string(), true);
    }
    // Shutdown runs in the destructor body, before m_folder is destroyed.
    ~TestFileSystem() override { Shutdown(); }
    std::string FindGamePath() override { return m_folder.Path().string(); }
    std::unique_ptr<FileTree> CreateDirectoryTree(const std::string& alias, const std::string& root,
                                                  int writable) override {
        // Only a writable value of exactly 1 passes true.
        return std::make_unique<PlainFolderTree>(alias, root, writable == 1);
    }
    std::filesystem::path Data() const { return m_folder.Path() / "data"; }
    std::filesystem::path Logs() const { return m_folder.Path() / "logs"; }
    void Put(const std::string& relative, const Bytes& bytes) {
        const auto path = Data() / relative;
        // Makes any folders in the relative path, so tests can put "gfx/a.png" directly.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before anything reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

private:
    // Members are built before the constructor body runs, so the folder exists when the
    // constructor uses it.
    testing::TempFolder m_folder;
};

}  // namespace tesk::imagetests
