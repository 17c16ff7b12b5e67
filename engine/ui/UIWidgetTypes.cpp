/*
 * Keeps the table that maps widget type keywords to creator functions and builds widgets from it.
 * The table is a function-local static built on first use, already holding the engine's own kinds,
 * and every access takes its mutex. CreateUIWidget reads a keyword, makes the widget through
 * MakeUIWidget and lets it parse its name and block, or skips the whole entry when the keyword is
 * unknown.
 */
#include "engine/ui/UIWidgetTypes.h"

#include <map>
#include <mutex>

#include "engine/core/ParseBuffer.h"
#include "engine/ui/UIBasicWidgets.h"
#include "engine/ui/UIEffectWidgets.h"
#include "engine/ui/UIListBox.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UITextBox.h"
#include "engine/ui/UIParseSupport.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, UIWidgetCreator> creators;
  Registry() {
    creators["Button"] = [] { return new UIButton; };
    creators["Label"] = [] { return new UILabel; };
    creators["Timer"] = [] { return new UITimer; };
    creators["Slider"] = [] { return new UISlider; };
    creators["TextBox"] = [] { return new UITextBox; };
    creators["ListBox"] = [] { return new UIListBox; };
    creators["EffectEmitter"] = [] { return new UIEffectEmitter; };
    creators["ScrollingWidget"] = [] { return new UIScrollingWidget; };
  }
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

bool RegisterUIWidgetType(const std::string& keyword, UIWidgetCreator creator) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  // operator[] replaces an existing creator of the same keyword, the engine's own included, so the
  // answer is always true.
  registry.creators[keyword] = std::move(creator);
  return true;
}

std::vector<std::string> GetUIWidgetTypeNames() {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  std::vector<std::string> names;
  for (const auto& entry : registry.creators) names.push_back(entry.first);
  return names;
}

std::unique_ptr<UIWidget> MakeUIWidget(const std::string& keyword) {
  UIWidgetCreator creator;
  {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.creators.find(keyword);
    if (it == registry.creators.end()) return nullptr;
    // The creator is copied out so that it runs after the lock is released; a creator that itself
    // registers or looks up kinds does not wait on the mutex.
    creator = it->second;
  }
  // A registered but empty creator gives null, just as an unknown keyword does.
  return std::unique_ptr<UIWidget>(creator ? creator() : nullptr);
}

std::unique_ptr<UIWidget> CreateUIWidget(ParseBuffer& buffer) {
  RequireMoreText(buffer, "UIWidget", "a widget's type");
  const std::string keyword = buffer.ReadToken();
  std::unique_ptr<UIWidget> widget = MakeUIWidget(keyword);
  if (!widget) {
    ReportUIParse(buffer, "Couldn't find expected token-word \"Valid Widget type\", found \"" + keyword +
                              "\"; the widget is skipped");
    RequireMoreText(buffer, "UIWidget", "a widget's name");
    // The name is optional here: a word is consumed only if the block does not start at once, and
    // then a '{' must follow or a syntax error is thrown.
    if (buffer.PeekChar() != '{') buffer.ReadString();
    RequireMoreText(buffer, "UIWidget", "a widget's block");
    if (buffer.PeekChar() != '{') buffer.ThrowSyntaxError("Couldn't find expected '{' character.");
    buffer.SkipBlock();
    return nullptr;
  }
  widget->ParseDefinition(buffer);
  return widget;
}

}  // namespace tesk
