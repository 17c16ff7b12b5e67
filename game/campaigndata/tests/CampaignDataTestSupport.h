#pragma once
// Test help for code that asks the campaign data about cities: a manager
// that knows the cities a test names (shown, with nothing else set), and
// the eighteen cities of the adventure's map.
//
//   CampaignDataManager data;
//   AddTestCities(data, kAdventureCityNames);
//   AddTestCities(data, {"City1", "City2"});

#include <initializer_list>
#include <string>

#include "game/campaigndata/CampaignDataManager.h"

namespace tesk {

inline constexpr const char* kAdventureCityNames[] = {
    "Zemti", "Memphis", "Tyre",   "Ugarit", "Nineveh", "Babylon", "Rey",     "Persepolis", "Teyma",
    "Zafar", "Gerrah",  "Muscat", "Merv",   "Samarkand", "Bactra", "Kashgar", "Barbaricon", "Hotan"};

template <class Names>
void AddTestCities(CampaignDataManager& data, const Names& names) {
  for (const auto& name : names) {
    CityInfo city;
    city.Name = name;
    city.DisplayName = name;
    city.Visible = true;
    data.AddCity(city);
  }
}

inline void AddTestCities(CampaignDataManager& data, std::initializer_list<std::string> names) {
  AddTestCities<std::initializer_list<std::string>>(data, names);
}

}  // namespace tesk
