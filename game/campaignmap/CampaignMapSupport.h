#pragma once
// Small helpers shared by the campaign map's sources: firing events with a
// text parameter, reading text parameters, name comparisons and the
// player's progress (a missing statistics manager answers a fresh player).
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/NoCaseString.h"
#include "game/campaignmap/CampaignMapLinks.h"
#include "game/stats/StatsManager.h"

namespace tesk::campaignmap {

inline bool SameName(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

inline void Fire(const char* name) {
  NamedParams params;
  EventSystem::Get().FireEvent(name, &params);
}
inline void Fire(const std::string& name) { Fire(name.c_str()); }

inline void FireText(const char* name, const char* key, const std::string& value) {
  NamedParams params;
  params.Set(key, value);
  EventSystem::Get().FireEvent(name, &params);
}

// The text parameter, or false when it is missing or not text.
inline bool GetText(const NamedParams& params, const char* key, std::string& out) {
  if (params.Get(key, &out) == NamedParams::kFound) return true;
  const char* text = nullptr;
  if (params.Get(key, &text) == NamedParams::kFound && text) {
    out = text;
    return true;
  }
  return false;
}

inline bool GetBool(const NamedParams& params, const char* key) {
  bool value = false;
  return params.Get(key, &value) == NamedParams::kFound && value;
}

inline void ShowHelp(const std::string& id) { FireText("DisplayMapHelp", "MapHelpId", id); }

inline const StatsManager* Progress() { return GetStatsManager(); }
inline std::string CurrentCity() { return Progress() ? Progress()->GetCurrentCity() : std::string(); }

}  // namespace tesk::campaignmap
