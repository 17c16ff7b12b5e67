/*
 * Owns the loaded effect definitions and the list of live emitters. Preload and ReloadEffects load
 * every matching file under the effect folder. They then drop any sub-effect particle type that
 * would make an effect play itself again. Lookups by name ignore case. Emitters register and
 * unregister under m_lock, which Shutdown destroys; after that, registration goes on unlocked.
 * Killing and counting walk every registered emitter, and the counts feed the debug overlay drawn
 * when DebugEffects is on.
 */
#include "engine/fx/effects/EffectSystem.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/console/GameVar.h"
#include "engine/data/LocalizedString.h"
#include "engine/data/ParseFile.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/fx/effects/EffectDefinition.h"
#include "engine/fx/effects/EffectEmitter.h"
#include "engine/fx/effects/ParticleEffectDefinition.h"
#include "engine/platform/input/PlatformInputSystem.h"
#include "engine/render/PlatformRenderer.h"

namespace tesk {

GameVarBool DebugEffects("DebugEffects", false, false, "(No description)");

namespace {

Subsystem<EffectSystem> g_effectSubsystem("Effect System", 4,
                                          {.dependencies = {"CommandSystem"},
                                           .linked = {"TheThreadSystem", "Animation System", "Renderer System",
                                                      "GameVar/Command .cfg file loader", "Font System"}});

std::atomic<EffectSystem*> g_latest{nullptr};

constexpr Rgba kErrorColor(255, 0, 0, 255);
constexpr std::uint32_t kLoadingProgressLevel = 0x40000000;

}  // namespace

// The subsystem's own instance comes first. Otherwise this returns the most recently constructed
// EffectSystem, or null if that one has been destroyed.
EffectSystem* GetEffectSystem() {
  if (EffectSystem* implementation = g_effectSubsystem.Get()) return implementation;
  return g_latest.load();
}

std::string EffectNameFromPath(const std::string& relativePath) {
  std::string name = relativePath;
  // The extension is removed first, then the folder: "effects/bursts/ball_burst_red.effect" gives
  // "ball_burst_red". A name with neither is kept whole.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

EffectSystem::EffectSystem() : m_lock(std::make_unique<Mutex>()) { g_latest.store(this); }

EffectSystem::~EffectSystem() {
  EffectSystem* self = this;
  // The pointer is cleared only if it still names this system, so destroying an older system
  // leaves a newer one in place.
  g_latest.compare_exchange_strong(self, nullptr);
}

void EffectSystem::Startup() {
  RegisterConsoleCommand(
      m_reloadCommand, "ReloadEffects",
      [this](const std::string&) { ReloadEffects(); }, {}, "Reloads all effects files (effects/*.effect)", "");
  PlatformRenderer::SetOverlay(PlatformRenderer::Overlay::EffectStats, [this](PlatformRenderer&) {
    // The overlay draws only while IsReady holds.
    if (IsReady()) DrawDebugStats();
  });
}

void EffectSystem::Preload() {
  LogSystem::Get().LogLevel(kLoadingProgressLevel, "Loading effects system...\n");
  LoadEffectFiles(m_effectFolder, m_filePattern);
}

void EffectSystem::Shutdown() {
  PlatformRenderer::SetOverlay(PlatformRenderer::Overlay::EffectStats, {});
  UnregisterConsoleCommand(m_reloadCommand);
  // An emitter that outlives the system must not keep effects whose
  // definitions are about to go.
  KillAllEffects();
  // Definitions go only after every effect is killed, since each EffectInstance keeps a raw
  // pointer to its definition.
  m_definitions.clear();
  // From here on, RegisterEmitter and UnregisterEmitter run without a lock, so emitters that
  // outlive the system can still register and leave.
  m_lock.reset();
}

const EffectDefinition* EffectSystem::FindEffectDefinition(const std::string& name) const {
  // The search is linear and the first match wins: of two files with the same base name in
  // different folders, the one loaded first is played.
  for (const auto& definition : m_definitions) {
    if (CompareNoCase(definition->GetName(), name) == 0) return definition.get();
  }
  return nullptr;
}

void EffectSystem::RegisterEmitter(EffectEmitter* emitter) {
  if (m_lock) {
    ScopedLock lock(*m_lock);
    // The stored position lets UnregisterEmitter remove the emitter directly, without searching
    // m_emitters.
    m_emitterPlaces[emitter] = m_emitters.insert(m_emitters.end(), emitter);
  } else {
    m_emitterPlaces[emitter] = m_emitters.insert(m_emitters.end(), emitter);
  }
}

void EffectSystem::UnregisterEmitter(EffectEmitter* emitter) {
  auto remove = [&] {
    // An emitter that was never registered is ignored.
    if (auto it = m_emitterPlaces.find(emitter); it != m_emitterPlaces.end()) {
      m_emitters.erase(it->second);
      m_emitterPlaces.erase(it);
    }
  };
  if (m_lock) {
    ScopedLock lock(*m_lock);
    remove();
  } else {
    remove();
  }
}

int EffectSystem::LoadEffectFiles(const TeskPath& folder, const std::string& pattern) {
  PlatformFileSystem* files = GetFileSystem();
  if (!files) return 0;
  int loaded = 0;
  for (const TeskPath& path : files->GetFileList(folder, pattern, true, kListFiles)) {
    // A file read with errors still counts as loaded, since its definition is kept with the
    // components read before the error.
    if (LoadEffectFile(EffectNameFromPath(path.GetRelativePath()), path)) ++loaded;
  }
  // Run once after every file is in, because a sub-effect may name an effect from a file loaded
  // later.
  RemoveSubEffectCycles();
  return loaded;
}

bool EffectSystem::LoadEffectFile(const std::string& name, const TeskPath& path) {
  std::unique_ptr<ParseFile> file;
  try {
    file = std::make_unique<ParseFile>(path, ParseBuffer::kThrowSyntaxErrors, 1);
  } catch (const TeskException& error) {
    // An include that cannot be read.
    LogSystem::Get().LogColored(kErrorColor, "Effect file '%s' could not be read: %s\n",
                                path.GetRelativePath().c_str(), error.GetMessage().c_str());
    return false;
  }
  // An invalid file is skipped with no definition and no message here.
  if (!file->IsValid()) return false;
  m_definitions.push_back(std::make_unique<EffectDefinition>(name, *file));
  return true;
}

void EffectSystem::AddDefinition(std::unique_ptr<EffectDefinition> definition) {
  // Added without the cycle pass, which runs only at the end of LoadEffectFiles.
  m_definitions.push_back(std::move(definition));
}

void EffectSystem::RemoveSubEffectCycles() {
  // Depth-first walk over "definition -> definitions its sub-effect types
  // play" (names resolved as PlayEffect resolves them). An edge back to a
  // definition on the current path closes a loop: that type is dropped.
  // The walk keeps its own stack, so a long chain cannot exhaust the
  // program's.
  enum class Mark { New, OnPath, Done };
  std::map<const EffectDefinition*, Mark> marks;
  struct Frame {
    EffectDefinition* definition;
    std::size_t component = 0;
    std::size_t type = 0;
  };
  for (const auto& root : m_definitions) {
    // operator[] inserts a missing definition as New, the first enumerator. Unseen roots therefore
    // start a walk, and roots reached by an earlier walk are skipped.
    if (marks[root.get()] != Mark::New) continue;
    std::vector<Frame> stack{{root.get()}};
    marks[root.get()] = Mark::OnPath;
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const auto& components = frame.definition->GetComponents();
      // With all components done, the definition leaves the path, and later edges into it are not
      // followed again.
      if (frame.component >= components.size()) {
        marks[frame.definition] = Mark::Done;
        stack.pop_back();
        continue;
      }
      auto* particles = dynamic_cast<ParticleEffectDefinition*>(components[frame.component].get());
      if (!particles || frame.type >= particles->particleTypes.size()) {
        ++frame.component;
        frame.type = 0;
        continue;
      }
      const ParticleTypeDescriptor& type = particles->particleTypes[frame.type];
      if (type.kind != kParticleTypeSubEffect) {
        ++frame.type;
        continue;
      }
      const EffectDefinition* target = FindEffectDefinition(type.name);
      if (!target) {
        ++frame.type;
        continue;
      }
      Mark& mark = marks[target];
      // Example: A plays B and B plays A. The walk holds A, pushes B, then finds B's type naming A
      // on the path, so B's type is dropped. A type naming its own definition is dropped the same
      // way.
      if (mark == Mark::OnPath) {
        LogSystem::Get().LogColored(
            kErrorColor,
            "Effect '%s' (component '%s') would play itself again through its sub-effect '%s'; that particle type "
            "is dropped.\n",
            frame.definition->GetName().c_str(), particles->GetName().c_str(), type.name.c_str());
        particles->RemoveParticleType(frame.type);
        // frame.type is not advanced, so the same index is read again after the removal.
        continue;
      }
      // Advanced before the push: push_back may reallocate and leave `frame` dangling. The parent
      // must also resume at the next type once the child is popped.
      ++frame.type;
      if (mark == Mark::New) {
        mark = Mark::OnPath;
        // The lookup returns const, yet the walk must be able to drop types from the target, which
        // m_definitions holds as non-const.
        stack.push_back({const_cast<EffectDefinition*>(target)});
      }
    }
  }
}

int EffectSystem::ReloadEffects() {
  EventSystem::Get().FireEvent("CookAssets");
  // Effects are killed before the definitions are cleared, as in Shutdown, so no instance is left
  // pointing at a freed definition.
  KillAllEffects();
  m_definitions.clear();
  return LoadEffectFiles(m_effectFolder, m_filePattern);
}

void EffectSystem::KillAllEffects() {
  std::unique_ptr<ScopedLock> lock;
  // The lock is held through a pointer so that it is taken only while m_lock exists.
  if (m_lock) lock = std::make_unique<ScopedLock>(*m_lock);
  // An emitter in the middle of its own update defers these deaths to the end of its walk.
  for (EffectEmitter* emitter : m_emitters) emitter->KillAllEffects();
}

int EffectSystem::GetEmitterCount() {
  std::unique_ptr<ScopedLock> lock;
  if (m_lock) lock = std::make_unique<ScopedLock>(*m_lock);
  return static_cast<int>(m_emitters.size());
}

int EffectSystem::GetEffectCount() {
  std::unique_ptr<ScopedLock> lock;
  if (m_lock) lock = std::make_unique<ScopedLock>(*m_lock);
  std::size_t count = 0;
  for (EffectEmitter* emitter : m_emitters) count += emitter->GetEffectCount();
  return static_cast<int>(count);
}

int EffectSystem::GetComponentCount() {
  std::unique_ptr<ScopedLock> lock;
  if (m_lock) lock = std::make_unique<ScopedLock>(*m_lock);
  std::size_t count = 0;
  for (EffectEmitter* emitter : m_emitters) count += emitter->CountComponents();
  return static_cast<int>(count);
}

int EffectSystem::GetParticleCount() {
  std::unique_ptr<ScopedLock> lock;
  if (m_lock) lock = std::make_unique<ScopedLock>(*m_lock);
  std::size_t count = 0;
  for (EffectEmitter* emitter : m_emitters) count += emitter->CountParticles();
  return static_cast<int>(count);
}

void EffectSystem::DrawDebugStats() {
  if (!DebugEffects) return;
  PlatformRenderer* renderer = GetRenderer();
  if (!renderer) return;
  Vector2 base(10.0f, 10.0f);
  // The input system is found by its name: the platform layer makes it.
  SubsystemBaseParent* inputObject = SubsystemBaseParent::FindObjectByName("Input System");
  if (auto* input = inputObject ? dynamic_cast<PlatformInputSystem*>(inputObject->GetImplementation()) : nullptr) {
    // The input vector shifts the whole block away from (10, 10).
    base += input->GetInputVector2(1, 2);
  }
  const char* formats[4] = {"# Emitters: %d", "# Effects: %d", "# Components: %d", "# Particles: %d"};
  auto count = [this](int line) {
    switch (line) {
      case 0: return GetEmitterCount();
      case 1: return GetEffectCount();
      case 2: return GetComponentCount();
      default: return GetParticleCount();
    }
  };
  // Two passes: a black copy one unit down and right, then the coloured text over it, giving a
  // shadowed label.
  for (int pass = 0; pass < 2; ++pass) {
    const Vector2 offset = pass == 0 ? Vector2(1.0f, 1.0f) : Vector2();
    const Rgba colour = pass == 0 ? Rgba(0, 0, 0, 255) : Rgba(255, 80, 255, 255);
    for (int line = 0; line < 4; ++line) {
      // Lines sit 20 units apart, so the particle count is drawn 60 below the emitter count.
      const Vector2 at = base + offset + Vector2(0.0f, 20.0f * static_cast<float>(line));
      // count is called anew for each line and pass, so each figure takes the lock again and may
      // differ between shadow and text.
      const UnicodeString text = FormatLocalizedString(formats[line], count(line));
      renderer->DrawText(at, text, nullptr, colour, 16.0f, 0.0f);
    }
  }
}

}  // namespace tesk
