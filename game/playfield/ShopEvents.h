#pragma once
// What the shops (the ball sets, the shooters) say to their screens: a text
// event, a localized text event, the item name a shop button passes, and
// the note that tells why Buy or Use cannot be used now ("UIDisplayShopNote").
// The screens show the texts; the shops read "Params" of their commands.
//
//   FireShopText("UIDisplayItemName", set.name);
//   FireShopLocalizedText("UIDisplayItemCost", FormatLocalizedInt(cost, "%d"));
//   const std::string item = ShopCommandItem(params);

#include <initializer_list>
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

// Where the shown item stands for the player.
struct ShopItemStanding {
  int points = 0, pointsRequired = 0;
  int coins = 0, cost = 0;
  bool owned = false, inUse = false;
};
// The note under an item: why Buy is not open (the points still to earn,
// the coins still missing), what it costs when it is, and what Use does
// once the item is owned.
UnicodeString ShopNote(const ShopItemStanding& item);
// The localized text of `key` with each "%s" in turn replaced by the next
// number, written with the localized thousands delimiter.
UnicodeString LocalizedTextWithNumbers(const char* key, std::initializer_list<int> numbers);
// Fires "UIDisplayShopNote" with ShopNote(item) as a localized "Text".
void FireShopNote(const ShopItemStanding& item);

}  // namespace tesk
