#pragma once
// The video system over the platform's monitors and display settings
// (compat/win32/Window.h): one device per monitor, in enumeration order, each
// with the modes of at least 15 bits per pixel wider than 1.33:1. A monitor
// whose modes are all filtered out keeps its desktop mode, so every device
// has at least one mode.
#include <string>

#include "compat/win32/Window.h"
#include "engine/platform/video/PlatformVideoSystem.h"

namespace tesk {

class Win32VideoMode : public VideoMode {
public:
    Win32VideoMode(const DEVMODEA& mode, float pixelAspect, const std::string* deviceName);
    // A temporary (fullscreen) switch of the device to this mode; false when
    // the device refuses it.
    bool Apply() override;
    const DEVMODEA& GetDevMode() const { return m_devMode; }

private:
    const std::string* m_deviceName;
    DEVMODEA m_devMode;
};

class Win32VideoDevice : public VideoDevice {
public:
    // physicalAspect: width / height of the monitor in millimetres, 0 when unknown.
    Win32VideoDevice(std::string name, HMONITOR monitor, float physicalAspect);
    // Back to the mode the desktop is set to; the current index follows it.
    void RestoreDesktopMode() override;
    const std::string& GetDeviceName() const { return m_deviceName; }
    HMONITOR GetMonitor() const { return m_monitor; }

private:
    void EnumerateModes(float physicalAspect);
    std::string m_deviceName;
    HMONITOR m_monitor;
};

class Win32VideoSystem : public PlatformVideoSystem {
public:
    void Startup() override;
    void Shutdown() override {}
    // Index of the device with that monitor, -1 when none.
    int GetMonitorIndex(HMONITOR monitor) const;
    void AddDevice(const std::string& name, HMONITOR monitor, float physicalAspect);
};

}  // namespace tesk
