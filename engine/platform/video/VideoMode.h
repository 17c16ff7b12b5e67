#pragma once
// One display mode of a video device: size, colour depth, refresh rate and the
// width-to-height ratio of one pixel as the monitor shows it (1 when the
// monitor does not report its size). Apply switches the device to the mode;
// the platform's modes do the switching, the base does nothing.
#include <string>

namespace tesk {

class VideoMode {
public:
    VideoMode(int width, int height, int bitsPerPixel, int refreshRate, float pixelAspect)
        : m_width(width), m_height(height), m_bitsPerPixel(bitsPerPixel), m_refreshRate(refreshRate),
          m_pixelAspect(pixelAspect) {}
    virtual ~VideoMode() = default;
    // "%4d x %4d" of width and height.
    virtual std::string GetDescription() const;
    // True when the device now shows the mode.
    virtual bool Apply() { return true; }

    int m_width;
    int m_height;
    int m_bitsPerPixel;
    int m_refreshRate;
    float m_pixelAspect;
};

}  // namespace tesk
