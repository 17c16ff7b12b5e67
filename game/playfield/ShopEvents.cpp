/*
 * Turns shop state into event-system messages. Each fire helper puts a "Text" parameter into
 * NamedParams and fires the named event. ShopNote chooses one note by testing in turn: in use,
 * owned, points short, coins short. It fills that note's numbers through LocalizedTextWithNumbers.
 */
#include "game/playfield/ShopEvents.h"

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/data/LocalizedString.h"

namespace tesk {

void FireShopText(const char* name, const std::string& text) {
  NamedParams params;
  params.Set("Text", text);
  EventSystem::Get().FireEvent(name, &params);
}

void FireShopLocalizedText(const char* name, const UnicodeString& text) {
  LocalizedString localized;
  // The text is assigned through the UnicodeString base, so it becomes the LocalizedString's
  // content before being set as "Text".
  static_cast<UnicodeString&>(localized) = text;
  NamedParams params;
  params.Set("Text", localized);
  EventSystem::Get().FireEvent(name, &params);
}

std::string ShopCommandItem(const NamedParams& params) {
  std::string name;
  params.Get("Params", &name);
  return name;
}

UnicodeString LocalizedTextWithNumbers(const char* key, std::initializer_list<int> numbers) {
  UnicodeString text = ExpandLocalizedText(key);
  const UnicodeString mark = u"%s";
  // Searching resumes after each inserted number. Numbers beyond the marks are dropped, and marks
  // beyond the numbers stay. Example: "%s of %s" with {700, 1000} gives "700 of 1000" with
  // localized delimiters.
  std::size_t from = 0;
  for (int number : numbers) {
    const std::size_t at = text.find(mark, from);
    if (at == UnicodeString::npos) break;
    const UnicodeString value = FormatLocalizedInt(number, "%d");
    text.replace(at, mark.size(), value);
    from = at + value.size();
  }
  return text;
}

UnicodeString ShopNote(const ShopItemStanding& item) {
  if (item.inUse) return ExpandLocalizedText("#ShopNoteInUse");
  if (item.owned) return ExpandLocalizedText("#ShopNoteUse");
  if (item.points < item.pointsRequired) {
    // Example: points 300 with 1000 required passes 700 still to earn and 1000.
    return LocalizedTextWithNumbers("#ShopNoteNeedsPoints", {item.pointsRequired - item.points, item.pointsRequired});
  }
  if (item.coins < item.cost) return LocalizedTextWithNumbers("#ShopNoteNeedsCoins", {item.cost - item.coins, item.cost});
  return LocalizedTextWithNumbers("#ShopNoteCanBuy", {item.cost});
}

void FireShopNote(const ShopItemStanding& item) { FireShopLocalizedText("UIDisplayShopNote", ShopNote(item)); }

}  // namespace tesk
