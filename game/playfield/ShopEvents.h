#pragma once
// What the shops (the ball sets, the shooters) say to their screens: a text
// event, a localized text event, and the item name a shop button passes.
// The screens show the texts; the shops read "Params" of their commands.
//
//   FireShopText("UIDisplayItemName", set.name);
//   FireShopLocalizedText("UIDisplayItemCost", FormatLocalizedInt(cost, "%d"));
//   const std::string item = ShopCommandItem(params);

#include <string>

#include "engine/core/UnicodeString.h"

namespace tesk {

class NamedParams;

// Fires `name` with "Text" = `text`.
void FireShopText(const char* name, const std::string& text);
// Fires `name` with "Text" = `text` as a localized string.
void FireShopLocalizedText(const char* name, const UnicodeString& text);
// The item named by a shop command: its "Params", "" without them.
std::string ShopCommandItem(const NamedParams& params);

}  // namespace tesk
