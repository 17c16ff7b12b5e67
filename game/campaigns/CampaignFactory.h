#pragma once
// CampaignFactory: makes a campaign from a ".campaign" file. The file's
// first word names the campaign's kind ("LinearCampaign",
// "AdventureCampaign", case ignored); the module that builds a kind
// registers a maker for it at start-up, and the campaign made reads the rest
// of the file in its Parse.
//
//   RegisterCampaignMaker("LinearCampaign", [] { return std::make_unique<LinearCampaign>(); });
//   std::unique_ptr<CampaignBase> campaign =
//       CreateCampaignFromFile(TeskPath("GameDataPath", "levels/adventure.campaign"));
//   if (!campaign) ...   // no such file, not a campaign file, or a kind no one makes yet
//
// Making an adventure campaign empties the campaign data's recent levels.
// Registering happens on the main thread before any file is read.

#include <functional>
#include <memory>
#include <string>

#include "engine/files/TeskPath.h"

namespace tesk {

class CampaignBase;

using CampaignMaker = std::function<std::unique_ptr<CampaignBase>()>;

// The kinds a campaign file may name.
inline constexpr char kLinearCampaignKind[] = "LinearCampaign";
inline constexpr char kAdventureCampaignKind[] = "AdventureCampaign";

// Installs (or, with an empty maker, removes) the maker of a kind; the kind
// is one of the two above, case ignored.
void RegisterCampaignMaker(const std::string& kind, CampaignMaker maker);

// Null, with nothing logged, when the file does not exist; null with a red
// line for a first word that names no kind or a kind without a maker.
// Errors inside the file are reported by the campaign's Parse.
std::unique_ptr<CampaignBase> CreateCampaignFromFile(const TeskPath& path);

}  // namespace tesk
