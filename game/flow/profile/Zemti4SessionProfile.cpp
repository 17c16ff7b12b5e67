/*
 * Adapts the session's profile questions to the game's profile data. Each query fetches the data
 * through Data() and answers false when there is none. SetSeenHowToPlay writes straight to the
 * data. The help setters do not write the data at all: they fire a named event and leave the
 * recording to whoever handles it. InstallZemti4SessionProfile puts one long-lived adapter into
 * the session links.
 */
#include "game/flow/profile/Zemti4SessionProfile.h"

#include <utility>

#include "engine/core/EventSystem.h"
#include "game/flow/profile/Zemti4ProfileData.h"

namespace tesk {

Zemti4SessionProfile::Zemti4SessionProfile(std::function<Zemti4ProfileData*()> data) : m_data(std::move(data)) {}

// An empty std::function tests false, so a default-built adapter asks GetZemti4ProfileData() on
// every call instead of keeping a pointer. It therefore follows the data as that data starts and
// shuts down.
Zemti4ProfileData* Zemti4SessionProfile::Data() const { return m_data ? m_data() : GetZemti4ProfileData(); }

bool Zemti4SessionProfile::HasSeenHowToPlay(const std::string& mode) const {
  const Zemti4ProfileData* data = Data();
  return data && data->HasSeenHowToPlay(mode);
}

void Zemti4SessionProfile::SetSeenHowToPlay(const std::string& mode) {
  // With no profile data the call does nothing, so a session run without data stays at "not seen".
  if (Zemti4ProfileData* data = Data()) data->SetSeenHowToPlay(mode);
}

bool Zemti4SessionProfile::HasViewedReflectorHelp() const {
  const Zemti4ProfileData* data = Data();
  return data && data->HasViewedReflectorHelp();
}

// Nothing is checked or written here. The flag is kept only if a handler of this event is
// connected, and the event fires even when no profile data exists.
void Zemti4SessionProfile::SetViewedReflectorHelp() { EventSystem::Get().FireEvent("OnViewedReflectorHelp"); }

bool Zemti4SessionProfile::HasViewedWildBallPuzzleHelp() const {
  const Zemti4ProfileData* data = Data();
  return data && data->HasViewedWildBallPuzzleHelp();
}

void Zemti4SessionProfile::SetViewedWildBallPuzzleHelp() {
  EventSystem::Get().FireEvent("OnViewedWildBallPuzzleHelp");
}

bool Zemti4SessionProfile::HasViewedColorReplacerPuzzleHelp() const {
  const Zemti4ProfileData* data = Data();
  return data && data->HasViewedColorReplacerPuzzleHelp();
}

void Zemti4SessionProfile::SetViewedColorReplacerPuzzleHelp() {
  EventSystem::Get().FireEvent("OnViewedColorReplacerPuzzleHelp");
}

bool Zemti4SessionProfile::HasViewedArtifactMiniGameHelp() const {
  const Zemti4ProfileData* data = Data();
  return data && data->HasViewedArtifactMiniGameHelp();
}

bool Zemti4SessionProfile::HasSeenArtifactUsage(const std::string& artifact) const {
  const Zemti4ProfileData* data = Data();
  return data && data->HasSeenArtifactUsage(artifact);
}

// The function-local static lives until the program ends, so the stored pointer stays valid.
// Calling this again stores the same address again.
void InstallZemti4SessionProfile() {
  static Zemti4SessionProfile profile;
  GetSessionLinks().profile = &profile;
}

}  // namespace tesk
