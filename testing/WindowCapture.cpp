/*
 * Reads a window's pixels from the X server into an RGB ImageData, writes such a picture as a PNG
 * through libpng, and decodes PNG files back through the engine's codec. CaptureWindow chains the
 * first two: it captures into memory, removes any old file, then writes. Built without
 * ZEMTI_TESTING_HAVE_X11, capture always fails with a reason, and CaptureWindow fails with it.
 * Every failure goes through Fail, which fills the optional error text and answers false.
 */
#include "testing/WindowCapture.h"

#include <png.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/image/ImageCodecs.h"
#include "testing/GameProcess.h"

#ifdef ZEMTI_TESTING_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace tesk::testing {

namespace fs = std::filesystem;

namespace {

// Answers false so that callers can return its result directly; the reason is written only when
// the caller gave a place for it.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// RGB rows top to bottom, written at a low compression level (a test
// writes many and reads each once).
bool WritePng(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgb, std::string* error) {
  // "wb" replaces any file of that name.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Fail(error, "cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return Fail(error, "libpng could not start");
  }
  // libpng reports errors by a longjmp back to this point; the structs and the file are freed
  // before answering false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return Fail(error, "libpng failed writing " + path.string());
  }
  png_init_io(png, file);
  // Level 1 gives larger files but writes them faster.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each row is width*3 bytes; for example a width of 640 puts row y at byte y*1920. The
  // const_cast is there because png_write_row takes a non-const pointer.
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A failed fclose, which can mean unflushed data, also reports the write as failed.
  return std::fclose(file) == 0 || Fail(error, "cannot write " + path.string());
}

#ifdef ZEMTI_TESTING_HAVE_X11

// The X error a request caused (XGetImage on a window that is not viewable
// gives BadMatch); the default handler would end the test program.
int g_lastXError = 0;
// Returning 0 lets the program go on; the code is read into the message after a failed XGetImage.
int RecordXError(Display*, XErrorEvent* event) {
  g_lastXError = event->error_code;
  return 0;
}

// Where a colour channel stands in a pixel value: its shift and width.
struct Channel {
  int shift = 0, bits = 0;
  // The shift counts the zero bits below the mask and the width counts the ones above them;
  // 0xff0000 gives shift 16 and 8 bits, and 0xf800 gives shift 11 and 5 bits.
  explicit Channel(unsigned long mask) {
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  std::uint8_t Of(unsigned long pixel) const {
    if (bits == 0) return 0;
    const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
    // Scales to 8 bits. Wider channels keep their top 8 bits and narrower ones are stretched:
    // 5-bit 31 gives 31*255/31 = 255 and 16 gives 131. A zero mask gives 0.
    return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
  }
};

#endif

}  // namespace

bool CaptureWindowPicture(unsigned long window, ImageData* picture, std::string* error) {
#ifdef ZEMTI_TESTING_HAVE_X11
  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail(error, "no X display");
  // This first XSync makes errors of earlier requests arrive before the handler is swapped.
  XSync(display, False);
  // The previous handler is put back once the requests below have been synced.
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(&RecordXError);
  g_lastXError = 0;
  XWindowAttributes attributes{};
  XImage* image = nullptr;
  std::string why;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    why = "no such window";
  } else if (attributes.map_state != IsViewable) {
    why = "the window is not viewable";
  } else {
    image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) why = "XGetImage failed (X error " + std::to_string(g_lastXError) + ")";
  }
  // This sync makes any error of the requests above reach RecordXError before the old handler
  // returns.
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image) {
    XCloseDisplay(display);
    return Fail(error, why);
  }
  const int width = image->width, height = image->height;
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  // The picture's buffer holds 3 bytes a pixel, with rows from top to bottom.
  std::uint8_t* out = picture->Allocate(static_cast<std::size_t>(width) * height * 3, IMAGE_DATA_RGB,
                                        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
  // A 32-bit image in the machine's byte order is read directly; any other
  // layout pixel by pixel.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      std::endian::native == std::endian::little;
  for (int y = 0; y < height; ++y) {
    // Rows are bytes_per_line apart, which can be more than width*4 when the server pads them.
    const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
    for (int x = 0; x < width; ++x) {
      // XGetPixel handles any depth and byte order; the direct read avoids a call per pixel in the
      // 32-bit little-endian case.
      const unsigned long pixel = direct ? row[x] : XGetPixel(image, x, y);
      *out++ = red.Of(pixel);
      *out++ = green.Of(pixel);
      *out++ = blue.Of(pixel);
    }
  }
  // Earlier failures close the display on their own path; here both the image and the display are
  // freed on success.
  XDestroyImage(image);
  XCloseDisplay(display);
  return true;
#else
  (void)window, (void)picture;
  return Fail(error, "built without X11");
#endif
}

bool CaptureWindow(unsigned long window, const fs::path& png, std::string* error) {
  ImageData picture;
  if (!CaptureWindowPicture(window, &picture, error)) return false;
  std::error_code ignored;
  // Removed once the capture has succeeded, so a write that cannot open the file leaves no earlier
  // picture under that name.
  fs::remove(png, ignored);
  return WritePng(png, picture.GetWidth(), picture.GetHeight(), picture.GetPixels(), error);
}

ImageData ReadPicture(const fs::path& png) {
  const std::string bytes = ReadWholeFile(png);
  ImageData picture;
  // Nothing read gives the empty picture at once.
  if (bytes.empty()) return picture;
  ImageDataLoadSavePNG codec;
  if (!codec.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), png.string(), picture)) {
    // A picture the codec rejects is cleared, so callers see the same empty picture as for a
    // missing file.
    picture.Clear();
  }
  return picture;
}

}  // namespace tesk::testing
