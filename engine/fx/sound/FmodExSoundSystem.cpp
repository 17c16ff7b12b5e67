/*
 * Owns the FMOD system object for the sound subsystem. Startup creates it, checks the library
 * version, picks offline or device output and initialises it with 32 channels. Update pumps it
 * each frame, and Shutdown or the destructor release it. A file-level pointer holds the started
 * instance so that free functions such as GetFmodSystem can reach it. Any failure leaves the
 * handle null, and callers treat null as no sound.
 */
#include "engine/fx/sound/FmodExSoundSystem.h"

#include "compat/fmodex/FmodEx.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace tesk {

namespace {

// Registers this implementation with the subsystem framework under the name "FmodExSoundSystem".
Subsystem<FmodExSoundSystem> g_fmodExSoundSubsystem("FmodExSoundSystem", 4);

// Set by Startup. Release clears it only while it still points at the instance being released.
FmodExSoundSystem* g_active = nullptr;

constexpr const char* kNoDriverMessage =
    "FMOD failed to find any sound drivers. The game will run with no sound.\n";

}  // namespace

const char* GetFmodErrorString(int result) {
  return FMOD_ErrorString(static_cast<FMOD_RESULT>(result));
}

FmodExSoundSystem::FmodExSoundSystem(Output output) : m_output(output) {}

FmodExSoundSystem::~FmodExSoundSystem() { Release(); }

FmodExSoundSystem* FmodExSoundSystem::GetActive() { return g_active; }

FMOD::System* GetFmodSystem() {
  FmodExSoundSystem* active = FmodExSoundSystem::GetActive();
  return active ? active->GetSystem() : nullptr;
}

void FmodExSoundSystem::Startup() {
  // Set before creation, so GetActive names this instance even when creation fails; GetSystem then
  // returns null.
  g_active = this;
  FMOD_System_Create(&m_system);
  if (!m_system) return;
  unsigned int version = 0;
  m_system->getVersion(&version);
  // The library must report exactly the version this code was built against.
  TESK_ASSERT(version == FMOD_VERSION, "FmodExSoundSystem",
              "You are using and old version of FMOD %08x.  This version requires FMOD %08x",
              version, FMOD_VERSION);
  // Offline output opens no device, so the driver count is not checked.
  if (m_output == Output::kOffline) {
    m_system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
  } else {
    int drivers = 0;
    if (m_system->getNumDrivers(&drivers) != FMOD_OK || drivers <= 0) {
      LogSystem::Get().Log("%s", kNoDriverMessage);
      Release();
      return;
    }
  }
  FMOD_RESULT result = m_system->init(32, FMOD_INIT_NORMAL, nullptr);
  // A failure to create the output buffer gets exactly one more try before the game goes silent.
  if (result == FMOD_ERR_OUTPUT_CREATEBUFFER) result = m_system->init(32, FMOD_INIT_NORMAL, nullptr);
  if (result != FMOD_OK) {
    // A device that cannot be opened is no device: the game runs silent.
    LogSystem::Get().Log("%s", kNoDriverMessage);
    Release();
  }
}

void FmodExSoundSystem::Update() {
  if (m_system) m_system->update();
}

void FmodExSoundSystem::Shutdown() { Release(); }

void FmodExSoundSystem::Release() {
  if (m_system) m_system->release();
  m_system = nullptr;
  // A newer instance that took over the active pointer is left in place when an older one is
  // released.
  if (g_active == this) g_active = nullptr;
}

}  // namespace tesk
