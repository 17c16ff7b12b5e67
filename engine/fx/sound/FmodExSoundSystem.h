#pragma once
// FmodExSoundSystem: the subsystem "FmodExSoundSystem" (update priority 4, no
// dependencies). It creates the sound layer's system object at start-up,
// updates it every frame and releases it at shutdown. Without a usable
// sound driver (none found, SDL's silent "dummy" driver, or a device that
// cannot be opened) it logs one line and leaves the handle null: the game
// then runs silent, and every user of GetFmodSystem() tests for null.
//
//   if (FMOD::System* system = GetFmodSystem()) system->createSound(...);
//
// Tests make an implementation of their own with Output::kOffline: no device
// is opened and the mixer renders on demand (FMOD::System::mixOutput).

#include "engine/core/app/Subsystem.h"

namespace FMOD {
class System;
}

namespace tesk {

class FmodExSoundSystem : public SubsystemImplementation {
 public:
  enum class Output { kDevice, kOffline };

  explicit FmodExSoundSystem(Output output = Output::kDevice);
  ~FmodExSoundSystem() override;

  void Startup() override;
  void Preload() override {}
  void Shutdown() override;
  void Update() override;

  // Null when the game runs without sound.
  FMOD::System* GetSystem() const { return m_system; }

  // The most recently started implementation that still runs, or null.
  static FmodExSoundSystem* GetActive();

 private:
  void Release();

  FMOD::System* m_system = nullptr;
  Output m_output;
};

// The running sound layer's system, or null (no subsystem, or no sound).
FMOD::System* GetFmodSystem();

// The text of a sound-layer result code.
const char* GetFmodErrorString(int result);

}  // namespace tesk
