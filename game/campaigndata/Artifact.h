#pragma once
// Artifact and ArtifactFragment: the records of the artifact catalogue
// ("Artifacts.txt", ArtifactsManager). An artifact is made of numbered
// fragments; each fragment has three pictures: on its own (the HUD and the
// end-of-level pages), as a loose piece of the assembly minigame, and locked
// in place there. The catalogue owns every record; everyone else holds plain
// pointers and never frees them. Progress (which fragments the player holds)
// is kept by the statistics, never here.
//
//   const Artifact* scarab = GetArtifactsManager()->GetArtifact("scarab");
//   for (ArtifactFragment* piece : scarab->GetFragments()) Show(piece->GetName());

#include <string>
#include <vector>

namespace tesk {

class ArtifactFragment;
class Texture;

// The names the game's code compares against (artifacts of "Artifacts.txt",
// and the sun disc of the map, which is none of them).
inline constexpr char kArtifactScryer[] = "Scryer";
inline constexpr char kArtifactScarab[] = "Scarab";
inline constexpr char kArtifactSphinx[] = "Sphinx";
inline constexpr char kArtifactHorusStatue[] = "HorusStatue";
inline constexpr char kArtifactCowOfHathor[] = "CowOfHathor";
inline constexpr char kArtifactChariot[] = "Chariot";
inline constexpr char kArtifactSunDiscOfAten[] = "SunDiscOfAten";

class Artifact {
 public:
  Artifact(std::string name, std::string displayName)
      : m_name(std::move(name)), m_displayName(std::move(displayName)) {}

  const std::string& GetName() const { return m_name; }
  std::string GetDisplayName() const { return m_displayName; }
  // The fragments in index order 1, 2, ...
  std::vector<ArtifactFragment*> GetFragments() const { return m_fragments; }

  // The three whole pictures, by name ("TexturePath" + file name) and as
  // registered textures (null where the registry has none).
  const std::string& GetTextureNormalName() const { return m_textureNormalName; }
  const std::string& GetTextureHighlightName() const { return m_textureHighlightName; }
  const std::string& GetTextureGlowName() const { return m_textureGlowName; }
  Texture* GetTextureNormal() const { return m_textureNormal; }
  Texture* GetTextureHighlight() const { return m_textureHighlight; }
  Texture* GetTextureGlow() const { return m_textureGlow; }
  const std::string& GetFragmentPrefix() const { return m_fragmentPrefix; }

  // Set when the player selects the artifact on the campaign map; the
  // artifacts bar then shows the highlighted picture.
  bool UsesHighlightTexture() const { return m_useHighlightTexture; }
  void SetUseHighlightTexture(bool use) { m_useHighlightTexture = use; }

 private:
  friend class ArtifactsManager;

  std::string m_name;
  std::string m_displayName;
  std::vector<ArtifactFragment*> m_fragments;  // owned by the catalogue's fragment map
  Texture* m_textureNormal = nullptr;
  Texture* m_textureGlow = nullptr;
  Texture* m_textureHighlight = nullptr;
  std::string m_textureNormalName;
  std::string m_textureGlowName;
  std::string m_textureHighlightName;
  std::string m_fragmentPrefix;
  bool m_useHighlightTexture = false;
};

class ArtifactFragment {
 public:
  ArtifactFragment(std::string name, Artifact* artifact) : m_artifact(artifact), m_name(std::move(name)) {}

  Artifact* GetArtifact() const { return m_artifact; }
  std::string GetName() const { return m_name; }
  // Shown on its own; as a loose minigame piece; locked in the minigame.
  const std::string& GetTextureName() const { return m_textureName; }
  const std::string& GetLayerTextureName() const { return m_layerTextureName; }
  const std::string& GetLockedTextureName() const { return m_lockedTextureName; }
  Texture* GetTexture() const { return m_texture; }
  Texture* GetLayerTexture() const { return m_layerTexture; }
  Texture* GetLockedTexture() const { return m_lockedTexture; }

 private:
  friend class ArtifactsManager;

  Artifact* m_artifact;
  std::string m_name;
  std::string m_textureName;
  std::string m_layerTextureName;
  std::string m_lockedTextureName;
  Texture* m_texture = nullptr;
  Texture* m_layerTexture = nullptr;
  Texture* m_lockedTexture = nullptr;
};

}  // namespace tesk
