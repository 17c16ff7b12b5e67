#pragma once
// A display device (one per monitor) with the display modes it offers, in
// enumeration order, and the index of its current mode. FindMode picks the
// mode nearest a wanted size, depth and rate; SetCurrentMode switches to a
// mode; GetResolutionList lists the distinct sizes for the options screens.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/IntVector2.h"
#include "engine/platform/video/VideoMode.h"

namespace tesk {

class VideoDevice {
public:
    VideoDevice() = default;
    virtual ~VideoDevice() = default;
    VideoDevice(const VideoDevice&) = delete;
    VideoDevice& operator=(const VideoDevice&) = delete;

    // Back to the desktop's mode; nothing in the base.
    virtual void RestoreDesktopMode() {}

    // Index of the nearest mode: width weighs ten times height, any size
    // difference outweighs a depth mismatch, which outweighs the refresh
    // difference (refresh 0 counts as 60). 0 when no mode scores above 0.
    unsigned FindMode(int width, int height, int bitsPerPixel, int refreshRate) const;
    std::string GetModeDescription(unsigned index) const;
    // Switches to the mode (applied and logged unless it is current and force
    // is false). A mode that fails to apply leaves the current mode as it was
    // and is logged as an error; the answer is the current index either way.
    // An index beyond a non-empty list is an assertion failure; a device
    // without modes changes nothing.
    unsigned SetCurrentMode(unsigned index, bool force);
    // Distinct "WxH" sizes of at least the minimum, ascending by width, then height.
    std::vector<std::string> GetResolutionList(unsigned minWidth, unsigned minHeight) const;
    // The sizes of at least the minimum, in mode order (repeats kept).
    std::vector<IntVector2> GetResolutionSizes(unsigned minWidth, unsigned minHeight) const;

    unsigned GetCurrentModeIndex() const { return m_currentMode; }
    // The current mode; a device without modes answers a mode of pixel aspect 1.
    const VideoMode& GetCurrentMode() const;
    const std::vector<std::unique_ptr<VideoMode>>& GetModes() const { return m_modes; }
    void AddMode(std::unique_ptr<VideoMode> mode) { m_modes.push_back(std::move(mode)); }

protected:
    std::vector<std::unique_ptr<VideoMode>> m_modes;
    unsigned m_currentMode = 0;
};

// Sizes written as "WxH", each once, ascending by width, then height.
std::vector<std::string> ResolutionTexts(std::vector<IntVector2> sizes);

}  // namespace tesk
