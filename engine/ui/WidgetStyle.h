#pragma once
// Widget styles: named looks shared by many widgets, read from "UIStyles.txt".
// For each widget state a style gives the pictures of the widget's box (a
// background, four edges, four corners and the pieces sliders and list boxes
// use), the text's font, colour, size and offset, an optional drop shadow and
// actions every widget of the style receives. A state block names its parent
// after ":" (or inherits from its default parent: Normal for Highlighted,
// Selected and Disabled, Highlighted for Depressed); a value a block leaves
// unset is looked up along the parents.
//
//   WidgetStyle MenuButton {
//     Normal { Background texture "gfx/ui/button_bg"  TextColor 230 210 170  TextSize 18 }
//     Highlighted : Normal { TextColor 255 255 255 }
//   }
//
//   LoadWidgetStyles("UIStyles.txt");
//   std::unique_ptr<WidgetStyleInstance> look(FindWidgetStyle("MenuButton"));
//   look->SetState(UIWS_HIGHLIGHTED);
//
// Style names are compared exactly (case included). A parent chain that
// loops is refused when the file is read: the link that would close the loop
// is reported with the style's name and dropped.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/UIListener.h"
#include "engine/ui/UIWidget.h"

namespace tesk {

class ParseBuffer;
class Texture;
class UIImageSequence;

enum StylePiece : int {
  SP_BACKGROUND = 0,
  SP_TOP,
  SP_BOTTOM,
  SP_LEFT,
  SP_RIGHT,
  SP_TOP_LEFT_CORNER,
  SP_TOP_RIGHT_CORNER,
  SP_BOTTOM_LEFT_CORNER,
  SP_BOTTOM_RIGHT_CORNER,
  SP_FILLED_AREA,
  SP_THUMB,
  SP_LISTBOX_UP_ARROW,
  SP_LISTBOX_DOWN_ARROW,
  SP_LISTBOX_SELECTION_BACKGROUND,
  SP_COUNT,
};

// The file keyword of a piece ("Background", "TopLeftCorner", ...).
const char* GetStylePieceName(int piece);

struct WidgetSubStyle {
  WidgetSubStyle* parent = nullptr;
  // A piece given in this block; a null sequence counts as not given.
  std::map<int, UIImageSequence*> pieces;
  std::string fontName;
  std::optional<Rgba> textColor;
  std::optional<float> textSize;
  std::optional<Vector2> textOffset;
  std::optional<bool> dropShadow;
  std::optional<Vector2> dropShadowOffset;
  std::optional<Rgba> dropShadowColor;
  bool backgroundTiled = false;
  bool useTraditionalBorderDrawing = false;
  std::vector<UIOnAction> actions;
};

class WidgetStyle {
 public:
  explicit WidgetStyle(std::string name);
  const std::string& GetName() const { return m_name; }
  // The state's block; made empty when missing and create is set.
  WidgetSubStyle* GetSubStyle(int state, bool create);
  // Reads the braced style body.
  void Parse(ParseBuffer& buffer);

 private:
  void SetParent(int state, WidgetSubStyle* parent, ParseBuffer& buffer);

  std::string m_name;
  std::array<std::unique_ptr<WidgetSubStyle>, UIWS_COUNT> m_subStyles;
};

// One widget's resolved copy of a style, following the state it is drawn in.
class WidgetStyleInstance {
 public:
  explicit WidgetStyleInstance(WidgetStyle* style);
  WidgetStyleInstance(const WidgetStyleInstance&) = delete;
  WidgetStyleInstance& operator=(const WidgetStyleInstance&) = delete;

  void SetState(int state);
  int GetState() const { return m_state; }
  Texture* GetPieceTexture(int piece) const;
  bool HasPiece(int piece) const { return m_pieces[piece].sequence != nullptr; }
  bool IsBackgroundTiled() const;
  bool UsesTraditionalBorderDrawing() const;
  void Advance(double step);

  WidgetStyle* GetWidgetStyle() const { return m_style; }
  const std::string& GetFontName() const { return m_fontName; }
  const Rgba& GetTextColor() const { return m_textColor; }
  float GetTextSize() const { return m_textSize; }
  const Vector2& GetTextOffset() const { return m_textOffset; }
  bool HasDropShadow() const { return m_dropShadow; }
  const Vector2& GetDropShadowOffset() const { return m_dropShadowOffset; }
  const Rgba& GetDropShadowColor() const { return m_dropShadowColor; }
  const std::vector<UIOnAction>& GetActions() const { return m_actions; }

 private:
  WidgetStyle* m_style;
  int m_state = -1;
  std::array<UIImagePlayback, SP_COUNT> m_pieces{};
  std::string m_fontName;
  Rgba m_textColor{255, 255, 255, 255};
  float m_textSize = 12.0f;
  Vector2 m_textOffset;
  bool m_dropShadow = false;
  Vector2 m_dropShadowOffset{2.0f, 2.0f};
  Rgba m_dropShadowColor{0, 0, 0, 255};
  std::vector<UIOnAction> m_actions;
};

// Empties the style table and reads the file (a path under "GameDataPath").
// A file that cannot be read whole is reported; the styles read before the
// error stay. Answers false after an error or a missing file.
bool LoadWidgetStyles(const std::string& path);
// Reads styles from an open buffer into the table (which is not emptied);
// errors leave it as a TeskException.
void ParseWidgetStyles(ParseBuffer& buffer);
void ClearWidgetStyles();
// A new instance of the named style (the caller owns it), or null.
WidgetStyleInstance* FindWidgetStyle(const std::string& name);
// The style itself, or null.
WidgetStyle* GetWidgetStyle(const std::string& name);

}  // namespace tesk
