/*
 * Reads powerup definitions from a file or from a text into the rules held by a
 * PowerupRuleRegistry. Parse registers a required Powerup block handler. ParsePowerup finds the
 * named kind and registers one handler or key per field, and each one writes into the rule through
 * its setter as soon as the value is read. Level blocks go through ReadLevel, which builds a
 * PowerupRuleLevel from cost, description and free-form float parameters, then checks the list
 * length and the cost. Icons are turned into textures, and once the block is read they are marked
 * permanent.
 */
#include "game/powerups/PowerupRuleParser.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"
#include "engine/render/Texture.h"
#include "game/playfield/PlayfieldServices.h"
#include "game/powerups/PowerupRuleRegistry.h"

namespace tesk {

namespace {

// Strips every leading '/' or '\'. For example, "//gfx/a" becomes "gfx/a", while an empty name or
// a name made only of slashes gives an empty string.
std::string WithoutLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}

Texture* TextureOf(const std::string& name) {
  const std::string path = WithoutLeadingSlashes(name);
  // An empty path returns null without asking the services, so an icon given only as slashes
  // leaves the rule's icon null.
  return path.empty() ? nullptr : GetPlayfieldServices().GetTexture(path);
}

// "{", pairs of a word and its value, "}".
std::unique_ptr<PowerupRuleLevel> ReadLevel(ParseBuffer& buffer) {
  auto level = std::make_unique<PowerupRuleLevel>();
  if (buffer.PeekChar() != '{') throw SyntaxErrorException("A Level must be a block in braces.");
  buffer.ExpectChar('{');
  bool tooLong = false;
  // Holds the line of the last negative cost read; 0 stands for none seen.
  int negativeCostLine = 0;
  // Reading '\0' is treated as the end of input, so a block with no closing brace throws instead
  // of looping forever.
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    if (next == '\0') throw SyntaxErrorException("The Level block does not end.");
    const std::string key = buffer.ReadString();
    if (CompareNoCase(key, "cost") == 0) {
      // The line is taken before the value is read, so the error names the line where the cost
      // starts.
      const int line = buffer.GetLineNumber();
      ReadDataValue(buffer, level->cost);
      // A purchase takes the cost from the player's coins.
      if (level->cost < 0) negativeCostLine = line;
    } else if (CompareNoCase(key, "description") == 0) {
      if (buffer.PeekChar() != '"') throw SyntaxErrorException("A level's description must be a quoted string.");
      level->description = buffer.ReadQuotedString(false);
    } else {
      float value = 0.0f;
      ReadDataValue(buffer, value);
      // Any key other than cost and description is read as a float parameter. KeepDataListEntry
      // decides, from the count so far, whether to store it, and the tooLong flag is only acted on
      // after the closing brace.
      if (KeepDataListEntry(buffer, level->parameters.size(), tooLong)) level->SetParameter(key, value);
    }
  }
  buffer.ExpectChar('}');
  // Both checks run after the '}' is consumed, so the buffer already stands past the block when
  // either of them throws.
  ThrowIfDataListTooLong(tooLong);
  if (negativeCostLine != 0) {
    throw GameDataParser::ValidationError("The level's cost on line " + std::to_string(negativeCostLine) + " is " +
                                          std::to_string(level->cost) + "; a cost is 0 or more coins.");
  }
  return level;
}

}  // namespace

void PowerupRuleParser::ParseFile(const std::string& fileName) {
  // The name is resolved under the GameDataPath root after its leading slashes are dropped.
  GameDataParser file(TeskPath("GameDataPath", WithoutLeadingSlashes(fileName)));
  Parse(file.GetBuffer());
}

