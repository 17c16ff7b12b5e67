#pragma once
// ArtifactsManager: the artifact catalogue, the subsystem "Artifacts
// Manager". It reads "Artifacts.txt" once during the start-up preload and
// answers lookups by name (ignoring case) for the campaign map, the scryer,
// the minigame, the HUD and the statistics. It keeps no progress: what the
// player holds is asked of the statistics (AdventureProgressLink).
//
//   ArtifactsManager* catalogue = GetArtifactsManager();   // null when none exists
//   const Artifact* scarab = catalogue->GetArtifact("SCARAB");
//   catalogue->GetFragment("Scarab_fragment_02")->GetArtifact() == scarab;
//
// The file holds one block per artifact; all seven keys are required:
//
//   Artifact Scarab
//   {
//     DisplayName "Golden Scarab"
//     NumberOfFragments 3            // Scarab_fragment_01 .. _03; 0 or less: none; at most 99
//     TexturePath "gfx/artifacts/"   // joined as written: ends with its own "/"
//     TextureFragmentPrefix "scarab" // gfx/artifacts/scarab_02, _layer_02, _layer_02_locked
//     TextureNormal "scarab"
//     TextureHighlight "scarab_highlight"
//     TextureGlow "scarab_glow"
//   }
//
// A later block of the same name (any case) replaces the earlier one, which
// is freed with a warning; the entry keeps the spelling first read. The
// records are filled on the loading thread and read on the main thread once
// loading has finished; the catalogue is never reloaded.
//
// Events answered (main thread): "CampaignMapArtifactSelected" ("Params",
// else "ArtifactName") highlights an artifact the player has begun;
// "CampaignMapResetArtifactSelection" clears every highlight.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/app/Subsystem.h"

namespace tesk {

class Artifact;
class ArtifactFragment;
class NamedParams;
class ParseBuffer;

inline constexpr char kArtifactsSubsystemName[] = "Artifacts Manager";
inline constexpr char kArtifactsFileName[] = "Artifacts.txt";
// The most fragments an artifact may have (indices are written with two digits).
inline constexpr int kMaxArtifactFragments = 99;
// The most artifacts, and fragments of all artifacts together, the catalogue
// holds (each registers its pictures): an artifact past either is refused
// with its file and line, and the rest of that file with it.
inline constexpr std::size_t kMaxArtifacts = 1000;
inline constexpr std::size_t kMaxArtifactFragmentsInAll = 4096;

class ArtifactsManager : public SubsystemImplementation {
 public:
  ArtifactsManager();
  ~ArtifactsManager() override;

  // Subscribes the two selection events.
  void Startup() override;
  // Reads "Artifacts.txt".
  void Preload() override;
  void Shutdown() override { Clear(); }
  void Update() override {}

  // Reads a catalogue file under "GameDataPath", adding to what is known.
  // Errors are reported with the file name and line; the artifacts read
  // before an error that ends the reading are kept.
  void Load(const std::string& fileName);
  // The same over a text; an error that ends the reading is thrown.
  void LoadText(const std::string& text, const std::string& name);
  // Frees every record.
  void Clear();

  // The artifact or fragment of that name (ignoring case), or null.
  Artifact* GetArtifact(const std::string& name) const;
  ArtifactFragment* GetFragment(const std::string& fragmentName) const;
  // Both names known, and the fragment belongs to that artifact.
  bool IsFragmentOfArtifact(const std::string& fragmentName, const std::string& artifactName) const;
  // Some artifact is begun (a fragment given) but not every fragment held.
  bool HasIncompleteArtifact() const;
  // Every artifact, in the order of the names upper-cased.
  std::vector<Artifact*> GetArtifacts() const;
  // Every fragment's name, in the order of the names upper-cased.
  std::vector<std::string> GetFragmentNames() const;

  void OnCampaignMapArtifactSelected(const NamedParams& params);
  void OnCampaignMapResetArtifactSelection(const NamedParams& params);

 private:
  void Parse(ParseBuffer& buffer);
  void ParseArtifact(ParseBuffer& buffer);
  void Enter(std::unique_ptr<Artifact> artifact, std::vector<std::unique_ptr<ArtifactFragment>> fragments,
             const ParseBuffer& buffer, int line);

  std::map<NoCaseString, std::unique_ptr<Artifact>> m_artifacts;
  std::map<NoCaseString, std::unique_ptr<ArtifactFragment>> m_fragmentsByName;
  // The file being read passed a limit: its remaining blocks are skipped.
  bool m_catalogueFull = false;

  struct Subscriptions;
  std::unique_ptr<Subscriptions> m_subscriptions;
};

// The running catalogue (the most recently made one that still exists), or null.
ArtifactsManager* GetArtifactsManager();

}  // namespace tesk
