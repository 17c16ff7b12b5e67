// The JPEG codec over libjpeg. The library's error exit jumps back to the
// codec, which cleans up and raises the codec's assertion failure like the
// other codecs; the process is never ended by a damaged file. The memory
// source never reads beyond the file: a file that ends early gets an end of
// image marker, and skips are clamped to what is left.
#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/image/ImageCodecs.h"

namespace tesk {

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    const char* name = "";
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

void OnJpegMessage(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    LogSystem::Get().LogColored(Rgba::kYellow, "ImageDataLoadSaveJPG : '%s': %s", e->name, text);
}

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    // The whole file was handed over at the start: running dry means the
    // file was cut short. Supply an end of image so decoding ends.
    WARNMS(info, JWRN_JPEG_EOF);
    // The two bytes handed over form an end of image marker, so the decoder stops at the file's
    // end instead of reading past it; returning TRUE means decoding never suspends.
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

// Skips forward within the in-memory file. With 10 bytes left and a skip of 20, the buffer is
// emptied and FillInput supplies the end of image marker, so the cursor never moves past the data.
void SkipInput(j_decompress_ptr info, long count) {
    // The library may ask for a zero or negative skip; both are ignored.
    if (count <= 0) return;
    jpeg_source_mgr* src = info->src;
    // Safe to widen to size_t because count is known to be positive here.
    const auto want = static_cast<std::size_t>(count);
    if (want > src->bytes_in_buffer) {
        src->next_input_byte += src->bytes_in_buffer;
        src->bytes_in_buffer = 0;
        FillInput(info);
        return;
    }
    src->next_input_byte += want;
    src->bytes_in_buffer -= want;
}

void TermSource(j_decompress_ptr) {}

// Collects compressed bytes in a 4096-byte staging buffer and appends them to `out` whenever the
// library fills it. `manager` must stay the first member: the callbacks turn `info->dest` back
// into this struct by casting.
struct MemoryDestination {
    jpeg_destination_mgr manager;
    std::vector<std::uint8_t>* out;
    JOCTET buffer[4096];
};

void InitDestination(j_compress_ptr info) {
    auto* d = reinterpret_cast<MemoryDestination*>(info->dest);
    // Each buffer handed to the library starts empty at the front of `buffer`.
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = sizeof d->buffer;
}

boolean EmptyOutput(j_compress_ptr info) {
    auto* d = reinterpret_cast<MemoryDestination*>(info->dest);
    // libjpeg calls this only when the staging buffer is full, so the whole 4096 bytes are
    // appended regardless of `free_in_buffer`.
    d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = sizeof d->buffer;
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto* d = reinterpret_cast<MemoryDestination*>(info->dest);
    // Appends only the bytes written since the last flush. With 1000 bytes still free, 4096 - 1000
    // = 3096 bytes are added.
    d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->manager.free_in_buffer));
}

}  // namespace

