/*
 * Reads flavour names and ball sets from a file or from text in memory into the registry given to
 * the constructor. ParseFile and ParseText both hand a buffer to Parse, which sends each
 * "AvailableFlavors" block to ParseAvailableFlavors and each "Set" block to ParseBallSet. Every
 * flavour of a set is checked against the names gathered so far, so an AvailableFlavors list must
 * come before the sets that use its names. Each roll animation is checked through m_check.
 */
#include "game/playfield/GamePieceFlavorParser.h"

#include <algorithm>
#include <cctype>

#include "engine/core/ParseBuffer.h"
#include "engine/core/engineCommon.h"
#include "engine/core/math/Rgba.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"
#include "engine/fx/anim/AnimSystem.h"
#include "game/playfield/GamePieceFlavor.h"

namespace tesk {

namespace {
// Drops every leading '/' or '\', so "/data/x.txt" becomes "data/x.txt" and a name made only of
// slashes becomes empty.
std::string WithoutLeadingSlashes(const std::string& name) {
  std::size_t start = 0;
  while (start < name.size() && (name[start] == '/' || name[start] == '\\')) ++start;
  return name.substr(start);
}
// A tint: three or four numbers, commas and parentheses optional; alpha 255
// when only three are given.
Rgba ReadTint(ParseBuffer& buffer) {
  // Each channel is clamped to 0..255, so 300 reads as 255 and -5 as 0.
  const bool parenthesised = buffer.PeekChar() == '(';
  if (parenthesised) buffer.ExpectChar('(');
  int channels[4] = {0, 0, 0, 255};
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && buffer.PeekChar() == ',') buffer.ExpectChar(',');
    // The fourth number is optional: it is read only when the next character can start a number.
    // In "Tint 230 40 30 BallRollAnim ..." the 'B' stops the loop, and alpha stays 255.
    if (i == 3) {
      const char next = buffer.PeekChar();
      if (!(std::isdigit(static_cast<unsigned char>(next)) || next == '-' || next == '+')) break;
    }
    channels[i] = std::clamp(buffer.ReadInt(), 0, 255);
  }
  if (parenthesised) buffer.ExpectChar(')');
  return Rgba(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
              static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3]));
}
}  // namespace

GamePieceFlavorParser::GamePieceFlavorParser(BallSetRegistry& registry, SequenceCheck check)
    : m_registry(registry), m_check(std::move(check)) {
  // With no check given, an animation name passes only when the animation system exists and has a
  // sequence entry of that name.
  if (!m_check) {
    m_check = [](const std::string& name) {
      AnimSystem* anims = GetAnimSystem();
      return anims && anims->FindSequenceEntry(name) != nullptr;
    };
  }
}

void GamePieceFlavorParser::ParseFile(const std::string& fileName) {
  // The file is read relative to "GameDataPath", so a leading slash must not make it an absolute
  // path.
  GameDataParser parser(TeskPath("GameDataPath", WithoutLeadingSlashes(fileName)));
  Parse(parser.GetBuffer(), true);
}

void GamePieceFlavorParser::ParseText(const std::string& text, const std::string& name) {
  // Text from memory gets its comments stripped here, and syntax errors are thrown to the caller.
  ParseBuffer buffer(text, name, ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();
  Parse(buffer, false);
}

void GamePieceFlavorParser::Parse(ParseBuffer& buffer, bool) {
  GameDataParser parser(buffer);
  parser.AddRequiredBlockHandler("AvailableFlavors", [this](ParseBuffer& b) { ParseAvailableFlavors(b); });
  parser.AddRequiredBlockHandler("Set", [this](ParseBuffer& b) { ParseBallSet(b); });
  parser.Parse();
}

void GamePieceFlavorParser::ParseAvailableFlavors(ParseBuffer& buffer) {
  buffer.ExpectChar('{');
  for (;;) {
    // A list left open runs into the end of the text: an error, never a
    // stream of empty names.
    if (buffer.IsAtEnd()) throw SyntaxErrorException("The AvailableFlavors list is not closed with '}'.");
    if (buffer.PeekChar() == '}') break;
    const std::string name = ToLower(buffer.ReadString());
    if (name.empty()) throw SyntaxErrorException("An empty flavor name in AvailableFlavors.");
    // Names are appended as read. A name listed twice is kept twice, and a second list adds to the
    // first.
    m_registry.GetAvailableFlavors().push_back(name);
  }
  buffer.ExpectChar('}');
}

void GamePieceFlavorParser::ParseBallSet(ParseBuffer& buffer) {
  BallSet set;
  // The set's lower-cased name becomes its key in the registry.
  set.name = ToLower(buffer.ReadQuotedString(false));

  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", set.displayName);
  block.AddRequiredKey("Description", set.description);
  block.AddRequiredKey("Cost", set.cost);
  block.AddRequiredKey("PointsRequired", set.pointsRequired);
  block.AddOptionalKey("SetSoundsPostfix", set.soundPostfix);
  block.AddRequiredBlockHandler("Flavor", [this, &set](ParseBuffer& b) {
    GamePieceFlavorDef def;
    def.name = ToLower(b.ReadString());
    // A flavour can only use a name from an AvailableFlavors list read earlier in the text.
    if (!m_registry.IsAvailableFlavor(def.name)) {
      // The flavour's block is skipped so that the buffer is already past it when the error is
      // thrown.
      if (b.PeekChar() == '{') b.SkipBlock();
      throw GameDataParser::ValidationError("Error while parsing ball set description, unknown flavor '" +
                                            def.name + "' found.");
    }
    std::string anim;
    GameDataParser flavor(b);
    flavor.AddRequiredBlockHandler("Tint", [&def](ParseBuffer& t) { def.tint = ReadTint(t); });
    flavor.AddRequiredKey<std::string>("BallRollAnim", anim,
                                       [this](const std::string& name) { ValidateBallRollAnim(name); });
    flavor.ParseBlock();
    // The file gives one roll animation, which is stored as variant 0.
    def.rollAnims[0] = anim;
    // Only the names "wild" and "forceball" get the special flags; matching is on the lower-cased
    // name.
    def.wild = def.name == "wild";
    def.forceBall = def.name == "forceball";
    // A second entry of one name in a set is dropped.
    set.flavors.emplace(def.name, std::move(def));
  });
  block.ParseBlock();

  // A set of a name read before is dropped; the first one stays.
  m_registry.GetSets().emplace(set.name, std::move(set));
}

void GamePieceFlavorParser::ValidateBallRollAnim(const std::string& name) const {
  if (!m_check(name)) throw GameDataParser::ValidationError("Could not find ball roll anim name '" + name + "'.");
}

}  // namespace tesk
