/*
 * Builds the video system from the platform's monitors. Startup enumerates them, measures each
 * one's physical aspect from its size in millimetres, and adds one Win32VideoDevice per monitor.
 * Each device reads its display modes through EnumDisplaySettingsA when it is constructed and
 * marks the one that matches the desktop's current settings. A Win32VideoMode keeps its DEVMODEA
 * and a pointer to its device's name string, so the device that holds its modes must not be moved.
 * The system itself is made by a factory registered during static initialisation.
 */
#include "platform/win32/video/Win32VideoSystem.h"

#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace tesk {

Win32VideoMode::Win32VideoMode(const DEVMODEA& mode, float pixelAspect, const std::string* deviceName)
    : VideoMode(static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight),
                static_cast<int>(mode.dmBitsPerPel), static_cast<int>(mode.dmDisplayFrequency), pixelAspect),
      m_deviceName(deviceName), m_devMode(mode) {}

bool Win32VideoMode::Apply() {
    return ChangeDisplaySettingsExA(m_deviceName->c_str(), &m_devMode, nullptr, CDS_FULLSCREEN, nullptr) ==
           DISP_CHANGE_SUCCESSFUL;
}

Win32VideoDevice::Win32VideoDevice(std::string name, HMONITOR monitor, float physicalAspect)
    : m_deviceName(std::move(name)), m_monitor(monitor) {
    EnumerateModes(physicalAspect);
}

void Win32VideoDevice::EnumerateModes(float p) {
    DEVMODEA current;
    const bool haveCurrent = EnumDisplaySettingsA(m_deviceName.c_str(), ENUM_CURRENT_SETTINGS, &current);
    // Physical aspect over the mode's pixel aspect: a 1.6 monitor in 1600 x 900 (1.78) gives about
    // 0.9, and an unknown size (0) gives 1.
    auto pixelAspect = [p](const DEVMODEA& m) {
        const float a = static_cast<float>(m.dmPelsWidth) / static_cast<float>(m.dmPelsHeight);
        return p > 0 ? p / a : 1.0f;
    };
    auto isCurrent = [&](const DEVMODEA& m) {
        return haveCurrent && m.dmBitsPerPel == current.dmBitsPerPel && m.dmPelsHeight == current.dmPelsHeight &&
               m.dmPelsWidth == current.dmPelsWidth && m.dmDisplayFrequency == current.dmDisplayFrequency;
    };
    DEVMODEA mode;
    for (std::uint32_t i = 0; EnumDisplaySettingsA(m_deviceName.c_str(), i, &mode); ++i) {
        // A height of 0 is skipped before it can divide below.
        if (mode.dmBitsPerPel < 15 || mode.dmPelsHeight == 0) continue;
        const float a = static_cast<float>(mode.dmPelsWidth) / static_cast<float>(mode.dmPelsHeight);
        // 1024 x 768 (1.333) stays; 1280 x 1024 (1.25) and taller modes are dropped.
        if (a <= 1.33f) continue;
        m_modes.push_back(std::make_unique<Win32VideoMode>(mode, pixelAspect(mode), &m_deviceName));
        // When several listed modes match the desktop, the last one becomes current; if the
        // desktop settings could not be read, m_currentMode is left as it was.
        if (isCurrent(mode)) m_currentMode = static_cast<unsigned>(m_modes.size() - 1);
    }
    // A monitor whose every mode was filtered out (a 5:4 or 8-bit desktop)
    // still has the mode it shows, so that fullscreen and the desktop
    // restore always find a mode.
    if (m_modes.empty() && haveCurrent && current.dmPelsHeight > 0) {
        m_modes.push_back(std::make_unique<Win32VideoMode>(current, pixelAspect(current), &m_deviceName));
        m_currentMode = 0;
    }
}

void Win32VideoDevice::RestoreDesktopMode() {
    // A null mode returns the device to its registry settings, which are then read back.
    ChangeDisplaySettingsExA(m_deviceName.c_str(), nullptr, nullptr, 0, nullptr);
    DEVMODEA current;
    // If the settings cannot be read, the current index is left as it was.
    if (!EnumDisplaySettingsA(m_deviceName.c_str(), ENUM_CURRENT_SETTINGS, &current)) return;
    SetCurrentMode(FindMode(static_cast<int>(current.dmPelsWidth), static_cast<int>(current.dmPelsHeight),
                            static_cast<int>(current.dmBitsPerPel), static_cast<int>(current.dmDisplayFrequency)),
                   false);
}

void Win32VideoSystem::Startup() {
    EnumDisplayMonitors(
        [](HMONITOR monitor, const RECT&, void* data) {
            auto* self = static_cast<Win32VideoSystem*>(data);
            MONITORINFOEXA info;
            if (!GetMonitorInfoA(monitor, &info)) return true;
            int wMm = 0, hMm = 0;
            GetMonitorPhysicalSize(info.szDevice, &wMm, &hMm);
            // 0 when either size is under 1 mm; 520 x 320 mm gives 1.625.
            const float aspect = (wMm >= 1 && hMm >= 1) ? static_cast<float>(wMm) / static_cast<float>(hMm) : 0.0f;
            self->AddDevice(info.szDevice, monitor, aspect);
            LogSystem::Get().LogLevel(kLogLevelWindow, "Found video device %s.\n", info.szDevice);
            return true;
        },
        this);
    // A failed assertion puts every monitor back to its desktop mode.
    SetDisplayRestoreHook([] {
        MONITORINFOEXA info;
        EnumDisplayMonitors(
            [](HMONITOR monitor, const RECT&, void*) {
                MONITORINFOEXA i;
                if (GetMonitorInfoA(monitor, &i)) ChangeDisplaySettingsExA(i.szDevice, nullptr, nullptr, 0, nullptr);
                return true;
            },
            &info);
    });
}

// Each device is cast to Win32VideoDevice, so every device must have been added through AddDevice
// below.
int Win32VideoSystem::GetMonitorIndex(HMONITOR monitor) const {
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        if (static_cast<const Win32VideoDevice*>(m_devices[i].get())->GetMonitor() == monitor)
            return static_cast<int>(i);
    return -1;
}

void Win32VideoSystem::AddDevice(const std::string& name, HMONITOR monitor, float physicalAspect) {
    PlatformVideoSystem::AddDevice(std::make_unique<Win32VideoDevice>(name, monitor, physicalAspect));
}

namespace {
// Registers the factory during static initialisation; the bool exists only to run the lambda.
[[maybe_unused]] const bool g_registered = [] {
    SetVideoSystemFactory([]() -> PlatformVideoSystem* { return new Win32VideoSystem; });
    return true;
}();
}  // namespace

}  // namespace tesk
