// The found-item pages of the end-of-level results: an artifact fragment
// the level gave, a sun disc found, a thief captured in battle. They open
// the sequence ("ArtifactFragmentReceived"); the very first fragment adds
// "FirstFragmentReceived"; battle levels then tell their story; the rank
// decision follows.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "engine/files/TeskPath.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/SunDisc.h"
#include "game/campaigndata/Thief.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/EndOfLevelStatsManager.h"
#include "game/stats/NameLists.h"
#include "game/stats/StatsManager.h"

namespace tesk {

namespace {

void SetText(NamedParams& bag, const UnicodeString& text) {
  LocalizedString localized;
  static_cast<UnicodeString&>(localized) = text;
  bag.Set("Text", localized);
}

void FireWithName(const char* event, const char* key, const std::string& name) {
  NamedParams params;
  params.Set(key, name);
  EventSystem::Get().FireEvent(event, &params);
}

// The picture of every found sun disc.
constexpr char kSunDiscFoundPicture[] = "gfx/artifacts/Sun_Disc_of_Aten_Found";

Texture* LoadPicture(const std::string& name) {
  TextureManager* textures = TextureManager::Get();
  return textures ? textures->GetTexture(TeskPath("GameDataPath", name)) : nullptr;
}

}  // namespace

void EndOfLevelStatsManager::ShowFoundFragmentPage() {
  const std::string fragmentName = Stats()->GetLastGivenFragment();
  const ArtifactsManager* catalogue = GetArtifactsManager();
  const ArtifactFragment* fragment = catalogue ? catalogue->GetFragment(fragmentName) : nullptr;
  const Artifact* artifact = fragment ? fragment->GetArtifact() : nullptr;
  NamedParams bag;
  UnicodeString text = ExpandLocalizedText("#ArtifactFragmentReceivedBegin");
  text += ExpandLocalizedText(artifact ? artifact->GetDisplayName() : fragmentName);
  text += ExpandLocalizedText("#ArtifactFragmentReceivedEnd");
  SetText(bag, text);
  if (fragment && fragment->GetTexture()) bag.Set("Texture", fragment->GetTexture());
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentText", &bag);
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentTexture", &bag);
  m_ownFragmentShown = true;
  if (!PushPage("ArtifactFragmentReceived")) OnCheckForFirstArtifactFragment();
}

bool EndOfLevelStatsManager::ShowFoundSunDiscPage() {
  const std::string name = Stats()->GetFoundSunDisc();
  const CampaignDataManager* data = GetCampaignDataManager();
  const SunDisc* disc = data ? data->GetSunDisc(name) : nullptr;
  if (!disc) {
    // Recorded as it came: left set, the page would come back after every
    // level. Found again by its own event, empty, it is gone.
    LogSystem::Get().LogColored(Rgba::kRed, "The sun disc '%s' found in this level is not in the campaign data; it is dropped.\n",
                                name.c_str());
    FireWithName("FoundSunDisc", "SunDiscName", std::string());
    return false;
  }
  NamedParams bag;
  static const char* const kDiscs[][2] = {
      {"SunDisc1", "#SunDiscFound1"}, {"SunDisc2", "#SunDiscFound2"}, {"SunDisc3", "#SunDiscFound3"}};
  for (const auto& entry : kDiscs) {
    if (CompareNoCase(disc->GetName(), entry[0]) != 0) continue;
    UnicodeString text = ExpandLocalizedText(entry[1]);
    text += u"\n";
    text += ExpandLocalizedText(disc->GetDisplayName());
    SetText(bag, text);
  }
  if (Texture* picture = LoadPicture(kSunDiscFoundPicture)) bag.Set("Texture", picture);
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentText", &bag);
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentTexture", &bag);
  const bool shown = PushPage("ArtifactFragmentReceived");
  FireWithName("GiveSunDisc", "SunDiscName", disc->GetName());
  if (!shown) OnCheckForFirstArtifactFragment();
  return true;
}

bool EndOfLevelStatsManager::ShowCapturedThiefPage() {
  const std::string name = Stats()->GetTrappedThief();
  const CampaignDataManager* data = GetCampaignDataManager();
  const Thief* thief = data ? data->GetThief(name) : nullptr;
  if (!thief) {
    LogSystem::Get().LogColored(Rgba::kRed, "The trapped thief '%s' is not in the campaign data; it is dropped.\n",
                                name.c_str());
    FireWithName("TrapThief", "ThiefName", std::string());
    return false;
  }
  const CanopicJarInfo jar = data->GetCanopicJarInfo(thief->GetCanopicJar());
  if (jar.Name.empty()) {
    // The thief is still caught (its story follows); only its jar, which
    // nobody could hold, is left out, page and all.
    LogSystem::Get().LogColored(Rgba::kRed,
                                "The canopic jar '%s' of the thief '%s' is not in the campaign data; no jar is recovered.\n",
                                thief->GetCanopicJar().c_str(), thief->GetName().c_str());
    FireWithName("ReceiveCanopicJar", "JarName", std::string());
    OnCheckForFirstArtifactFragment();
    return true;
  }
  NamedParams bag;
  UnicodeString text = ExpandLocalizedText("#Captured");
  text += ExpandLocalizedText(thief->GetDisplayName());
  text += u"\n ";
  text += ExpandLocalizedText("#Recovered");
  text += ExpandLocalizedText(jar.DisplayName);
  SetText(bag, text);
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentText", &bag);
  for (const char* constant : {"CanopicJar01", "CanopicJar02", "CanopicJar03", "CanopicJar04"}) {
    if (CompareNoCase(jar.Name, constant) != 0) continue;
    EventSystem::Get().FireEvent(std::string("UIShow") + constant);
    break;
  }
  const bool shown = PushPage("ArtifactFragmentReceived");
  // The jar is the player's from now on: this tally and every later one
  // count it, and the profile keeps it whatever happens before the map.
  // Received as well, the map still hands it over with its own box when
  // the player gets back there.
  FireWithName("GiveCanopicJar", "JarName", jar.Name);
  FireWithName("ReceiveCanopicJar", "JarName", jar.Name);
  NoteJarCaught();
  if (!shown) OnCheckForFirstArtifactFragment();
  return true;
}

std::uint32_t EndOfLevelStatsManager::CountJarsHeld() const {
  const StatsManager* stats = Stats();
  if (!stats) return 0;
  std::vector<std::string> jars = stats->GetCanopicJars();
  const std::string& received = stats->GetReceivedCanopicJar();
  if (!received.empty()) AddName(jars, received);
  return static_cast<std::uint32_t>(jars.size());
}

void EndOfLevelStatsManager::NoteJarCaught() {
  m_tally.jarReceived = true;
  m_tally.jarsHeld = CountJarsHeld();
  TallyScores();
}

void EndOfLevelStatsManager::OnCheckForFirstArtifactFragment() {
  const StatsManager* stats = Stats();
  // Only the page of the level's own fragment leads here for a first one: a
  // sun disc or a thief found by a player holding one fragment from an
  // earlier level does not announce that fragment again.
  const bool ownFragment = m_ownFragmentShown;
  m_ownFragmentShown = false;
  if (stats && stats->GetFragmentsGivenCount() == 1 && ownFragment) {
    if (PushPage("FirstFragmentReceived")) return;
    EventSystem::Get().FireEvent("ArtifactFragmentReceivedOK");
  } else {
    EventSystem::Get().FireEvent("ArtifactFragmentReceivedOK");
  }
}

void EndOfLevelStatsManager::OnArtifactFragmentReceivedOK() {
  if (m_mode != EndOfLevelGameMode::Battle) {
    DecideRank();
    return;
  }
  StatsManager* stats = Stats();
  const std::string thief = stats ? stats->GetTrappedThief() : std::string();
  if (thief.empty()) {
    if (!PushPage((stats ? stats->GetCurrentCity() : std::string()) + "BattleStoryScreen")) DecideRank();
    return;
  }
  FireWithName("CaptureThief", "ThiefName", thief);
  const CampaignDataManager* data = GetCampaignDataManager();
  FireWithName("DisableSunDisc", "SunDiscName", data ? data->GetFirstActiveSunDiscName() : std::string());
  if (!PushPage(thief + "BattleStoryScreen")) DecideRank();
}

}  // namespace tesk
