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

}  // namespace tesk
