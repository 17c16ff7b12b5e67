#pragma once
// The video system: the display devices (one per monitor, in enumeration
// order; the index is the one the renderer's adapters use) and their modes.
// Reached through GetVideoSystem() (null when the "Video System" subsystem
// does not run). Device indexes outside the list (the renderer answers -1
// for a window on no known monitor) are taken as device 0; without devices
// the operations answer a mode of pixel aspect 1, index 0 and empty lists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app/Subsystem.h"
#include "engine/platform/video/VideoDevice.h"

namespace tesk {

class PlatformVideoSystem : public SubsystemImplementation {
public:
    ~PlatformVideoSystem() override = default;
    void Preload() override {}
    void Update() override {}

    const VideoMode& GetCurrentMode(int deviceIndex) const;
    unsigned FindAndSetMode(int deviceIndex, int width, int height, int bitsPerPixel, int refreshRate);
    std::vector<std::string> GetResolutionList(int deviceIndex, unsigned minWidth, unsigned minHeight) const;

    int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
    // The device at the index; indexes outside the list give device 0; null
    // without devices.
    VideoDevice* GetDevice(int deviceIndex) const;
    void AddDevice(std::unique_ptr<VideoDevice> device) { m_devices.push_back(std::move(device)); }
    // Every device back to its desktop mode, in list order.
    void RestoreAllDesktopModes();

protected:
    std::vector<std::unique_ptr<VideoDevice>> m_devices;
};

class VideoSubsystem : public SubsystemBase<PlatformVideoSystem> {
public:
    VideoSubsystem();
    void DoCreate() override;
};

VideoSubsystem& GetVideoSubsystem();
PlatformVideoSystem* GetVideoSystem();
// The platform registers the maker of its video system at static
// initialisation; without one the system has no devices.
void SetVideoSystemFactory(std::function<PlatformVideoSystem*()> factory);

}  // namespace tesk
