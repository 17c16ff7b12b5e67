#include "game/campaigndata/PuzzleLockText.h"

#include <initializer_list>

#include "engine/data/LocalizedString.h"

namespace tesk {
namespace {

// The text with each "%s" replaced by the next of the parts, in order.
UnicodeString FillIn(UnicodeString text, std::initializer_list<UnicodeString> parts) {
  const UnicodeString mark = u"%s";
  std::size_t from = 0;
  for (const UnicodeString& part : parts) {
    const std::size_t at = text.find(mark, from);
    if (at == UnicodeString::npos) break;
    text.replace(at, mark.size(), part);
    from = at + part.size();
  }
  return text;
}

}  // namespace

UnicodeString DescribePuzzleLock(bool hasSphinx, const std::string& displayName,
                                 const PuzzleRegionProgress& progress) {
  if (!hasSphinx) return ExpandLocalizedText("#PuzzleHintFindSphinx");
  // Its region is visited: the puzzle before it, once solved, opens it.
  if (progress.Region.empty() || progress.CitiesToVisit.empty()) return ExpandLocalizedText("#PuzzleHint");
  std::string cities;
  for (const std::string& city : progress.CitiesToVisit) cities += (cities.empty() ? "" : ", ") + city;
  return FillIn(ExpandLocalizedText("#PuzzleHintVisitRegion"),
                {ExpandLocalizedText(displayName), ExpandLocalizedText(progress.Region), ExpandLocalizedText(cities)});
}

}  // namespace tesk
