#pragma once
// The widget type registry: type keywords ("Button", "Label", "Timer" and the
// game's own kinds) mapped to the functions that make widgets of that kind.
// Keywords are compared exactly, case included.
//
//   static bool registered = RegisterUIWidgetType("PuzzleAmmoQueue",
//                                                 [] { return new PuzzleAmmoQueue; });
//   std::unique_ptr<UIWidget> widget = CreateUIWidget(buffer);   // "Button Play { ... }"
//
// The engine's own kinds are registered on the registry's first use, so that
// static initialisers of other libraries may register theirs in any order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesk {

class ParseBuffer;
class UIWidget;

using UIWidgetCreator = std::function<UIWidget*()>;

// Registers (or replaces) a kind; answers true.
bool RegisterUIWidgetType(const std::string& keyword, UIWidgetCreator creator);
// The registered keywords, in keyword order.
std::vector<std::string> GetUIWidgetTypeNames();
// A new widget of a registered kind (without reading anything), or null.
std::unique_ptr<UIWidget> MakeUIWidget(const std::string& keyword);

// Reads a type keyword and lets a new widget of that kind read its name and
// block. An unknown keyword is reported with the file and line and its name
// and block are skipped: the answer is null.
std::unique_ptr<UIWidget> CreateUIWidget(ParseBuffer& buffer);

}  // namespace tesk
