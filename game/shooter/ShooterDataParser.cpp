/*
 * Loads shooter definitions into the vector the caller passes in. ParseFile and ParseText each
 * produce a ParseBuffer for Parse, which requires "Shooter" blocks and hands each one to
 * ParseShooter. ParseShooter reads the name, binds each key to a field of a new description and
 * parses the block. The description is appended only after the block has parsed.
 */
#include "game/shooter/ShooterDataParser.h"

#include "engine/core/ParseBuffer.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"

namespace tesk {

namespace {
// "//Defs.txt" becomes "Defs.txt"; a name made only of slashes becomes empty.
std::string WithoutLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}
}  // namespace

void ShooterDataParser::ParseFile(const std::string& fileName) {
  GameDataParser parser(TeskPath("GameDataPath", WithoutLeadingSlashes(fileName)));
  Parse(parser.GetBuffer());
}

void ShooterDataParser::ParseText(const std::string& text, const std::string& name) {
  ParseBuffer buffer(text, name, ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();
  Parse(buffer);
}

void ShooterDataParser::Parse(ParseBuffer& buffer) {
  GameDataParser parser(buffer);
  parser.AddRequiredBlockHandler("Shooter", [this](ParseBuffer& b) { ParseShooter(b); });
  parser.Parse();
}

void ShooterDataParser::ParseShooter(ParseBuffer& buffer) {
  ShooterDescription def;
  def.name = buffer.ReadString();
  // An empty name is rejected before the block's keys are read.
  if (def.name.empty()) throw GameDataParser::ValidationError("A shooter without a name.");
  GameDataParser block(buffer);
  block.AddRequiredKey("DisplayName", def.displayName);
  block.AddRequiredKey("Description", def.description);
  block.AddRequiredKey("Cost", def.cost);
  block.AddRequiredKey("PointsRequired", def.pointsRequired);
  block.AddRequiredKey("belowSpheresAnim", def.belowSpheresAnim);
  block.AddOptionalKey("aboveSpheresAnim", def.aboveSpheresAnim);
  block.AddOptionalKey("aboveEverythingTintedAnim", def.aboveEverythingTintedAnim);
  block.AddOptionalKey("shadowTexture", def.shadowTexture);
  block.AddOptionalKey("shadowOffset", def.shadowOffset);
  block.AddRequiredKey("primaryAmmoOffset", def.primaryAmmoOffset);
  block.AddRequiredKey("secondaryAmmoOffset1", def.secondaryAmmoOffset1);
  block.AddRequiredKey("secondaryAmmoOffset2", def.secondaryAmmoOffset2);
  block.ParseBlock();
  // If ParseBlock throws, this line is never reached and nothing is appended for the block.
  m_definitions.push_back(std::move(def));
}

}  // namespace tesk
