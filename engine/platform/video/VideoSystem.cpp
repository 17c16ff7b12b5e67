/*
 * Implements display devices, their modes and the video subsystem. PlatformVideoSystem resolves a
 * device index through GetDevice, which maps any index outside the list to device 0, and forwards
 * the call to that VideoDevice. FindAndSetMode chains FindMode's nearest-match index into
 * SetCurrentMode. When a device or mode is missing, the answer comes from one static mode of size
 * 0 and pixel aspect 1. The subsystem creates its implementation from a factory that the platform
 * registers, and falls back to a video system with no devices.
 */
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/console/GameVar.h"
#include "engine/platform/video/PlatformVideoSystem.h"

namespace tesk {

namespace {
// Saved settings of the video code; nothing reads them.
GameVarStreamableType<float> RenderMaxAspect("RenderMaxAspect", 1.5f, true);
GameVarStreamableType<unsigned int> RenderMinWidth("RenderMinWidth", 800u, true);
GameVarStreamableType<unsigned int> RenderMinHeight("RenderMinHeight", 600u, true);

// A function-local static, so the reference it returns stays valid for the whole program and
// callers may keep it.
const VideoMode& NoMode() {
    static const VideoMode mode(0, 0, 0, 0, 1.0f);
    return mode;
}

// Used when no factory is registered; with no devices, every query takes its empty path.
class NullVideoSystem : public PlatformVideoSystem {
public:
    void Startup() override {}
    void Shutdown() override {}
};
}  // namespace

std::string VideoMode::GetDescription() const {
    // Two %4d fields plus the separator need at most 25 characters, so 32 holds any pair of ints;
    // 800 by 600 gives " 800 x  600".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4d x %4d", m_width, m_height);
    return buffer;
}

unsigned VideoDevice::FindMode(int width, int height, int bitsPerPixel, int refreshRate) const {
    if (refreshRate == 0) refreshRate = 60;
    std::int64_t bestScore = 0;
    unsigned best = 0;
    for (unsigned i = 0; i < m_modes.size(); ++i) {
        // Each pixel of width difference costs 10000, each pixel of height 1000, a depth mismatch
        // 500 and each Hz 1. An exact 1024x768 match scores 1000000000 and 1023x768 scores
        // 999990000, so any size difference outweighs both depth and rate.
        const VideoMode& m = *m_modes[i];
        // 32-bit arithmetic as the scores were designed for; computed wide and
        // wrapped so that extreme sizes cannot overflow undefinedly.
        std::int64_t score = (static_cast<std::int64_t>(100000 - std::abs(width - m.m_width)) * 10 -
                              std::abs(height - m.m_height)) * 1000;
        if (m.m_bitsPerPixel != bitsPerPixel) score -= 500;
        score -= std::abs(refreshRate - m.m_refreshRate);
        score = static_cast<std::int32_t>(static_cast<std::uint32_t>(score));
        // The comparison is strictly greater, so among equal scores the earliest mode in the list
        // wins.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

std::string VideoDevice::GetModeDescription(unsigned index) const {
    return index < m_modes.size() ? m_modes[index]->GetDescription() : std::string();
}

unsigned VideoDevice::SetCurrentMode(unsigned index, bool force) {
    // Checked before the range assertion, so a device without modes only logs and keeps its index.
    if (m_modes.empty()) {
        LogSystem::Get().LogColored(Rgba::kRed, "Video System : no display modes to set mode #%u from.\n", index);
        return m_currentMode;
    }
    if (index >= m_modes.size())
        AssertionFailure(93, "VideoDevice", kAssertAllBuilds, "vidMode < numVideoModes",
                         "Video System : vidMode %d out of range [0,%d]!", static_cast<int>(index),
                         static_cast<int>(m_modes.size()) - 1);
    // Without force, asking for the current mode neither applies nor logs anything.
    if (!force && index == m_currentMode) return m_currentMode;
    VideoMode& mode = *m_modes[index];
    LogSystem::Get().LogLevel(kLogLevelDisplayMode, "Video System : Setting current display mode #%d: %s %d-bit %d Hz\n",
                              static_cast<int>(index), mode.GetDescription().c_str(), mode.m_bitsPerPixel,
                              mode.m_refreshRate);
    // The mode is logged before Apply, so a failure shows as a setting line followed by the error
    // line.
    if (!mode.Apply()) {
        LogSystem::Get().LogColored(Rgba::kRed, "Video System : Failed to set display mode #%d: %s; keeping #%d.\n",
                                    static_cast<int>(index), mode.GetDescription().c_str(),
                                    static_cast<int>(m_currentMode));
        return m_currentMode;
    }
    // Only a successful Apply moves the current index.
    m_currentMode = index;
    return m_currentMode;
}

std::vector<IntVector2> VideoDevice::GetResolutionSizes(unsigned minWidth, unsigned minHeight) const {
    std::vector<IntVector2> sizes;
    for (const auto& m : m_modes) {
        // Negative sizes are skipped before the unsigned casts, which would otherwise turn -1 into
        // a size that passes any minimum.
        if (m->m_width < 0 || m->m_height < 0) continue;
        if (static_cast<unsigned>(m->m_width) < minWidth || static_cast<unsigned>(m->m_height) < minHeight) continue;
        sizes.emplace_back(m->m_width, m->m_height);
    }
    return sizes;
}

std::vector<std::string> VideoDevice::GetResolutionList(unsigned minWidth, unsigned minHeight) const {
    return ResolutionTexts(GetResolutionSizes(minWidth, minHeight));
}

std::vector<std::string> ResolutionTexts(std::vector<IntVector2> sizes) {
    // Sorting by width, then height, puts equal sizes next to each other, so std::unique drops
    // every repeat: {1024x768, 800x600, 1024x768} gives "800x600", "1024x768".
    const auto less = [](const IntVector2& a, const IntVector2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    std::sort(sizes.begin(), sizes.end(), less);
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<std::string> out;
    for (const IntVector2& s : sizes) out.push_back(std::to_string(s.x) + "x" + std::to_string(s.y));
    return out;
}

const VideoMode& VideoDevice::GetCurrentMode() const {
    return m_currentMode < m_modes.size() ? *m_modes[m_currentMode] : NoMode();
}

VideoDevice* PlatformVideoSystem::GetDevice(int deviceIndex) const {
    if (m_devices.empty()) return nullptr;
    if (deviceIndex < 0 || deviceIndex >= static_cast<int>(m_devices.size())) deviceIndex = 0;
    return m_devices[static_cast<std::size_t>(deviceIndex)].get();
}

const VideoMode& PlatformVideoSystem::GetCurrentMode(int deviceIndex) const {
    const VideoDevice* device = GetDevice(deviceIndex);
    return device ? device->GetCurrentMode() : NoMode();
}

unsigned PlatformVideoSystem::FindAndSetMode(int deviceIndex, int width, int height, int bitsPerPixel,
                                             int refreshRate) {
    VideoDevice* device = GetDevice(deviceIndex);
    if (!device) return 0;
    // The call is not forced, so when the nearest mode is already current nothing is reapplied.
    // The answer is the device's current index afterwards, or 0 without devices.
    return device->SetCurrentMode(device->FindMode(width, height, bitsPerPixel, refreshRate), false);
}

std::vector<std::string> PlatformVideoSystem::GetResolutionList(int deviceIndex, unsigned minWidth,
                                                                unsigned minHeight) const {
    const VideoDevice* device = GetDevice(deviceIndex);
    return device ? device->GetResolutionList(minWidth, minHeight) : std::vector<std::string>();
}

void PlatformVideoSystem::RestoreAllDesktopModes() {
    for (auto& device : m_devices) device->RestoreDesktopMode();
}

namespace {
// A function-local static, so a factory set during another file's static initialisation finds it
// already constructed.
std::function<PlatformVideoSystem*()>& Factory() {
    static std::function<PlatformVideoSystem*()> factory;
    return factory;
}
}  // namespace

VideoSubsystem::VideoSubsystem()
    : SubsystemBase<PlatformVideoSystem>("Video System", 8,
                                         SubsystemLinks{{}, {"GameVar/Command .cfg file loader", "The Profile System"}, {}}) {}

// A registered factory is called as is; only when none is set does NullVideoSystem stand in.
void VideoSubsystem::DoCreate() { m_implementation = Factory() ? Factory()() : new NullVideoSystem; }

VideoSubsystem& GetVideoSubsystem() {
    static VideoSubsystem subsystem;
    return subsystem;
}

PlatformVideoSystem* GetVideoSystem() { return GetVideoSubsystem().Get(); }

void SetVideoSystemFactory(std::function<PlatformVideoSystem*()> factory) { Factory() = std::move(factory); }

namespace {
// Calls GetVideoSubsystem during static initialisation, so the subsystem object exists before main
// runs.
[[maybe_unused]] VideoSubsystem& g_videoSubsystem = GetVideoSubsystem();
}  // namespace

}  // namespace tesk
