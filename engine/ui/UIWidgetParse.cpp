// Reading and writing a widget's definition block: the keys every widget
// understands (the kinds test their own first and hand the rest here).

#include <boost/bind/bind.hpp>

#include <ostream>

#include "engine/core/EventSystem.h"
#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/engineCommon.h"
#include "engine/files/TeskPath.h"
#include "engine/render/BlendAndAlignment.h"
#include "engine/ui/UIParseSupport.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/UIServices.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/WidgetStyle.h"

namespace tesk {

namespace {

// Case-insensitive whole-key equality, so "Size", "SIZE" and "size" all take the "size" branch.
bool Is(const std::string& key, const char* name) { return CompareNoCase(key, name) == 0; }

// True when word appears anywhere in text, ignoring case; "TopLeft" therefore counts as containing
// "left".
bool HasNoCase(const std::string& text, const char* word) {
  return ToLower(text).find(ToLower(word)) != std::string::npos;
}

// Drops every leading '/' or '\' so the path is taken under the data root: "/gfx/a.png" becomes
// "gfx/a.png", and a path made only of slashes becomes empty.
std::string StripLeadingSlashes(const std::string& path) {
  const std::size_t start = path.find_first_not_of("/\\");
  return start == std::string::npos ? std::string() : path.substr(start);
}

}  // namespace

// Each key must consume exactly its own values, since the loop looks for '}' only where the next
// key would begin; the widget's name is read before the brace.
void UIWidget::ParseDefinition(ParseBuffer& buffer) {
  RequireMoreText(buffer, "UIWidget", "a widget's name");
  m_name = buffer.ReadString();
  RequireMoreText(buffer, "UIWidget", "widget '" + m_name + "'");
  buffer.ExpectChar('{');
  for (;;) {
    RequireMoreText(buffer, "UIWidget", "widget '" + m_name + "'");
    if (buffer.PeekChar() == '}') break;
    const std::string key = buffer.ReadString();
    ParseAttribute(key, buffer);
  }
  buffer.ExpectChar('}');
  // Runs after the whole block, so a widget whose size stayed (0, 0) ends with vertical alignment
  // 0 even when textVerticalAlignment was given.
  if (m_size == Vector2(0, 0)) m_textVAlign = 0;
}

// Keys are matched case-insensitively in the order below; an unknown key is reported and its entry
// skipped, so one bad key does not stop the widget.
void UIWidget::ParseAttribute(const std::string& key, ParseBuffer& buffer) {
  if (Is(key, "mins")) {
    // Sets both positions: the defined one is what WriteDefinition writes back, and the current
    // one starts equal to it.
    m_definedPosition = m_currentPosition = buffer.ReadVector2();
  } else if (Is(key, "size")) {
    m_size = buffer.ReadVector2();
  } else if (Is(key, "color")) {
    m_definedColor = m_currentColor = ReadUIColor(buffer);
  } else if (Is(key, "text")) {
    SetText(buffer.ReadQuotedString());
  } else if (Is(key, "fontSizeScale")) {
    m_textScale = buffer.ReadFloat();
  } else if (Is(key, "textAlignment")) {
    // The line is taken before the word is read, so the log points at the alignment word's own
    // line.
    const int line = GetUIParseLine(buffer);
    const std::string word = buffer.ReadString();
    m_textHAlign = GetHorizontalAlignmentByName(word);
    // A negative answer means the name was not recognised; 0 replaces it so later code never sees
    // a negative alignment.
    if (m_textHAlign < 0) {
      LogSystem::Get().LogColored(
          Rgba::kRed, "Line %u, Invalid text horizontal alignment %s, defaulting to left horizontal alignment.\n",
          static_cast<unsigned>(line), word.c_str());
      m_textHAlign = 0;
    }
  } else if (Is(key, "textVerticalAlignment")) {
    const int line = GetUIParseLine(buffer);
    const std::string word = buffer.ReadString();
    m_textVAlign = GetVerticalAlignmentByName(word);
    if (m_textVAlign < 0) {
      LogSystem::Get().LogColored(
          Rgba::kRed, "Line %u, Invalid text vertical alignment %s, defaulting to center vertical alignment.\n",
          static_cast<unsigned>(line), word.c_str());
      m_textVAlign = 1;
    }
  } else if (Is(key, "texture")) {
    SetImageFromPath(buffer.ReadQuotedString(), false, buffer);
  } else if (Is(key, "textureTile")) {
    SetImageFromPath(buffer.ReadQuotedString(), true, buffer);
  } else if (Is(key, "anim")) {
    SetImageFromAnimation(buffer.ReadQuotedString(), false, buffer);
  } else if (Is(key, "animStartRandom")) {
    SetImageFromAnimation(buffer.ReadQuotedString(), true, buffer);
  } else if (Is(key, "rotationDegrees")) {
    m_rotation = buffer.ReadFloat();
  } else if (Is(key, "rotationOrigin")) {
    const std::string horizontal = buffer.ReadString();
    const std::string vertical = buffer.ReadString();
    // Substring tests, ignoring case: "left" anywhere gives 0, otherwise "right" gives 2,
    // otherwise 1, so a word like "middle" centres. Example: "UpperLeft" gives 0.
    m_rotationOriginH = HasNoCase(horizontal, "left") ? 0 : HasNoCase(horizontal, "right") ? 2 : 1;
    m_rotationOriginV = HasNoCase(vertical, "top") ? 0 : HasNoCase(vertical, "bottom") ? 2 : 1;
  } else if (Is(key, "rotationPointOffset")) {
    m_rotationPointOffset = buffer.ReadVector2();
  } else if (Is(key, "blendMode")) {
    const std::string word = buffer.ReadString();
    // Unlike the keys, these words are compared exactly, case included; "Add" or any unknown word
    // falls through to WBM_NORMAL, and "multiply" is taken as WBM_MODULATE.
    m_blendMode = word == "add"        ? WBM_ADD
                  : word == "burn"     ? WBM_BURN
                  : word == "overlay"  ? WBM_OVERLAY
                  : (word == "modulate" || word == "multiply") ? WBM_MODULATE
                                                               : WBM_NORMAL;
  } else if (Is(key, "texCoordsForMins")) {
    m_texCoordsMins = buffer.ReadVector2();
    // Either corner alone switches the widget to custom texture coordinates; the other corner
    // keeps whatever value it already had.
    m_customTexCoords = true;
  } else if (Is(key, "texCoordsForMaxs")) {
    m_texCoordsMaxs = buffer.ReadVector2();
    m_customTexCoords = true;
  } else if (Is(key, "style")) {
    const std::string name = buffer.ReadQuotedString();
    // FindWidgetStyle returns a new instance that the widget now owns, replacing any earlier
    // style; an unknown name leaves m_style null, which is logged.
    m_style.reset(FindWidgetStyle(name));
    if (!m_style) {
      LogSystem::Get().LogColored(Rgba::kYellow, "Unknown style '%s' defined on widget '%s' on screen '%s'\n",
                                  name.c_str(), m_name.c_str(),
                                  m_screen ? m_screen->GetName().c_str() : "NULL");
    }
    MergeStyleActions();
  } else if (Is(key, "onaction")) {
    AddOnAction(ParseOnAction(buffer));
  } else if (Is(key, "hidden")) {
    // Flags like this one take no value: their presence alone sets them, and nothing in the block
    // clears them again.
    m_hidden = true;
  } else if (Is(key, "disabled")) {
    m_disabled = true;
  } else if (Is(key, "hideIfDisabled")) {
    m_hideIfDisabled = true;
  } else if (Is(key, "WideScreenOnly")) {
    m_wideScreenOnly = true;
  } else if (Is(key, "StandardScreenOnly")) {
    m_standardScreenOnly = true;
  } else if (Is(key, "wordWrap")) {
    m_wordWrap = true;
  } else if (Is(key, "eventToHideOn") || Is(key, "eventToShowOn") || Is(key, "eventToDisableOn") ||
             Is(key, "eventToEnableOn") || Is(key, "EventToPopulateFrom") ||
             Is(key, "EventToExecuteActionOn") || Is(key, "EventToSetMinsFrom") ||
             Is(key, "EventToSetSizeFrom") || Is(key, "EventToSetTextureFrom") ||
             Is(key, "EventToRestartAnim")) {
    BindEvent(key, buffer.ReadString());
  } else {
    ReportUIParse(buffer, "Parse error in UI definition file; unknown widget attribute \"" + key +
                              "\" in widget \"" + m_name + "\"");
    // Steps over the unknown key's values so the loop resumes at the next key.
    SkipUnknownEntry(buffer);
  }
}

// Maps an event key to one of the widget's member handlers and subscribes it on the main thread
// under eventName; a key accepted by ParseAttribute but missing here is read and registers
// nothing.
void UIWidget::BindEvent(const std::string& key, const std::string& eventName) {
  using boost::placeholders::_1;
  EventSystem& events = EventSystem::Get();
  void (UIWidget::*handler)(const NamedParams&) = nullptr;
  if (Is(key, "eventToHideOn")) handler = &UIWidget::OnHide;
  else if (Is(key, "eventToShowOn")) handler = &UIWidget::OnShow;
  else if (Is(key, "eventToDisableOn")) handler = &UIWidget::OnDisable;
  else if (Is(key, "eventToEnableOn")) handler = &UIWidget::OnEnable;
  else if (Is(key, "EventToPopulateFrom")) handler = &UIWidget::OnSetText;
  else if (Is(key, "EventToExecuteActionOn")) handler = &UIWidget::OnExecuteAction;
  else if (Is(key, "EventToSetMinsFrom")) handler = &UIWidget::OnSetMins;
  else if (Is(key, "EventToSetSizeFrom")) handler = &UIWidget::OnSetSize;
  else if (Is(key, "EventToSetTextureFrom")) handler = &UIWidget::OnSetTexture;
  else if (Is(key, "EventToRestartAnim")) handler = &UIWidget::OnRestartAnim;
  if (!handler) return;
  // Trackable: the connection ends with the widget.
  events.RegisterMainThreadHandler(eventName, boost::bind(handler, this, _1));
}

void UIWidget::SetImageFromPath(const std::string& path, bool tile, ParseBuffer& buffer) {
  const int line = GetUIParseLine(buffer);
  const TeskPath where("GameDataPath", StripLeadingSlashes(path));
  // The last two arguments are the U and V clamp flags, as in the style reader: texture clamps
  // both axes, textureTile clamps neither.
  UIImageSequence* sequence = GetUIImageLibrary().GetImage(where, !tile, !tile);
  SetImage(sequence);
  if (!sequence) {
    LogSystem::Get().LogColored(Rgba::kRed, "Widget '%s', line %u, unkown texture '%s'.\n", m_name.c_str(),
                                static_cast<unsigned>(line), path.c_str());
  }
}

void UIWidget::SetImageFromAnimation(const std::string& name, bool randomStart, ParseBuffer& buffer) {
  const int line = GetUIParseLine(buffer);
  UIImageSequence* sequence = GetUIImageLibrary().GetAnimation(name);
  // A random start time is asked for only when the animation exists and animStartRandom was used;
  // otherwise playback starts at 0.
  SetImage(sequence, sequence && randomStart ? sequence->GetRandomStartTime() : 0.0);
  if (!sequence) {
    LogSystem::Get().LogColored(Rgba::kRed, "Widget '%s', line %u, unkown animation '%s'.\n", m_name.c_str(),
                                static_cast<unsigned>(line), name.c_str());
  }
}

// Writes back only part of the definition: actions, hidden, mins, size, colour and a non-left text
// alignment. Position and colour come from the defined values, not the current ones.
void UIWidget::WriteDefinition(std::ostream& out, int indent) const {
  // One tab per indent level; a negative indent gives no tabs.
  const std::string tabs(static_cast<std::size_t>(std::max(indent, 0)), '\t');
  WriteOnActions(out, indent);
  // A blank line separates the actions from the keys only when there are actions.
  if (!m_actions.empty()) out << "\n";
  if (m_hidden) out << tabs << "hidden\n";
  out << tabs << "mins " << m_definedPosition.x << ", " << m_definedPosition.y << "\n";
  out << tabs << "size " << m_size.x << ", " << m_size.y << "\n";
  // Each channel is cast to int so it prints as a number, e.g. "color 255,128,0,255".
  out << tabs << "color " << int(m_definedColor.r) << "," << int(m_definedColor.g) << ","
      << int(m_definedColor.b) << "," << int(m_definedColor.a) << "\n";
  // Left (0) is the default, so it is not written.
  if (m_textHAlign != 0) out << tabs << "textAlignment " << FormatAlignment(m_textHAlign, -1) << "\n";
}

}  // namespace tesk
