// The PNG codec over libpng. libpng reports errors through a handler that
// must not return; ours records the message and jumps back to the codec,
// which then destroys the library's structures and raises the codec's
// assertion failure (no C++ exception ever passes through libpng).
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/image/ImageCodecs.h"

namespace tesk {

namespace {

// Per-call state shared by the libpng callbacks. The read cursor fields are used for decoding and
// `out` for encoding. `error` and `jump` carry a library failure back to the codec.
struct PngContext {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    std::vector<std::uint8_t>* out = nullptr;
    const char* name = "";
    const char* action = "reading";
    char error[512] = {};
    std::jmp_buf jump;
};

// The context was registered as the error pointer when the read or write struct was created.
PngContext* ContextOf(png_structp png) { return static_cast<PngContext*>(png_get_error_ptr(png)); }

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    PngContext* c = ContextOf(png);
    // Copies the message into the context, truncated to 512 bytes, so the report after the jump
    // uses its own text.
    std::snprintf(c->error, sizeof c->error, "%s", message ? message : "");
    std::longjmp(c->jump, 1);
}

void OnPngWarning(png_structp png, png_const_charp message) {
    PngContext* c = ContextOf(png);
    LogSystem::Get().LogColored(Rgba::kYellow, "ImageDataLoadSavePNG : Encountered libpng warning: '%s' while %s '%s'",
                                message ? message : "", c->action, c->name);
}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    // `position` never exceeds `size`, so the subtraction cannot wrap. With size 100, position 96
    // and length 8, 8 > 4 raises a library error, which jumps back through OnPngError.
    if (length > c->size - c->position) png_error(png, "read past the end of the data");
    std::memcpy(out, c->data + c->position, length);
    c->position += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    c->out->insert(c->out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

}  // namespace

bool ImageDataLoadSavePNG::Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                  ImageData& image) {
    const char* n = name.c_str();
    // The 8-byte signature is checked before any libpng structure exists, so a bad header needs no
    // cleanup.
    TESK_ASSERT(size >= 8 && png_sig_cmp(data, 0, 8) == 0, "ImageDataLoadSavePNG",
                "ImageDataLoadSavePNG : %s has an invalid PNG header\n", n);

    PngContext context;
    context.data = data;
    context.size = size;
    context.name = n;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    TESK_ASSERT(png, "ImageDataLoadSavePNG", "ImageDataLoadSavePNG : failed to create PNG read struct while reading %s\n",
                n);
    png_infop info = png_create_info_struct(png);
    if (!info) {
        // The read struct is freed before the assertion so nothing leaks.
        png_destroy_read_struct(&png, nullptr, nullptr);
        TESK_ASSERT(false, "ImageDataLoadSavePNG", "ImageDataLoadSavePNG : failed to create info struct while reading %s\n",
                    n);
    }

    // Everything the jump may come back over lives above this line.
    ImageData decoded;
    std::vector<png_bytep> rows;
    // Records why decoding stopped, so the library structures can be destroyed once before any
    // failure is raised.
    enum class Outcome { Decoded, LibraryError, UnknownType, TooLarge } outcome = Outcome::Decoded;
    png_uint_32 width = 0, height = 0;
    int colourType = 0;

    if (setjmp(context.jump) == 0) {
        png_set_read_fn(png, &context, ReadFromMemory);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        // Together these transforms produce one byte per sample. 16-bit samples are cut to 8 bits,
        // sub-byte samples are unpacked, palette and transparency are expanded to RGB and alpha,
        // and interlaced rows are assembled by png_read_image.
        png_set_strip_16(png);
        png_set_packing(png);
        png_set_expand(png);
        png_set_interlace_handling(png);
        // Applies the transforms to `info`, so the colour type and row bytes read next describe
        // the transformed output.
        png_read_update_info(png, info);
        colourType = png_get_color_type(png, info);
        ImageDataType type = IMAGE_DATA_INVALID;
        switch (colourType) {
            case PNG_COLOR_TYPE_GRAY: type = IMAGE_DATA_GRAY; break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: type = IMAGE_DATA_GRAY_ALPHA; break;
            case PNG_COLOR_TYPE_RGB: type = IMAGE_DATA_RGB; break;
            case PNG_COLOR_TYPE_RGB_ALPHA: type = IMAGE_DATA_RGBA; break;
            default: outcome = Outcome::UnknownType; break;
        }
        // For an unknown type this yields a size that is never used, because `outcome` already
        // skips the rest.
        const std::size_t bpp = BytesPerPixelOf(type);
        if (outcome == Outcome::Decoded &&
            (width > 65535 || height > 65535 || static_cast<std::size_t>(width) * height * bpp > kMaxImageDataBytes))
            outcome = Outcome::TooLarge;
        if (outcome == Outcome::Decoded) {
            const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
            // The row pointers below assume tightly packed rows of width times bpp bytes; any
            // other length is turned into a library error.
            if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row length");
            std::uint8_t* pixels = decoded.Allocate(rowBytes * height, type, static_cast<std::uint16_t>(width),
                                                    static_cast<std::uint16_t>(height));
            rows.resize(height);
            // Points each row into the one contiguous pixel buffer, top row first.
            for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + rowBytes * y;
            png_read_image(png, rows.data());
            // Reads the chunks after the image data so a damaged tail is still reported.
            png_read_end(png, nullptr);
        }
    } else {
        outcome = Outcome::LibraryError;
    }
    // Runs for every outcome, including after a jump, before any assertion is raised.
    png_destroy_read_struct(&png, &info, nullptr);

    switch (outcome) {
        case Outcome::LibraryError:
            TESK_ASSERT(false, "ImageDataLoadSavePNG",
                        "ImageDataLoadSavePNG : Encountered libpng error: '%s' while reading '%s'\n", context.error, n);
        case Outcome::UnknownType:
            TESK_ASSERT(false, "ImageDataLoadSavePNG", "ImageDataLoadSavePNG : %s has unknown color type %d\n", n,
                        colourType);
        case Outcome::TooLarge:
            TESK_ASSERT(false, "ImageDataLoadSavePNG", "ImageDataLoadSavePNG : %s is too large (%d by %d pixels)\n", n,
                        static_cast<int>(width), static_cast<int>(height));
        case Outcome::Decoded: break;
    }
    image = std::move(decoded);
    return true;
}

