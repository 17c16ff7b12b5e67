/*
 * Reads the artifact catalogue from game data blocks into two maps keyed ignoring case: one of
 * artifacts and one of every fragment by name. It answers lookups and two campaign map events from
 * them. Parse hands each "Artifact" block to ParseArtifact, which checks the fragment count and
 * the catalogue limits, builds the artifact with its numbered fragments and textures, and passes
 * them to Enter; Enter files them and frees any earlier record of the same name. The fragment map
 * owns each fragment while its artifact's list only points at it, so the two always change
 * together. m_catalogueFull is reset at each Parse and, once set, makes every later block of that
 * reading be skipped.
 */
#include "game/campaigndata/ArtifactsManager.h"

#include <boost/signals2/connection.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NewestLiving.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/TeskException.h"
#include "engine/core/math/Rgba.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/Artifact.h"

namespace tesk {

namespace {

// Registers the catalogue as a subsystem that names "FileSystem" and "Texture System" as
// dependencies, the two things Preload uses to read the file and register its pictures.
Subsystem<ArtifactsManager> g_artifactsSubsystem(kArtifactsSubsystemName, 4,
                                                 {.dependencies = {"FileSystem", "Texture System"}});

// Each manager joins this registry in its constructor and leaves it in its destructor;
// GetArtifactsManager asks it for the current one.
NewestLiving<ArtifactsManager>& Living() { return NewestLiving<ArtifactsManager>::Of(); }

// Strips every leading '/' or '\\' so the name joins "GameDataPath" as a relative path: "//gfx/a"
// gives "gfx/a", and a name made only of slashes gives "", which LoadTexture treats as no texture.
std::string WithoutLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}

// A fragment index as names write it: at least two digits.
std::string IndexText(int index) {
  // Two digits are only the minimum: IndexText(7) gives "07" and IndexText(123) gives "123"; the
  // 16-byte buffer holds any int. Counts above kMaxArtifactFragments are refused before fragments
  // are built, so stored names keep two digits.
  char text[16];
  std::snprintf(text, sizeof text, "%02d", index);
  return text;
}

// The line of the last character read (the reader has moved past the
// blanks after it); `fallback` when nothing was read.
int LineOfLastRead(ParseBuffer& buffer, int fallback) {
  const std::string& text = buffer.GetText();
  // A negative position is taken as 0 and one past the end as the end, so the walk back never
  // leaves the text. Example: after "NumberOfFragments 5\n  " the reader stands past the blanks;
  // stepping back over them stops at "5", whose line is returned.
  std::size_t end = std::min(static_cast<std::size_t>(std::max(buffer.GetPosition(), 0)), text.size());
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return end == 0 ? fallback : buffer.GetLineAt(static_cast<int>(end - 1));
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  // Compares the tail of text with suffix ignoring case, so "Sun.PNG" ends with ".png"; a text
  // shorter than the suffix never matches.
  const std::string_view tail(suffix);
  return text.size() >= tail.size() &&
         CompareNoCase(std::string_view(text).substr(text.size() - tail.size()), tail) == 0;
}

// The registered texture of a data-path name, tagged with the current
// loading channel; null without a registry, for an empty name, or for a
// name carrying a picture extension (texture names have none), which is
// reported with the file and line.
Texture* LoadTexture(const std::string& name, const ParseBuffer& buffer, int line) {
  // An extension is refused before any lookup: "gfx/a/scarab.png" logs the error here and leaves
  // the record's texture null, while the record still stores the name.
  for (const char* extension : {".png", ".jpg", ".tga", ".dds"}) {
    if (EndsWithNoCase(name, extension)) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Validation error occured on line number %d in file '%s': \nThe texture "
                                  "name '%s' must be written without its extension.\n",
                                  line, buffer.GetName().c_str(), name.c_str());
      return nullptr;
    }
  }
  TextureManager* textures = TextureManager::Get();
  const std::string relative = WithoutLeadingSlashes(name);
  // With no texture manager, or a name that is empty once slashes are stripped, the record keeps
  // its name with no texture.
  if (!textures || relative.empty()) return nullptr;
  return textures->GetTexture(TeskPath("GameDataPath", relative), nullptr, true);
}

}  // namespace

// Each scoped_connection disconnects its handler when destroyed, so resetting or replacing this
// struct unsubscribes both handlers.
struct ArtifactsManager::Subscriptions {
  std::vector<boost::signals2::scoped_connection> list;
};