bool ImageDataLoadSaveJPG::Decode(const std::uint8_t* data, std::size_t size, const std::string& name,
                                  ImageData& image) {
    const char* n = name.c_str();
    jpeg_decompress_struct info;
    JpegError error;
    error.name = n;
    // `jpeg_std_error` fills in the default handlers first. The next two lines replace the handler
    // that would end the process and the one that prints to stderr.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.output_message = OnJpegMessage;
    jpeg_source_mgr source;
    source.init_source = InitSource;
    source.fill_input_buffer = FillInput;
    source.skip_input_data = SkipInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = TermSource;
    // The whole file is the input buffer from the start. FillInput runs only once these bytes are
    // used up.
    source.next_input_byte = data;
    source.bytes_in_buffer = size;

    ImageData decoded;
    std::vector<std::uint8_t> row;
    // These locals are set after setjmp and read after a possible longjmp. Without volatile their
    // values would be indeterminate on the error path.
    volatile int components = 0;
    volatile unsigned width = 0, height = 0;
    volatile bool created = false, tooLarge = false;
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        // Records that the library structures exist, so the error path destroys them only when
        // there is something to destroy.
        created = true;
        // Bounds what the library may allocate for a picture we would take.
        info.mem->max_memory_to_use = static_cast<long>(2 * kMaxImageDataBytes);
        info.src = &source;
        jpeg_read_header(&info, TRUE);
        info.dct_method = JDCT_FLOAT;
        info.do_fancy_upsampling = TRUE;
        info.quantize_colors = FALSE;
        // Computes the output size and component count from the header and the settings above,
        // without decoding any pixels. This lets the size check run before anything is allocated.
        jpeg_calc_output_dimensions(&info);
        components = info.output_components;
        width = info.output_width;
        height = info.output_height;
        // Computed in size_t after the 65535 bounds. A zero component count is counted as 1, so
        // the product never hides a huge width or height.
        const std::size_t bytes = static_cast<std::size_t>(width) * height * (components > 0 ? components : 1);
        if (width > 65535 || height > 65535 || bytes > kMaxImageDataBytes) {
            tooLarge = true;
        } else if (components == 1 || components == 3) {
            jpeg_start_decompress(&info);
            const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * info.output_components;
            // The uint16 casts below cannot truncate: both dimensions were checked against 65535
            // above.
            std::uint8_t* pixels = decoded.Allocate(rowBytes * info.output_height,
                                                    components == 1 ? IMAGE_DATA_GRAY : IMAGE_DATA_RGB,
                                                    static_cast<std::uint16_t>(info.output_width),
                                                    static_cast<std::uint16_t>(info.output_height));
            while (info.output_scanline < info.output_height) {
                // Each scanline is written straight into the final buffer at its own row offset.
                JSAMPROW target = pixels + rowBytes * info.output_scanline;
                // Stops if a call yields no line, so a stalled decoder cannot loop forever.
                if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
            }
            jpeg_finish_decompress(&info);
        }
    } else {
        if (created) jpeg_destroy_decompress(&info);
        TESK_ASSERT(false, "ImageDataLoadSaveJPG", "ImageDataLoadSaveJPG : Encountered libjpeg error: '%s' while reading '%s'",
                    error.message, n);
    }
    // Reached on the normal path, including when the component count was rejected and decoding
    // never started.
    jpeg_destroy_decompress(&info);
    TESK_ASSERT(!tooLarge, "ImageDataLoadSaveJPG", "ImageDataLoadSaveJPG : %s is too large (%u by %u pixels)", n,
                static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Any count other than 1 or 3 means nothing was decoded, and this assertion fires before
    // `image` is touched.
    TESK_ASSERT(components == 1 || components == 3, "ImageDataLoadSaveJPG",
                "ImageDataLoadSaveJPG : Invalid output component count %d", static_cast<int>(components));
    image = std::move(decoded);
    return true;
}

bool ImageDataLoadSaveJPG::Encode(const ImageData& image, const std::string& name, std::vector<std::uint8_t>& out) {
    const ImageDataType type = image.GetDataType();
    if (type != IMAGE_DATA_GRAY && type != IMAGE_DATA_RGB) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(image.GetWidth()) * BytesPerPixelOf(type);
    // Rejects empty pictures and pixel buffers shorter than width times height times bytes per
    // pixel.
    if (rowBytes == 0 || image.GetHeight() == 0 || image.GetByteCount() < rowBytes * image.GetHeight()) return false;

    jpeg_compress_struct info;
    JpegError error;
    error.name = name.c_str();
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.output_message = OnJpegMessage;
    std::vector<std::uint8_t> bytes;
    MemoryDestination destination;
    destination.out = &bytes;
    destination.manager.init_destination = InitDestination;
    destination.manager.empty_output_buffer = EmptyOutput;
    destination.manager.term_destination = TermDestination;
    // The jump target is set before any library call, so failures in create, start, write or
    // finish all land here and leave `out` unchanged.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        LogSystem::Get().LogColored(Rgba::kRed, "ImageDataLoadSaveJPG : Encountered libjpeg error: '%s' while writing '%s'",
                                    error.message, error.name);
        return false;
    }
    jpeg_create_compress(&info);
    // `info.dest` points at the first member of `destination`, which is what lets the callbacks
    // cast it back.
    info.dest = &destination.manager;
    info.image_width = image.GetWidth();
    info.image_height = image.GetHeight();
    info.input_components = static_cast<int>(BytesPerPixelOf(type));
    info.in_color_space = type == IMAGE_DATA_GRAY ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    // The final TRUE limits the quantization tables to baseline values.
    jpeg_set_quality(&info, m_quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::uint8_t* first = image.GetPixels().data();
    while (info.next_scanline < info.image_height) {
        // JSAMPROW is non-const; the library only reads input rows during compression.
        auto* target = const_cast<JSAMPROW>(first + rowBytes * info.next_scanline);
        jpeg_write_scanlines(&info, &target, 1);
    }
    // Finishing calls TermDestination, which flushes the last partial buffer into `bytes`.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out = std::move(bytes);
    return true;
}

}  // namespace tesk