void PowerupRuleParser::ParseText(const std::string& text, const std::string& name) {
  ParseBuffer buffer(text, name, ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();
  Parse(buffer);
}

void PowerupRuleParser::Parse(ParseBuffer& buffer) {
  GameDataParser parser(buffer);
  parser.AddRequiredBlockHandler("Powerup", [this](ParseBuffer& b) { ParsePowerup(b); });
  parser.Parse();
}

void PowerupRuleParser::ParsePowerup(ParseBuffer& buffer) {
  const std::string name = buffer.ReadString();
  // The lookup ignores case, so "speedshot" and "SpeedShot" find the same rule.
  PowerupRule* rule = m_registry.Find(name);
  if (!rule) {
    LogSystem::Get().LogColored(Rgba::kYellow, "Can't find powerup for rule definition '%s'\n", name.c_str());
    // The whole block of the unknown entry is skipped, so the Powerup entries after it are still
    // read.
    buffer.SkipBlock();
    return;
  }
  // Each value goes into the rule as it is read.
  std::string flavorName, catchText, icon, underlay, displayName, description;
  float weight = 0.0f;
  Rgba catchColor;
  GameDataParser block(buffer);
  block.AddRequiredBlockHandler("AssociatedFlavor", [rule](ParseBuffer& b) {
    std::string flavor;
    ReadDataValue(b, flavor);
    // The flavour is looked up in the first player's ball set, so that set must already be loaded.
    const GamePieceFlavor found = GamePieceFlavor::FromName(flavor, PLAYER_1);
    if (!found.IsSet()) {
      throw GameDataParser::ValidationError("Tried to assign unknown game piece flavor '" + flavor +
                                            "' to powerup '" + rule->GetName() + "'.");
    }
    rule->SetAssociatedFlavor(found);
  });
  block.AddBlockHandler("Level", [rule](ParseBuffer& b) {
    // The count is checked before the block is read, so an extra level is not added and its block
    // is not consumed.
    if (rule->GetNumLevels() >= static_cast<int>(kMaxDataListLength)) {
      throw GameDataParser::ValidationError("A powerup has at most " + std::to_string(kMaxDataListLength) +
                                            " levels.");
    }
    // Levels are appended in file order, which makes the first Level block level 0.
    rule->AddLevel(ReadLevel(b));
  });
  // The handler does not read the buffer; the word's presence alone sets the flag.
  block.AddBlockHandler("OnlySpawnWhenTrainsInDanger",
                        [rule](ParseBuffer&) { rule->SetOnlySpawnWhenTrainsInDanger(true); });
  // For example, 0, -1, NaN and infinity all throw, while 0.001 is stored.
  block.AddRequiredKey<float>("SpawnWeight", weight, [rule](const float& value) {
    // Not a number, or no finite total: refused like a weight of 0.
    if (!(value > 0.0f) || !std::isfinite(value)) throw GameDataParser::ValidationError("Weight must be bigger than 0");
    rule->SetSpawnWeight(value);
  });
  block.AddRequiredKey<std::string>("CatchText", catchText,
                                    [rule](const std::string& text) { rule->SetCatchText(text); });
  block.AddRequiredKey<Rgba>("CatchTextColor", catchColor,
                             [rule](const Rgba& color) { rule->SetCatchTextColor(color); });
  block.AddRequiredKey<std::string>("Icon", icon, [rule](const std::string& path) { rule->SetIcon(TextureOf(path)); });
  block.AddOptionalKey<std::string>("UnderlayIcon", underlay,
                                    [rule](const std::string& path) { rule->SetUnderlayIcon(TextureOf(path)); });
  block.AddOptionalKey<std::string>("DisplayName", displayName,
                                    [rule](const std::string& text) { rule->SetDisplayName(text); });
  block.AddOptionalKey<std::string>("Description", description,
                                    [rule](const std::string& text) { rule->SetDescription(text); });
  block.ParseBlock();
  // Kept loaded whatever the levels' loading channels release.
  if (rule->GetIcon()) rule->GetIcon()->SetPermanent();
  if (rule->GetUnderlayIcon()) rule->GetUnderlayIcon()->SetPermanent();
}

}  // namespace tesk
