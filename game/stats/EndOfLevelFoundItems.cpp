// The found-item pages of the end-of-level results: an artifact fragment
// the level gave, a sun disc found, a thief captured in battle. They open
// the sequence ("ArtifactFragmentReceived"); the very first fragment adds
// "FirstFragmentReceived"; battle levels then tell their story; the rank
// decision follows.

#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/LocalizedString.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "game/scenes/SceneViewport.h"
#include "game/stats/EndOfLevelStatsManager.h"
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
  if (!PushPage("ArtifactFragmentReceived")) OnCheckForFirstArtifactFragment();
}

void EndOfLevelStatsManager::ShowFoundSunDiscPage() {
  const std::string disc = Stats()->GetFoundSunDisc();
  NamedParams bag;
  static const char* const kDiscs[][2] = {
      {"SunDisc1", "#SunDiscFound1"}, {"SunDisc2", "#SunDiscFound2"}, {"SunDisc3", "#SunDiscFound3"}};
  for (const auto& entry : kDiscs) {
    if (CompareNoCase(disc, entry[0]) != 0) continue;
    UnicodeString text = ExpandLocalizedText(entry[1]);
    text += u"\n";
    text += ExpandLocalizedText(disc);
    SetText(bag, text);
  }
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentText", &bag);
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentTexture", &bag);
  const bool shown = PushPage("ArtifactFragmentReceived");
  FireWithName("GiveSunDisc", "SunDiscName", disc);
  if (!shown) OnCheckForFirstArtifactFragment();
}

void EndOfLevelStatsManager::ShowCapturedThiefPage() {
  const std::string thief = Stats()->GetTrappedThief();
  NamedParams bag;
  UnicodeString text = ExpandLocalizedText("#Captured");
  text += ExpandLocalizedText(thief);
  text += u"\n ";
  text += ExpandLocalizedText("#Recovered");
  SetText(bag, text);
  EventSystem::Get().FireEvent("UISetFoundArtifactFragmentText", &bag);
  if (!PushPage("ArtifactFragmentReceived")) OnCheckForFirstArtifactFragment();
}

void EndOfLevelStatsManager::OnCheckForFirstArtifactFragment() {
  const StatsManager* stats = Stats();
  if (stats && stats->GetFragmentsGivenCount() == 1) {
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
  FireWithName("DisableSunDisc", "SunDiscName", std::string());
  if (!PushPage(thief + "BattleStoryScreen")) DecideRank();
}

}  // namespace tesk
