/*
 * Reads widget style files into a global table of named styles and resolves them for drawing. Each
 * style holds one block per widget state, linked through parent pointers; ParseWidgetStyles
 * creates or reuses a style per name and WidgetStyle::Parse fills its blocks, refusing parent
 * links that would form a loop. A WidgetStyleInstance points at a style in the table and, on each
 * SetState, takes every value from the first block along the state's parent chain that sets it,
 * falling back to fixed defaults.
 */
#include "engine/ui/WidgetStyle.h"

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/TeskException.h"
#include "engine/data/ParseFile.h"
#include "engine/files/TeskPath.h"
#include "engine/ui/UIParseSupport.h"
#include "engine/ui/UIServices.h"

namespace tesk {

namespace {

constexpr const char* kUnit = "WidgetStyle";

// Indexed by StylePiece, so the order must match the enum; names are matched ignoring case.
const char* const kPieceNames[SP_COUNT] = {
    "Background",     "Top",           "Bottom",           "Left",
    "Right",          "TopLeftCorner", "TopRightCorner",   "BottomLeftCorner",
    "BottomRightCorner", "FilledArea", "Thumb",            "ListboxUpArrow",
    "ListboxDownArrow", "ListboxSelectionBackground"};

const char* const kStateNames[UIWS_COUNT] = {"Normal", "Highlighted", "Selected", "Disabled",
                                              "Depressed"};

// Owns every style; instances and parent links hold plain pointers into it.
std::map<std::string, std::unique_ptr<WidgetStyle>>& StyleTable() {
  static std::map<std::string, std::unique_ptr<WidgetStyle>> table;
  return table;
}

bool Is(const std::string& word, const char* name) { return CompareNoCase(word, name) == 0; }

int PieceByName(const std::string& word) {
  for (int k = 0; k < SP_COUNT; ++k) {
    if (Is(word, kPieceNames[k])) return k;
  }
  return -1;
}

int StateByName(const std::string& word) {
  for (int k = 0; k < UIWS_COUNT; ++k) {
    if (Is(word, kStateNames[k])) return k;
  }
  return -1;
}

std::string StripLeadingSlashes(const std::string& path) {
  const std::size_t start = path.find_first_not_of("/\\");
  return start == std::string::npos ? std::string() : path.substr(start);
}

// Walks the parent chain from a block; stops after as many steps as there
// are states, so even a damaged chain ends.
template <class Fn>
void ForChain(const WidgetSubStyle* block, Fn&& visit) {
  // hops runs from 0 to UIWS_COUNT, so at most UIWS_COUNT + 1 blocks are visited; visit returning
  // true ends the walk early.
  for (int hops = 0; block && hops <= UIWS_COUNT; ++hops, block = block->parent) {
    if (visit(*block)) return;
  }
}

// Reads one piece's appearance into the block.
void ParseAppearance(ParseBuffer& buffer, WidgetSubStyle& block, int piece) {
  RequireMoreText(buffer, kUnit, std::string("the appearance of ") + kPieceNames[piece]);
  const int line = GetUIParseLine(buffer);
  const std::string kind = buffer.ReadString();
  UIImageSequence* sequence = nullptr;
  // Accepted forms: anim name, texture [tile|tileU|tileV] path, and textureTile "path". tileU
  // leaves only V clamped, tileV only U.
  if (Is(kind, "anim")) {
    const std::string name = buffer.ReadString();
    sequence = GetUIImageLibrary().GetAnimation(name);
    if (!sequence) ReportUIParse(buffer, "Unknown animation '" + name + "' in a widget style", line);
  } else if (Is(kind, "texture") || Is(kind, "textureTile")) {
    bool clampU = true, clampV = true, tiled = false;
    std::string path;
    if (Is(kind, "textureTile")) {
      path = buffer.ReadQuotedString();
      clampU = clampV = false;
      tiled = true;
    } else {
      path = buffer.ReadString();
      if (path == "tile") {
        clampU = clampV = false;
        tiled = true;
        path = buffer.ReadString();
      } else if (path == "tileU") {
        clampU = false;
        path = buffer.ReadString();
      } else if (path == "tileV") {
        clampV = false;
        path = buffer.ReadString();
      }
    }
    sequence = GetUIImageLibrary().GetImage(TeskPath("GameDataPath", StripLeadingSlashes(path)), clampU, clampV);
    if (!sequence) ReportUIParse(buffer, "Unknown texture '" + path + "' in a widget style", line);
    // The tiled flag is recorded only for the Background piece and only on this block.
    if (tiled && piece == SP_BACKGROUND) block.backgroundTiled = true;
  } else {
    ReportUIParse(buffer, "Couldn't find expected \"Valid style appearance keyword\", found \"" + kind + "\"");
    SkipUnknownEntry(buffer);
  }
  // Stored even when null; a null entry counts as not given, so SetState then takes the piece from
  // a parent.
  block.pieces[piece] = sequence;
}

// Each word is tried first as a piece name, then as one of the settings below; an unknown word is
// reported and its entry skipped.
void ParseSubStyleBody(ParseBuffer& buffer, WidgetSubStyle& block) {
  buffer.ExpectChar('{');
  for (;;) {
    RequireMoreText(buffer, kUnit, "a widget style's state block");
    if (buffer.PeekChar() == '}') break;
    const std::string word = buffer.ReadString();
    const int piece = PieceByName(word);
    if (piece >= 0) {
      ParseAppearance(buffer, block, piece);
    } else if (Is(word, "Font")) {
      block.fontName = buffer.ReadQuotedString();
    } else if (Is(word, "TextColor")) {
      block.textColor = ReadUIColor(buffer);
    } else if (Is(word, "TextSize")) {
      block.textSize = buffer.ReadFloat();
    } else if (Is(word, "TextOffset")) {
      block.textOffset = buffer.ReadVector2();
    } else if (Is(word, "DropShadowColor")) {
      block.dropShadowColor = ReadUIColor(buffer);
      // Giving either the shadow colour or the offset turns the shadow on for this block.
      if (!block.dropShadow) block.dropShadow = true;
    } else if (Is(word, "DropShadowOffset")) {
      block.dropShadowOffset = buffer.ReadVector2();
      if (!block.dropShadow) block.dropShadow = true;
    } else if (Is(word, "Action")) {
      // Actions accumulate in file order; SetState takes the whole list of the nearest block that
      // has any, not a merge.
      block.actions.push_back(UIListener::ParseOnAction(buffer));
    } else if (Is(word, "UseTraditionalBorderDrawingMethod")) {
      block.useTraditionalBorderDrawing = true;
    } else {
      ReportUIParse(buffer, "Couldn't find expected \"a valid sub-style parameter name\", found \"" + word + "\"");
      SkipUnknownEntry(buffer);
    }
  }
  buffer.ExpectChar('}');
}

}  // namespace

const char* GetStylePieceName(int piece) {
  return piece >= 0 && piece < SP_COUNT ? kPieceNames[piece] : "";
}

WidgetStyle::WidgetStyle(std::string name) : m_name(std::move(name)) {}

WidgetSubStyle* WidgetStyle::GetSubStyle(int state, bool create) {
  if (state < 0 || state >= UIWS_COUNT) return nullptr;
  if (!m_subStyles[state] && create) m_subStyles[state] = std::make_unique<WidgetSubStyle>();
  return m_subStyles[state].get();
}

void WidgetStyle::SetParent(int state, WidgetSubStyle* parent, ParseBuffer& buffer) {
  WidgetSubStyle* block = GetSubStyle(state, true);
  bool loops = false;
  // Walks up from the proposed parent; reaching the block itself means the link would close a
  // loop. Example: "Normal : Depressed" with the default chain Depressed, Highlighted, Normal
  // reaches Normal, so Normal gets no parent.
  ForChain(parent, [&](const WidgetSubStyle& link) { return loops = (&link == block); });
  if (loops) {
    ReportUIParse(buffer, "Widget style '" + m_name + "': state '" + kStateNames[state] +
                              "' would inherit from itself through its parents; it inherits from nothing");
    parent = nullptr;
  }
  block->parent = parent;
}

void WidgetStyle::Parse(ParseBuffer& buffer) {
  // Every block exists before any header is read, so a parent named ahead of its own block can
  // still be linked.
  for (int k = 0; k < UIWS_COUNT; ++k) GetSubStyle(k, true);
  // The default chain is reset on each Parse, including a second definition of a style with the
  // same name, whose blocks keep values read earlier.
  m_subStyles[UIWS_NORMAL]->parent = nullptr;
  m_subStyles[UIWS_HIGHLIGHTED]->parent = m_subStyles[UIWS_NORMAL].get();
  m_subStyles[UIWS_SELECTED]->parent = m_subStyles[UIWS_NORMAL].get();
  m_subStyles[UIWS_DISABLED]->parent = m_subStyles[UIWS_NORMAL].get();
  m_subStyles[UIWS_DEPRESSED]->parent = m_subStyles[UIWS_HIGHLIGHTED].get();

  RequireMoreText(buffer, kUnit, "widget style '" + m_name + "'");
  buffer.ExpectChar('{');
  for (;;) {
    RequireMoreText(buffer, kUnit, "widget style '" + m_name + "'");
    if (buffer.PeekChar() == '}') break;
    // A header is State or State : Parent, the state and parent names matched ignoring case.
    const std::string stateName = buffer.ReadIdentifier();
    std::string parentName;
    if (buffer.PeekChar() == ':') {
      buffer.ExpectChar(':');
      parentName = buffer.ReadIdentifier();
    }
    const int state = StateByName(stateName);
    const int parent = parentName.empty() ? -1 : StateByName(parentName);
    // Either name unknown: the message names the bad one and the whole block is skipped, so that
    // state keeps its default parent.
    if (state < 0 || (!parentName.empty() && parent < 0)) {
      ReportUIParse(buffer, "Widget style '" + m_name + "': unknown state name '" +
                                (state < 0 ? stateName : parentName) + "'; its block is skipped");
      if (stateName.empty() && buffer.PeekChar() != '{') {
        // Not even a name: step over the offending word.
        buffer.ReadString();
      }
      buffer.SkipBlock();
      continue;
    }
    // The link is set before the body is read; with no ':' the parent passed is null, so a state
    // written without one inherits from nothing rather than from its default.
    SetParent(state, parent < 0 ? nullptr : GetSubStyle(parent, true), buffer);
    ParseSubStyleBody(buffer, *GetSubStyle(state, true));
  }
  buffer.ExpectChar('}');
}

// --- instances -------------------------------------------------------------------

WidgetStyleInstance::WidgetStyleInstance(WidgetStyle* style) : m_style(style) { SetState(UIWS_NORMAL); }

void WidgetStyleInstance::SetState(int state) {
  // Nothing is recomputed when the state is unchanged; m_state starts at -1 so the constructor's
  // call for Normal always resolves.
  if (state == m_state || !m_style) return;
  m_state = state;
  const WidgetSubStyle* block = m_style->GetSubStyle(state, true);

  m_fontName.clear();
  ForChain(block, [&](const WidgetSubStyle& b) { return !(m_fontName = b.fontName).empty(); });
  // Generic over the optional members: returns the nearest block's set value, or fallback.
  // Example: Highlighted : Normal with TextSize 18 only in Normal resolves Highlighted's size to
  // 18.
  auto lookup = [&](auto member, auto fallback) {
    auto value = fallback;
    ForChain(block, [&](const WidgetSubStyle& b) {
      if (!(b.*member)) return false;
      value = *(b.*member);
      return true;
    });
    return value;
  };
  m_textColor = lookup(&WidgetSubStyle::textColor, Rgba(255, 255, 255, 255));
  m_textSize = lookup(&WidgetSubStyle::textSize, 12.0f);
  m_textOffset = lookup(&WidgetSubStyle::textOffset, Vector2(0, 0));
  m_actions.clear();
  ForChain(block, [&](const WidgetSubStyle& b) {
    if (b.actions.empty()) return false;
    m_actions = b.actions;
    return true;
  });
  m_dropShadow = lookup(&WidgetSubStyle::dropShadow, false);
  // Colour and offset are resolved only when the shadow is on; otherwise they keep their earlier
  // values.
  if (m_dropShadow) {
    m_dropShadowColor = lookup(&WidgetSubStyle::dropShadowColor, Rgba(0, 0, 0, 255));
    m_dropShadowOffset = lookup(&WidgetSubStyle::dropShadowOffset, Vector2(2, 2));
  }
  for (int piece = 0; piece < SP_COUNT; ++piece) {
    // Every piece's playback is replaced by a default one before its sequence is looked up again
    // along the chain.
    m_pieces[piece] = UIImagePlayback();
    ForChain(block, [&](const WidgetSubStyle& b) {
      auto it = b.pieces.find(piece);
      if (it == b.pieces.end() || !it->second) return false;
      m_pieces[piece].sequence = it->second;
      return true;
    });
  }
}

Texture* WidgetStyleInstance::GetPieceTexture(int piece) const {
  if (piece < 0 || piece >= SP_COUNT) return nullptr;
  return m_pieces[piece].GetFrame();
}

bool WidgetStyleInstance::IsBackgroundTiled() const {
  // Reads only the current state's own block, so the tiled and traditional-border flags are not
  // inherited from parents.
  const WidgetSubStyle* block = m_style ? m_style->GetSubStyle(m_state, false) : nullptr;
  return block && block->backgroundTiled;
}

bool WidgetStyleInstance::UsesTraditionalBorderDrawing() const {
  const WidgetSubStyle* block = m_style ? m_style->GetSubStyle(m_state, false) : nullptr;
  return block && block->useTraditionalBorderDrawing;
}

void WidgetStyleInstance::Advance(double step) {
  for (UIImagePlayback& piece : m_pieces) {
    if (piece.sequence) piece.time += step;
  }
}

// --- the table ----------------------------------------------------------------------

void ParseWidgetStyles(ParseBuffer& buffer) {
  auto& table = StyleTable();
  while (!buffer.IsAtEnd()) {
    const std::string word = buffer.ReadString();
    // Every top-level entry must start with WidgetStyle; anything else throws, which ends the
    // whole read.
    if (!Is(word, "WidgetStyle")) {
      buffer.ThrowSyntaxError("Couldn't find expected \"a valid style type keyword\", found \"" + word + "\"");
    }
    RequireMoreText(buffer, kUnit, "a widget style's name");
    const std::string name = buffer.ReadString();
    // A name seen again reuses the existing style, so its blocks are read over the earlier ones
    // instead of being replaced.
    std::unique_ptr<WidgetStyle>& style = table[name];
    if (!style) style = std::make_unique<WidgetStyle>(name);
    style->Parse(buffer);
  }
}

bool LoadWidgetStyles(const std::string& path) {
  // The table is cleared first, so after a failure it holds only what was read before the error,
  // and after a missing file it is empty.
  ClearWidgetStyles();
  ParseFile file(TeskPath("GameDataPath", path), ParseBuffer::kReportSyntaxErrors, 1);
  if (!file.IsValid()) {
    LogSystem::Get().LogColored(Rgba::kYellow, "Widget styles: '%s' could not be read.\n", path.c_str());
    return false;
  }
  try {
    ParseWidgetStyles(file);
  } catch (const TeskException& e) {
    LogSystem::Get().LogColored(Rgba::kRed, "Widget styles: reading '%s' stopped: %s\n", path.c_str(),
                                e.GetMessage().c_str());
    return false;
  }
  return true;
}

void ClearWidgetStyles() { StyleTable().clear(); }

WidgetStyle* GetWidgetStyle(const std::string& name) {
  auto& table = StyleTable();
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second.get();
}

WidgetStyleInstance* FindWidgetStyle(const std::string& name) {
  WidgetStyle* style = GetWidgetStyle(name);
  // The instance holds a plain pointer to the table's style, so it is usable only while that style
  // stays in the table; ClearWidgetStyles and LoadWidgetStyles destroy it.
  return style ? new WidgetStyleInstance(style) : nullptr;
}

}  // namespace tesk
