#pragma once
// EffectSystem: the "Effect System" subsystem. During the start-up loading it
// reads every "effects/**/*.effect" file into an EffectDefinition named after
// the file (without folder and extension); EffectEmitter plays them by name,
// ignoring case. Of two files with one name, the one whose relative path
// sorts first byte by byte is played. It keeps the list of live emitters for
// the statistics overlay ("DebugEffects"), for stopping every effect and for
// the console command "ReloadEffects".
//
//   if (const EffectDefinition* d = GetEffectSystem()->FindEffectDefinition("spark")) ...
//
// Definitions are read on the loading thread and afterwards only looked up;
// the emitter list is guarded by the system's lock, so emitters may come and
// go on any thread.
#include <list>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/app/Subsystem.h"
#include "engine/core/console/InternalCommand.h"
#include "engine/files/TeskPath.h"

namespace tesk {

class EffectDefinition;
class EffectEmitter;
class GameVarBool;

class EffectSystem : public SubsystemImplementation {
 public:
  EffectSystem();
  ~EffectSystem() override;

  void Startup() override;
  void Preload() override;
  void Shutdown() override;
  void Update() override {}
  bool IsSingleton() const override { return true; }

  const EffectDefinition* FindEffectDefinition(const std::string& name) const;
  void RegisterEmitter(EffectEmitter* emitter);
  void UnregisterEmitter(EffectEmitter* emitter);
  int LoadEffectFiles(const TeskPath& folder, const std::string& pattern);
  bool LoadEffectFile(const std::string& name, const TeskPath& path);
  // Adds a definition made by the caller (tests, code-made effects).
  void AddDefinition(std::unique_ptr<EffectDefinition> definition);
  int ReloadEffects();
  void KillAllEffects();
  // Drops every sub-effect particle type that would make an effect play
  // itself again, directly or through other effects (logged).
  void RemoveSubEffectCycles();

  int GetEmitterCount();
  int GetEffectCount();
  int GetComponentCount();
  int GetParticleCount();
  int GetDefinitionCount() const { return static_cast<int>(m_definitions.size()); }
  void DrawDebugStats();

  const TeskPath& GetEffectFolder() const { return m_effectFolder; }
  const std::string& GetFilePattern() const { return m_filePattern; }

 private:
  TeskPath m_effectFolder{"GameDataPath", "effects"};
  std::string m_filePattern = "(?i:.+\\.effect)";
  std::vector<std::unique_ptr<EffectDefinition>> m_definitions;
  std::list<EffectEmitter*> m_emitters;
  // Where each emitter stands in m_emitters, so that an emitter leaves in
  // constant time however many there are.
  std::unordered_map<const EffectEmitter*, std::list<EffectEmitter*>::iterator> m_emitterPlaces;
  std::unique_ptr<Mutex> m_lock;
  CommandHandle m_reloadCommand;
};

// The "Effect System" subsystem's implementation; where that does not exist,
// the most recently made EffectSystem still alive (tests); else null.
EffectSystem* GetEffectSystem();

// The definition's name for an effect file: its relative name without the
// text from the last "." and without folders.
std::string EffectNameFromPath(const std::string& relativePath);

extern GameVarBool DebugEffects;

}  // namespace tesk
