#pragma once
// AnimSystem: the registry of animation sequences ("Animation System"). At
// start-up it reads "AnimDefs.txt" and every "anims/**/*.animset" file; one
// name may have several variants, picked by weight on every lookup. Images
// that no definition names become one-picture sequences through
// RegisterSequence. It hands out playbacks and advances them once per frame.
//
//   AnimSystem* anims = GetAnimSystem();
//   anims->LoadSequence(name);
//   if (!anims->FindSequence(name))
//     anims->RegisterSequence(TeskPath("GameDataPath", name), false, params, true);
//   AnimPlayback* playback = anims->CreateAnimInstance(name, nullptr);
//   ...
//   anims->DestroyAnimInstance(playback);      // playback is null afterwards
//
// Names ignore letter case. Every operation takes the registry's re-entrant
// lock, so loader threads may register and load sequences while the main
// thread looks them up, plays and updates.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"
#include "engine/files/TeskPath.h"
#include "engine/fx/anim/AnimSequence.h"

namespace tesk {

class AnimPlayback;
class Clock;

class AnimSystem : public SubsystemImplementation {
 public:
  struct SequenceEntry {
    float totalWeight = 0.0f;
    std::vector<std::unique_ptr<AnimSequence>> variants;
  };

  AnimSystem();
  ~AnimSystem() override;

  // Subsystem steps.
  void Startup() override {}
  void BeginPreload() override { BeginRegistration(); }
  void Preload() override { LoadAnimDefs(); }
  void AfterPreload() override { EndRegistration(); }
  void Shutdown() override;
  void Update() override;

  // One variant chosen by weight, or null.
  AnimSequence* FindSequence(const std::string& name);
  SequenceEntry* FindSequenceEntry(const std::string& name);
  // Makes the frames the variants have permanent, then loads the frames of
  // variants that have none yet.
  void LoadSequence(const std::string& name);
  // A one-picture sequence named after the path's relative name; true at
  // once when that name is registered already.
  bool RegisterSequence(const TeskPath& path, bool temporary, const TextureParams& params,
                        bool tagWithChannel);
  // False (and nothing kept) when the sequence has no frame or duplicates a
  // variant's first file.
  bool AddSequence(const AnimSequence::Info& info);

  AnimPlayback* CreateAnimInstance(const std::string& name, Clock* clock);
  AnimPlayback* NewAnimInstance(AnimSequence* sequence, Clock* clock);
  // Deletes a playback this registry still lists and nulls the pointer.
  void DestroyAnimInstance(AnimPlayback*& playback);

  // Reads "AnimDefs.txt" and the ".animset" files; a file with an error is
  // reported and left, and the files after it are still read.
  void LoadAnimDefs();
  // Reads one sequence file (missing: nothing). Errors leave it.
  void ParseSequenceFile(const TeskPath& path);

  void BeginRegistration();
  void EndRegistration();
  bool IsRegistering() const { return m_registering; }
  // Set when the sequence files have been read; the per-frame update waits
  // for it.
  void SetLoaded(bool loaded) { m_loaded = loaded; }

  std::size_t GetInstanceCount();
  std::size_t GetSequenceNameCount();
  Mutex& GetLock() { return m_lock; }

 private:
  std::map<NoCaseString, SequenceEntry> m_registry;
  std::vector<std::unique_ptr<AnimPlayback>> m_instances;
  // Where each playback stands in m_instances.
  std::unordered_map<const AnimPlayback*, std::size_t> m_instanceIndex;
  // Written by the loading thread, read by the main thread's update
  // before it takes the lock.
  std::atomic<bool> m_registering{false};
  std::atomic<bool> m_loaded{false};
  Mutex m_lock;
};

// The "Animation System" subsystem's implementation; where that does not
// exist, the most recently made AnimSystem still alive (tests); else null.
AnimSystem* GetAnimSystem();

}  // namespace tesk
