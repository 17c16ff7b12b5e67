// Animated mouse cursors: the cursor system's animation cursors play
// sequences of this registry. Each cursor holds one playback, which the
// registry advances every frame by the application clock like every other.
#include "engine/fx/anim/CursorAnimations.h"

#include <memory>
#include <mutex>

#include "engine/fx/anim/AnimPlayback.h"
#include "engine/fx/anim/AnimSequence.h"
#include "engine/fx/anim/AnimSystem.h"
#include "engine/platform/cursor/Cursor.h"

namespace tesk {

namespace {

class AnimCursorInstance final : public CursorAnimationInstance {
public:
    explicit AnimCursorInstance(AnimPlayback* playback) : m_playback(playback) {}
    ~AnimCursorInstance() override {
        // After the registry's shutdown the playback is no longer listed and
        // giving it back deletes nothing.
        if (AnimSystem* anims = GetAnimSystem()) anims->DestroyAnimInstance(m_playback);
    }
    Texture* GetCurrentFrame() const override {
        if (!m_playback) return nullptr;
        // The registry advances the playback on the main thread while the
        // loading thread may ask for the picture (checking a new cursor).
        std::unique_lock<Mutex> lock;
        if (AnimSystem* anims = GetAnimSystem()) lock = std::unique_lock<Mutex>(anims->GetLock());
        if (!m_playback->sequence) return nullptr;
        return m_playback->sequence->GetFrameAtTime(m_playback->time);
    }

private:
    AnimPlayback* m_playback;
};

[[maybe_unused]] const bool g_installed = [] {
    SetCursorAnimationMaker([](const std::string& name) -> std::unique_ptr<CursorAnimationInstance> {
        AnimSystem* anims = GetAnimSystem();
        if (!anims) return nullptr;
        anims->LoadSequence(name);
        AnimPlayback* playback = anims->CreateAnimInstance(name, nullptr);
        if (!playback) return nullptr;
        return std::make_unique<AnimCursorInstance>(playback);
    });
    return true;
}();

}  // namespace

void InstallCursorAnimations() { (void)g_installed; }

}  // namespace tesk