// Construction makes this the newest living manager, which GetArtifactsManager then returns until
// it is destroyed.
ArtifactsManager::ArtifactsManager() { Living().Add(this); }

ArtifactsManager::~ArtifactsManager() {
  // The handlers go first: nothing may reach the records while they are freed.
  m_subscriptions.reset();
  Clear();
  Living().Remove(this);
}

ArtifactsManager* GetArtifactsManager() { return Living().Get(); }

void ArtifactsManager::Startup() {
  // Assigning a new Subscriptions disconnects any earlier set, so a repeated Startup leaves one
  // handler per event, not two.
  m_subscriptions = std::make_unique<Subscriptions>();
  EventSystem& events = EventSystem::Get();
  m_subscriptions->list.emplace_back(events.RegisterMainThreadHandler(
      "CampaignMapArtifactSelected", [this](const NamedParams& params) { OnCampaignMapArtifactSelected(params); }));
  m_subscriptions->list.emplace_back(
      events.RegisterMainThreadHandler("CampaignMapResetArtifactSelection", [this](const NamedParams& params) {
        OnCampaignMapResetArtifactSelection(params);
      }));
}

void ArtifactsManager::Preload() { Load(kArtifactsFileName); }

// Reading stops at the first error thrown; artifacts entered before it stay in the maps.
void ArtifactsManager::Load(const std::string& fileName) {
  try {
    GameDataParser parser(TeskPath("GameDataPath", WithoutLeadingSlashes(fileName)));
    Parse(parser.GetBuffer());
  } catch (const TeskException& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "%s: the artifacts could not be read: %s\n", fileName.c_str(),
                                error.GetMessage().c_str());
  } catch (const std::exception& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "%s: the artifacts could not be read: %s\n", fileName.c_str(),
                                error.what());
  }
  // Logged after success and failure alike, and it counts every artifact known, not only those of
  // this file.
  LogSystem::Get().Log("%u artifacts known.\n", static_cast<unsigned>(m_artifacts.size()));
}

