/*
 * Answers questions about the adventure player's progress through one process-wide set of
 * callbacks, which Install replaces all at once. Each query calls its callback when one is set.
 * Otherwise it falls back to a fixed answer: false, zero, an empty string or a default
 * ThiefSaveState. AreAllFragmentsHeld is the exception, as it falls back to the artifact catalogue
 * instead.
 */
#include "game/campaigndata/AdventureProgressLink.h"

#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"

namespace tesk {
namespace {

// A function-local static, built on first use, so the Answers exist before any caller reaches
// them, whatever the static start-up order; every query and Install share it.
AdventureProgressLink::Answers& Current() {
  static AdventureProgressLink::Answers answers;
  return answers;
}

}  // namespace

// Replaces every callback at once, so any callback left empty in the new Answers goes back to its
// fallback answer.
void AdventureProgressLink::Install(Answers answers) { Current() = std::move(answers); }

// The fallback is false when there is no catalogue or the artifact is unknown, and true only for
// an artifact with an empty fragment list.
bool AdventureProgressLink::AreAllFragmentsHeld(const std::string& artifact) {
  if (Current().areAllFragmentsHeld) return Current().areAllFragmentsHeld(artifact);
  // A fresh player holds nothing: only an artifact without fragments is whole.
  const ArtifactsManager* catalogue = GetArtifactsManager();
  const Artifact* found = catalogue ? catalogue->GetArtifact(artifact) : nullptr;
  return found && found->GetFragments().empty();
}

bool AdventureProgressLink::HasAnyFragment(const std::string& artifact) {
  return Current().hasAnyFragment ? Current().hasAnyFragment(artifact) : false;
}

namespace {

// An unset question answers false, as for a player who has done nothing yet.
bool Ask(const std::function<bool(const std::string&)>& answer, const std::string& name) {
  return answer ? answer(name) : false;
}

}  // namespace

bool AdventureProgressLink::IsCityVisited(const std::string& city) { return Ask(Current().isCityVisited, city); }
bool AdventureProgressLink::IsArtifactGiven(const std::string& artifact) {
  return Ask(Current().isArtifactGiven, artifact);
}
bool AdventureProgressLink::HasSunDisc(const std::string& sunDisc) { return Ask(Current().hasSunDisc, sunDisc); }
bool AdventureProgressLink::IsSunDiscDisabled(const std::string& sunDisc) {
  return Ask(Current().isSunDiscDisabled, sunDisc);
}
bool AdventureProgressLink::IsThiefGiven(const std::string& thief) { return Ask(Current().isThiefGiven, thief); }
bool AdventureProgressLink::IsThiefCaptured(const std::string& thief) {
  return Ask(Current().isThiefCaptured, thief);
}
// Zero jars when no counter is installed.
std::uint32_t AdventureProgressLink::GetCanopicJarCount() {
  return Current().canopicJarCount ? Current().canopicJarCount() : 0;
}
bool AdventureProgressLink::HasPlayedMap(const std::string& mapFolder) { return Ask(Current().hasPlayedMap, mapFolder); }
std::string AdventureProgressLink::GetCurrentCity() {
  return Current().currentCity ? Current().currentCity() : std::string();
}
bool AdventureProgressLink::IsPathSectionReached(const std::string& section) {
  return Ask(Current().isPathSectionReached, section);
}
bool AdventureProgressLink::IsSunDiscPlacedAtCity(const std::string& city) {
  return Ask(Current().isSunDiscPlacedAtCity, city);
}
std::string AdventureProgressLink::GetSunDiscCity(const std::string& sunDisc) {
  return Current().sunDiscCity ? Current().sunDiscCity(sunDisc) : std::string();
}
// A default-constructed ThiefSaveState when no answer is installed.
ThiefSaveState AdventureProgressLink::GetThiefState(const std::string& thief) {
  return Current().thiefState ? Current().thiefState(thief) : ThiefSaveState();
}
bool AdventureProgressLink::IsMapHelpPlayed(const std::string& mapHelpId) {
  return Ask(Current().isMapHelpPlayed, mapHelpId);
}

namespace {

// An unset text answer gives an empty string.
std::string Text(const std::function<std::string()>& answer) { return answer ? answer() : std::string(); }

}  // namespace

std::string AdventureProgressLink::GetCurrentPathSection() { return Text(Current().currentPathSection); }
std::string AdventureProgressLink::GetDestinationCity() { return Text(Current().destinationCity); }
std::string AdventureProgressLink::GetFoundSunDisc() { return Text(Current().foundSunDisc); }
std::string AdventureProgressLink::GetTrappedThief() { return Text(Current().trappedThief); }
std::string AdventureProgressLink::GetThiefSpawnPath() { return Text(Current().thiefSpawnPath); }
std::string AdventureProgressLink::GetAdventureDifficulty() { return Text(Current().adventureDifficulty); }

}  // namespace tesk