bool ImageDataLoadSavePNG::Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) {
    int colourType = -1;
    switch (image.GetDataType()) {
        case IMAGE_DATA_GRAY: colourType = PNG_COLOR_TYPE_GRAY; break;
        case IMAGE_DATA_GRAY_ALPHA: colourType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
        case IMAGE_DATA_RGB: colourType = PNG_COLOR_TYPE_RGB; break;
        case IMAGE_DATA_RGBA: colourType = PNG_COLOR_TYPE_RGB_ALPHA; break;
        default: return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(image.GetWidth()) * BytesPerPixelOf(image.GetDataType());
    if (rowBytes == 0 || image.GetHeight() == 0 || image.GetByteCount() < rowBytes * image.GetHeight()) return false;

    PngContext context;
    context.name = name.c_str();
    context.action = "writing";
    std::vector<std::uint8_t> bytes;
    context.out = &bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Created before setjmp so the vector is already alive when an error jumps back.
    std::vector<png_bytep> rows(image.GetHeight());
    // Volatile because it is set after setjmp and read after a possible longjmp.
    volatile bool written = false;
    if (setjmp(context.jump) == 0) {
        png_set_write_fn(png, &context, WriteToMemory, FlushNothing);
        png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), 8, colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Level 9 is zlib's strongest compression.
        png_set_compression_level(png, 9);
        auto* first = const_cast<std::uint8_t*>(image.GetPixels().data());
        for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = first + rowBytes * y;
        png_set_rows(png, info, rows.data());
        // With the identity transform, the rows are written exactly as laid out in the picture.
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        written = true;
    }
    // Frees the library structures on both paths. `bytes` is moved into `out` only when writing
    // finished.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        LogSystem::Get().LogColored(Rgba::kRed, "ImageDataLoadSavePNG : Encountered libpng error: '%s' while writing '%s'",
                                    context.error, context.name);
        return false;
    }
    out = std::move(bytes);
    return true;
}

}  // namespace tesk