void ArtifactsManager::LoadText(const std::string& text, const std::string& name) {
  // Syntax errors reach the caller as exceptions, and comments are removed before the blocks are
  // parsed.
  ParseBuffer buffer(text, name, ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();
  Parse(buffer);
}

void ArtifactsManager::Clear() {
  // Clearing the fragment map frees the fragments; the artifacts, whose lists point into it, are
  // freed right after.
  m_fragmentsByName.clear();
  m_artifacts.clear();
}

void ArtifactsManager::Parse(ParseBuffer& buffer) {
  // Each reading starts unrestricted: a limit hit by an earlier reading does not skip this one's
  // blocks. The limits still count every record already known.
  m_catalogueFull = false;
  GameDataParser parser(buffer);
  // Each "Artifact" block goes to ParseArtifact in file order; a later block of the same name
  // replaces the earlier one in Enter.
  parser.AddRequiredBlockHandler("Artifact", [this](ParseBuffer& block) { ParseArtifact(block); });
  parser.Parse();
}

void ArtifactsManager::ParseArtifact(ParseBuffer& buffer) {
  const int line = buffer.GetLineNumber();
  const std::string name = buffer.ReadString();
  // Once a limit was passed, every later block of this reading is skipped whole, even blocks that
  // would only replace a known artifact.
  if (m_catalogueFull) {
    buffer.SkipBlock();
    return;
  }
  std::string displayName, texturePath, fragmentPrefix, textureNormal, textureHighlight, textureGlow;
  int fragmentCount = 0;
  // Starts at the block's line and moves to the line of the count's value once that key is read,
  // so the error below points at the value.
  int countLine = line;
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", displayName);
  block.AddRequiredKey<int>("NumberOfFragments", fragmentCount,
                            [&](const int&) { countLine = LineOfLastRead(buffer, line); });
  block.AddRequiredKey("TexturePath", texturePath);
  block.AddRequiredKey("TextureFragmentPrefix", fragmentPrefix);
  block.AddRequiredKey("TextureNormal", textureNormal);
  block.AddRequiredKey("TextureHighlight", textureHighlight);
  block.AddRequiredKey("TextureGlow", textureGlow);
  block.ParseBlock();

  if (fragmentCount > kMaxArtifactFragments) {
    // Fragment names and pictures number their pieces with two digits; a
    // larger count is a slip of the data (and a huge one would exhaust memory).
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Validation error occured on line number %d in file '%s' on key "
                                "'NumberOfFragments': \nArtifact '%s' has %d fragments, more than %d; the "
                                "artifact is skipped.\n",
                                countLine, buffer.GetName().c_str(), name.c_str(), fragmentCount,
                                kMaxArtifactFragments);
    return;
  }

  // A block of a known name replaces that artifact and its fragments.
  const auto known = m_artifacts.find(NoCaseString(name));
  // replaced counts the fragments this block would free, so a replacement is charged only its
  // growth. Example: 4090 fragments known and a new "Scarab" of 8 replacing one of 3 gives 4090 -
  // 3 + 8 = 4095, within 4096; a new name also adds one artifact.
  const std::size_t replaced = known == m_artifacts.end() ? 0 : known->second->m_fragments.size();
  const std::size_t artifacts = m_artifacts.size() + (known == m_artifacts.end() ? 1 : 0);
  // A negative count is charged as 0, matching the loop below, which builds no fragment for it.
  const std::size_t fragmentsInAll = m_fragmentsByName.size() - replaced + static_cast<std::size_t>(std::max(fragmentCount, 0));
  if (artifacts > kMaxArtifacts || fragmentsInAll > kMaxArtifactFragmentsInAll) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Validation error occured on line number %d in file '%s': \nArtifact '%s' would make "
                                "%zu artifacts of %zu fragments, more than %zu artifacts or %zu fragments in all; it "
                                "and the artifacts after it are skipped.\n",
                                line, buffer.GetName().c_str(), name.c_str(), artifacts, fragmentsInAll, kMaxArtifacts,
                                kMaxArtifactFragmentsInAll);
    // Unlike the count check above, which skips only its own block, this stops every later block
    // of the reading.
    m_catalogueFull = true;
    return;
  }

  auto artifact = std::make_unique<Artifact>(name, displayName);
  artifact->m_fragmentPrefix = fragmentPrefix;
  // Texture names join TexturePath as written: path "art/" and TextureNormal "sph" give "art/sph".
  artifact->m_textureNormalName = texturePath + textureNormal;
  artifact->m_textureHighlightName = texturePath + textureHighlight;
  artifact->m_textureGlowName = texturePath + textureGlow;
  artifact->m_textureNormal = LoadTexture(artifact->m_textureNormalName, buffer, line);
  artifact->m_textureHighlight = LoadTexture(artifact->m_textureHighlightName, buffer, line);
  artifact->m_textureGlow = LoadTexture(artifact->m_textureGlowName, buffer, line);

  std::vector<std::unique_ptr<ArtifactFragment>> fragments;
  // Numbering starts at 1. For artifact "Sphinx" with prefix "sph" and path "art/", index 7 gives
  // fragment "Sphinx_fragment_07" with pictures "art/sph_07", "art/sph_layer_07" and
  // "art/sph_layer_07_locked".
  for (int index = 1; index <= fragmentCount; ++index) {
    const std::string number = IndexText(index);
    auto fragment = std::make_unique<ArtifactFragment>(name + "_fragment_" + number, artifact.get());
    const std::string base = texturePath + fragmentPrefix;
    fragment->m_textureName = base + "_" + number;
    fragment->m_layerTextureName = base + "_layer_" + number;
    fragment->m_lockedTextureName = base + "_layer_" + number + "_locked";
    // Texture errors are reported with the block's line, not the line of the key.
    fragment->m_texture = LoadTexture(fragment->m_textureName, buffer, line);
    fragment->m_layerTexture = LoadTexture(fragment->m_layerTextureName, buffer, line);
    fragment->m_lockedTexture = LoadTexture(fragment->m_lockedTextureName, buffer, line);
    fragments.push_back(std::move(fragment));
  }
  // Nothing is filed until every fragment is built, so an exception thrown above leaves both maps
  // as they were.
  Enter(std::move(artifact), std::move(fragments), buffer, line);
}

