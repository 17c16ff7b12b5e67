/*
 * Keeps the registry of treasure flavours read from data files and makes falling coins and
 * treasures from it. Load or LoadText sends each "Flavor" block through Parse to ParseFlavor,
 * which writes into FindFlavor's entry only after the whole block has parsed. The spawn methods
 * look flavours up by name, or pick one at random, and hand back new catchables that point into
 * the registry. Unknown names and an empty choice are logged once each until Clear. The value
 * shown for a catch comes from TreasureCatchValue, which applies TreasureMultiplier only while an
 * installed answer reports the Cow of Hathor.
 */
#include "game/shooter/Treasures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/Random.h"
#include "engine/core/TeskException.h"
#include "engine/data/GameDataParser.h"
#include "engine/files/TeskPath.h"
#include "game/shooter/FallingCatchableTreasure.h"
#include "game/shooter/ShooterServices.h"

namespace tesk {

GameVarStreamableType<int> AnkhCoinPointValue("AnkhCoinPointValue", 250, true, "(No description)");
GameVarStreamableType<float> CoinFallingAcceleration("CoinFallingAcceleration", 300.0f, true, "(No description)");
GameVarStreamableType<float> GemFallingAcceleration("GemFallingAcceleration", 350.0f, true, "(No description)");
GameVarStreamableType<float> TreasureMultiplier(
    "TreasureMultiplier", 2.0f, true,
    "The point multiplier for all treasure caught once the Cow of Hathor is unlocked.");

namespace {

// Strips every leading '/' or '\', e.g. "/Data\x.txt" gives "Data\x.txt"; a name made only of
// slashes gives "".
std::string WithoutLeadingSlashes(const std::string& name) {
  const std::size_t first = name.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : name.substr(first);
}

// Discs a catchable can be tested with: an offset and a radius above 0
// within kFarthestDisc of the object (others would leave it unbounded, or
// reaching so far that it is never below the field and never lost).
constexpr float kFarthestDisc = 1.0e4f;

std::vector<CollisionDisc> UsableDiscs(std::vector<CollisionDisc> discs, const std::string& flavor) {
  const std::size_t read = discs.size();
  // The test is written negated so a NaN offset or radius, which fails every comparison, is
  // removed too. For example, three discs with one of radius 0 keep two and log "1".
  std::erase_if(discs, [](const CollisionDisc& d) {
    return !(std::fabs(d.offset.x) < kFarthestDisc && std::fabs(d.offset.y) < kFarthestDisc && d.radius > 0.0f &&
             d.radius < kFarthestDisc);
  });
  if (discs.size() != read) {
    LogSystem::Get().LogColored(Rgba::kYellow, "Treasure flavor %s: %u collision discs without a usable radius "
                                "or offset are left out.\n",
                                flavor.c_str(), static_cast<unsigned>(read - discs.size()));
  }
  return discs;
}

// Gives the key for m_reported, so "Ruby" and "RUBY" are reported as unknown only once.
std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

namespace {
// A function-local static is built on first use, so it exists before any other static could
// install or ask for an answer.
std::function<bool()>& CowOfHathorAnswer() {
  static std::function<bool()> answer;
  return answer;
}
}  // namespace

bool PlayerHasCowOfHathor() {
  const std::function<bool()>& answer = CowOfHathorAnswer();
  // No answer installed means the player does not have it.
  return answer && answer();
}

void SetCowOfHathorAnswer(std::function<bool()> answer) { CowOfHathorAnswer() = std::move(answer); }

int TreasureCatchValue(int base) {
  float multiplier = 1.0f;
  // A multiplier below 1 is raised to 1, so owning the artifact never lowers a value.
  if (PlayerHasCowOfHathor()) multiplier = std::max(1.0f, TreasureMultiplier.value);
  const double shown = static_cast<double>(base) * static_cast<double>(multiplier);
  // Truncated toward zero, within the range of the points.
  return static_cast<int>(std::clamp(shown, -2147483648.0, 2147483647.0));
}

void Treasures::Load(const std::string& fileName) {
  try {
    GameDataParser parser(TeskPath("GameDataPath", WithoutLeadingSlashes(fileName)));
    Parse(parser.GetBuffer());
  } catch (const TeskException& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "%s: the treasure flavors could not be read: %s\n", fileName.c_str(),
                                error.GetMessage().c_str());
  } catch (const std::exception& error) {
    LogSystem::Get().LogColored(Rgba::kRed, "%s: the treasure flavors could not be read: %s\n", fileName.c_str(),
                                error.what());
  }
  // Logged whether or not reading failed, so the count includes flavours read before an error.
  LogSystem::Get().Log("%u treasure flavors known.\n", static_cast<unsigned>(m_flavors.size()));
}

void Treasures::LoadText(const std::string& text, const std::string& name) {
  ParseBuffer buffer(text, name, ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();
  Parse(buffer);
}

void Treasures::Clear() {
  m_flavors.clear();
  // Forgetting the reported names lets the same unknown names be logged again after a reload.
  m_reported.clear();
  m_reportedNone = false;
}

void Treasures::Parse(ParseBuffer& buffer) {
  GameDataParser parser(buffer);
  parser.AddRequiredBlockHandler("Flavor", [this](ParseBuffer& b) { ParseFlavor(b); });
  parser.Parse();
}

void Treasures::ParseFlavor(ParseBuffer& buffer) {
  const std::string name = buffer.ReadString();
  if (name.empty()) throw GameDataParser::ValidationError("A treasure flavor without a name.");
  std::string animation;
  int points = 0;
  std::vector<CollisionDisc> discs;
  bool hasCollision = false;
  GameDataParser block(buffer);
  block.AddRequiredKey("TreasureAnim", animation);
  block.AddRequiredKey("Points", points);
  block.AddBlockHandler("Collision", [&](ParseBuffer& b) {
    discs = ReadCollisionData(b);
    hasCollision = true;
  });
  // A missing Collision block leaves hasCollision false, so a second block for a known flavour
  // keeps that flavour's earlier discs.
  block.ParseBlock();
  // Written only once the block is whole: a failed block changes nothing.
  TreasureFlavor* flavor = FindFlavor(name, true);
  // The vector starts with one entry, so index 0 always exists.
  flavor->animationNames.at(0) = animation;
  flavor->points = points;
  if (hasCollision) flavor->collision = UsableDiscs(std::move(discs), name);
}

TreasureFlavor* Treasures::FindFlavor(const std::string& name, bool create) {
  for (TreasureFlavor& flavor : m_flavors) {
    if (CompareNoCase(flavor.name, name) == 0) return &flavor;
  }
  if (!create) return nullptr;
  // A deque keeps earlier elements in place when it grows, so pointers held by catchables stay
  // valid.
  m_flavors.push_back(TreasureFlavor{});
  m_flavors.back().name = name;
  return &m_flavors.back();
}

TreasureFlavor* Treasures::PickRandomTreasureFlavor(const std::vector<std::string>& names) {
  std::vector<TreasureFlavor*> known;
  for (const std::string& name : names) {
    if (TreasureFlavor* flavor = FindFlavor(name, false)) {
      known.push_back(flavor);
    } else if (m_reported.insert(Lowered(name)).second) {
      LogSystem::Get().LogColored(Rgba::kRed, "Could not find flavor named %s.\n", name.c_str());
    }
  }
  if (known.empty()) {
    if (!m_reportedNone) {
      LogSystem::Get().LogColored(Rgba::kRed, "No known treasure flavor to choose from; no treasure is made.\n");
      m_reportedNone = true;
    }
    return nullptr;
  }
  // Each listed name counts, so {"Ruby", "Ruby", "Gem"} picks Ruby about two times in three.
  return known[static_cast<std::size_t>(Random()) % known.size()];
}

std::unique_ptr<FallingCatchable> Treasures::SpawnRandomTreasure(const Vector2& position,
                                                                 const std::vector<std::string>& names,
                                                                 Players player) {
  TreasureFlavor* flavor = PickRandomTreasureFlavor(names);
  if (!flavor) return nullptr;
  const Vector2 velocity = FallingCatchable::RandomStartVelocity();
  return std::make_unique<FallingCatchableTreasure>(position, velocity, flavor, player);
}

std::unique_ptr<FallingCatchable> Treasures::SpawnTreasureByName(const Vector2& position, const std::string& name,
                                                                 Players player) {
  TreasureFlavor* flavor = FindFlavor(name, false);
  // An unknown name here returns null without a log entry.
  if (!flavor) return nullptr;
  const Vector2 velocity = FallingCatchable::RandomStartVelocity();
  return std::make_unique<FallingCatchableTreasure>(position, velocity, flavor, player);
}

std::unique_ptr<FallingCatchable> Treasures::SpawnAnkhCoin(const Vector2& position, Players player) {
  PlayShooterSound("SpawnCoin");
  const Vector2 velocity = FallingCatchable::RandomStartVelocity();
  return std::make_unique<FallingCatchableAnkhCoin>(position, velocity, player);
}

Treasures& GetTreasures() {
  // Built on first call and shared by every caller for the rest of the run.
  static Treasures treasures;
  return treasures;
}

}  // namespace tesk