void ArtifactsManager::Enter(std::unique_ptr<Artifact> artifact,
                             std::vector<std::unique_ptr<ArtifactFragment>> fragments, const ParseBuffer& buffer,
                             int line) {
  const NoCaseString key(artifact->GetName());
  auto existing = m_artifacts.find(key);
  if (existing != m_artifacts.end()) {
    // The earlier record and its fragments leave both maps and are freed:
    // no lookup may reach them, and nobody else holds them yet.
    const Artifact* old = existing->second.get();
    LogSystem::Get().LogColored(Rgba::kYellow,
                                "Artifact '%s' on line number %d in file '%s' replaces the artifact '%s' read "
                                "before it.\n",
                                artifact->GetName().c_str(), line, buffer.GetName().c_str(),
                                old->GetName().c_str());
    // Only entries still pointing at the old fragment are erased; an entry already held by another
    // artifact's fragment of that name is left alone.
    for (ArtifactFragment* fragment : old->m_fragments) {
      auto entry = m_fragmentsByName.find(NoCaseString(fragment->m_name));
      if (entry != m_fragmentsByName.end() && entry->second.get() == fragment) m_fragmentsByName.erase(entry);
    }
  }
  for (std::unique_ptr<ArtifactFragment>& fragment : fragments) {
    artifact->m_fragments.push_back(fragment.get());
    std::unique_ptr<ArtifactFragment>& slot = m_fragmentsByName[NoCaseString(fragment->m_name)];
    if (slot && slot->m_artifact != artifact.get()) {
      // A fragment of another artifact under the same name: it leaves that
      // artifact's list too, so that no list points at a freed record.
      std::erase(slot->m_artifact->m_fragments, slot.get());
    }
    // Assigning frees any fragment the slot held, after that fragment was taken out of its
    // artifact's list above.
    slot = std::move(fragment);
  }
  if (existing != m_artifacts.end()) {
    // Replacing the value frees the old artifact; the map key, and with it the spelling first
    // filed, stays.
    existing->second = std::move(artifact);
  } else {
    m_artifacts.emplace(key, std::move(artifact));
  }
}

Artifact* ArtifactsManager::GetArtifact(const std::string& name) const {
  auto found = m_artifacts.find(NoCaseString(name));
  return found == m_artifacts.end() ? nullptr : found->second.get();
}

ArtifactFragment* ArtifactsManager::GetFragment(const std::string& fragmentName) const {
  auto found = m_fragmentsByName.find(NoCaseString(fragmentName));
  return found == m_fragmentsByName.end() ? nullptr : found->second.get();
}

bool ArtifactsManager::IsFragmentOfArtifact(const std::string& fragmentName, const std::string& artifactName) const {
  const ArtifactFragment* fragment = GetFragment(fragmentName);
  const Artifact* artifact = GetArtifact(artifactName);
  // False when either name is unknown, even if the fragment itself exists.
  return fragment && artifact && fragment->GetArtifact() == artifact;
}

bool ArtifactsManager::HasIncompleteArtifact() const {
  // Iterates by catalogue key, so progress is asked under the spelling first filed for each
  // artifact.
  for (const auto& [name, artifact] : m_artifacts) {
    // An artifact with every fragment held counts as complete and is passed over, however it was
    // begun.
    if (!AdventureProgressLink::AreAllFragmentsHeld(name.str()) && AdventureProgressLink::HasAnyFragment(name.str())) {
      return true;
    }
  }
  return false;
}

std::vector<Artifact*> ArtifactsManager::GetArtifacts() const {
  std::vector<Artifact*> list;
  list.reserve(m_artifacts.size());
  for (const auto& [name, artifact] : m_artifacts) list.push_back(artifact.get());
  return list;
}

std::vector<std::string> ArtifactsManager::GetFragmentNames() const {
  std::vector<std::string> names;
  names.reserve(m_fragmentsByName.size());
  // Names come from the records, not the keys, so each keeps its own spelling while the order
  // follows the keys.
  for (const auto& [name, fragment] : m_fragmentsByName) names.push_back(fragment->GetName());
  return names;
}

void ArtifactsManager::OnCampaignMapArtifactSelected(const NamedParams& params) {
  std::string name;
  // "Params" is tried first and "ArtifactName" only when "Params" is not found; with neither, the
  // event changes nothing.
  if (params.Get("Params", &name) != NamedParams::kFound && params.Get("ArtifactName", &name) != NamedParams::kFound) {
    return;
  }
  Artifact* artifact = GetArtifact(name);
  // Only an artifact the player has begun is lit. Selecting one leaves other highlights as they
  // are; only the reset event clears them.
  if (artifact && AdventureProgressLink::HasAnyFragment(name)) artifact->m_useHighlightTexture = true;
}

void ArtifactsManager::OnCampaignMapResetArtifactSelection(const NamedParams&) {
  // A reset of the selection: every artifact shows its normal picture
  // again. (Lighting them all instead would light, from the first click on
  // the map on, every artifact for good, those never seen among them.)
  for (auto& [name, artifact] : m_artifacts) artifact->m_useHighlightTexture = false;
}

}  // namespace tesk
