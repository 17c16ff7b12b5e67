/*
 * Serializes the player's statistics chunk as one fixed sequence of fields and parses it back.
 * WriteStatsChunk walks the fields through Writer, which drops any text longer than
 * kMaxStatsChunkString (writing an empty text in its place, or leaving the entry out of a list or
 * map with the count adjusted) and tallies what it dropped. ReadStatsChunk walks the same sequence
 * through Reader, which checks the bytes left before every read and stops at the first shortfall
 * with a message naming the field. The order of fields in the two functions must match exactly.
 */
#include "game/stats/StatsChunkFormat.h"

#include <cstdio>
#include <string_view>

#include "engine/platform/profile/ProfileStreams.h"

namespace tesk {

namespace {

// --- writing -------------------------------------------------------------------

class Writer {
 public:
  explicit Writer(ProfileOutput& out) : m_out(out) {}

  bool Fits(const std::string& text) const { return text.size() <= kMaxStatsChunkString; }

  // A lone text keeps its slot as an empty text, so every later field stays in place.
  void Text(const std::string& text) {
    if (Fits(text)) {
      m_out.WriteString(text);
    } else {
      m_out.WriteString({});
      ++m_dropped;
    }
  }

  void Values(const StatsChunkContents::Values& values) {
    // Count first, then each value as 32 bits; the reader sizes its vector from this count.
    m_out.WriteU32(static_cast<std::uint32_t>(values.size()));
    for (std::uint32_t value : values) m_out.WriteU32(value);
  }

  void List(const StatsChunkContents::NameList& list) {
    // Counted in a first pass because the count precedes the entries: for "Memphis" and one
    // over-long name, 1 is written, then "Memphis", and one drop is tallied.
    std::uint32_t count = 0;
    for (const std::string& name : list) count += Fits(name) ? 1 : 0;
    m_out.WriteU32(count);
    for (const std::string& name : list) {
      if (Fits(name))
        m_out.WriteString(name);
      else
        ++m_dropped;
    }
  }

  void Map(const StatsChunkContents::NameMap& map) {
    std::uint32_t count = 0;
    // An entry goes whole or not at all: an over-long key or value drops both.
    for (const auto& [key, value] : map) count += Fits(key) && Fits(value) ? 1 : 0;
    m_out.WriteU32(count);
    for (const auto& [key, value] : map) {
      if (!Fits(key) || !Fits(value)) {
        ++m_dropped;
        continue;
      }
      m_out.WriteString(key.str());
      m_out.WriteString(value);
    }
  }

  void Flags(const StatsChunkContents::FlagMap& map) {
    std::uint32_t count = 0;
    for (const auto& entry : map) count += Fits(entry.first) ? 1 : 0;
    m_out.WriteU32(count);
    for (const auto& [key, flag] : map) {
      if (!Fits(key)) {
        ++m_dropped;
        continue;
      }
      m_out.WriteString(key.str());
      m_out.WriteBool(flag);
    }
  }

  void MapStats(const std::map<std::string, StatsChunkContents::Values>& records) {
    std::uint32_t count = 0;
    for (const auto& entry : records) count += Fits(entry.first) ? 1 : 0;
    m_out.WriteU32(count);
    for (const auto& [name, values] : records) {
      if (!Fits(name)) {
        ++m_dropped;
        continue;
      }
      // An empty map name is stored as kEmptyMapName; the reader turns an empty name it finds into
      // the same, so both sides keep it under kEmptyMapName.
      m_out.WriteString(name.empty() ? std::string_view(kEmptyMapName) : std::string_view(name));
      Values(values);
    }
  }

  void Double(double value) {
    // The raw bit pattern, low word first, so the value comes back bit for bit.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    m_out.WriteU32(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    m_out.WriteU32(static_cast<std::uint32_t>(bits >> 32));
  }

  std::size_t Dropped() const { return m_dropped; }

 private:
  ProfileOutput& m_out;
  std::size_t m_dropped = 0;
};

// --- reading -------------------------------------------------------------------

std::string Format(const char* format, const char* what, std::size_t a, std::size_t b) {
  // Messages longer than the buffer are cut short by snprintf.
  char text[256];
  std::snprintf(text, sizeof text, format, what, a, b);
  return text;
}

// Every read names the row it belongs to; the first failure is kept.
class Reader {
 public:
  Reader(ProfileInput& in, std::string* problem) : m_in(in), m_problem(problem) {}

  bool Fail(std::string problem) {
    // Returns false so a read can end with return Fail(...).
    if (m_problem->empty()) *m_problem = std::move(problem);
    return false;
  }

  bool U32(const char* what, std::uint32_t* value) {
    if (m_in.Remaining() < 4)
      return Fail(Format("%s is cut off (%zu of %zu bytes left)", what, m_in.Remaining(), 4));
    *value = m_in.ReadU32();
    return true;
  }

  // The four bytes reinterpreted as signed, so a stored 0xFFFFFFFF reads as -1.
  bool I32(const char* what, std::int32_t* value) {
    std::uint32_t bits = 0;
    if (!U32(what, &bits)) return false;
    *value = static_cast<std::int32_t>(bits);
    return true;
  }

  bool Byte(const char* what, bool* value) {
    if (m_in.Remaining() < 1) return Fail(Format("%s is cut off (%zu of %zu bytes left)", what, 0, 1));
    *value = m_in.ReadBool();
    return true;
  }

  bool Double(const char* what, double* value) {
    std::uint32_t low = 0, high = 0;
    // Low word then high word, the order Writer::Double uses.
    if (!U32(what, &low) || !U32(what, &high)) return false;
    *value = std::bit_cast<double>((static_cast<std::uint64_t>(high) << 32) | low);
    return true;
  }

  // Always a fresh text, empty for a length of 0.
  bool Text(const char* what, std::string* text) {
    std::uint32_t length = 0;
    if (!U32(what, &length)) return false;
    // The name limit is tested before the bytes left, so an over-long length is reported as such
    // even in a cut-off chunk.
    if (length > kMaxStatsChunkString)
      return Fail(Format("%s is %zu bytes long, more than the %zu a name may have", what, length,
                         kMaxStatsChunkString));
    if (length > m_in.Remaining())
      return Fail(Format("%s is %zu bytes long, but only %zu bytes are left", what, length, m_in.Remaining()));
    *text = std::string(m_in.ReadBytes(length));
    return true;
  }

  // A count of entries each at least minBytes long.
  bool Count(const char* what, std::size_t minBytes, std::uint32_t* count) {
    if (!U32(what, count)) return false;
    // Every entry takes at least minBytes, so a count above remaining/minBytes cannot be genuine:
    // with 10 bytes left and minBytes 4, at most 2 entries pass. This stops a damaged count from
    // reserving or looping far past the data.
    if (*count > m_in.Remaining() / minBytes)
      return Fail(Format("%s claims %zu entries, more than its %zu bytes left can hold", what, *count,
                         m_in.Remaining()));
    return true;
  }

  bool Values(const char* what, StatsChunkContents::Values* values) {
    std::uint32_t count = 0;
    if (!Count(what, 4, &count)) return false;
    values->clear();
    values->reserve(count);
    // Count has proven that count*4 bytes are present, so these reads need no check of their own.
    for (std::uint32_t i = 0; i < count; ++i) values->push_back(m_in.ReadU32());
    return true;
  }

  bool List(const char* what, StatsChunkContents::NameList* list) {
    std::uint32_t count = 0;
    // 4 is the length prefix of an empty name, the smallest entry; each name is still checked by
    // Text.
    if (!Count(what, 4, &count)) return false;
    list->clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name;
      if (!Text(what, &name)) return false;
      list->push_back(std::move(name));
    }
    return true;
  }

  // A later key equal to an earlier one ignoring case replaces its value;
  // the entry keeps the first spelling.
  template <typename Value, typename ReadValue>
  bool Map(const char* what, std::size_t minEntry, std::map<NoCaseString, Value>* map, ReadValue readValue) {
    std::uint32_t count = 0;
    if (!Count(what, minEntry, &count)) return false;
    map->clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string key;
      Value value{};
      if (!Text(what, &key) || !readValue(&value)) return false;
      auto [it, inserted] = map->try_emplace(NoCaseString(std::move(key)), value);
      if (!inserted) it->second = std::move(value);
    }
    return true;
  }

  bool TextMap(const char* what, StatsChunkContents::NameMap* map) {
    // 8 bytes: two length prefixes of empty texts.
    return Map(what, 8, map, [&](std::string* value) { return Text(what, value); });
  }

  bool FlagMap(const char* what, StatsChunkContents::FlagMap* map) {
    // 5 bytes: a key's length prefix and the flag byte.
    return Map(what, 5, map, [&](bool* value) { return Byte(what, value); });
  }

  bool MapStats(const char* what, std::map<std::string, StatsChunkContents::Values>* records) {
    std::uint32_t count = 0;
    // 8 bytes: a name's length prefix and its values count.
    if (!Count(what, 8, &count)) return false;
    records->clear();
    // Names are compared exactly here; a repeated name replaces the earlier values.
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name;
      StatsChunkContents::Values values;
      if (!Text(what, &name) || !Values(what, &values)) return false;
      // The writer never stores an empty name; one found reads as it would.
      if (name.empty()) name = kEmptyMapName;
      (*records)[std::move(name)] = std::move(values);
    }
    return true;
  }

 private:
  ProfileInput& m_in;
  std::string* m_problem;
};

}  // namespace

// Returns the number of texts and entries dropped for length; the chunk is written whole either
// way. The 32-bit and flag fields go straight to out, since only texts can be dropped.
std::size_t WriteStatsChunk(const StatsChunkContents& c, ProfileOutput& out) {
  Writer w(out);
  // An empty difficulty is written as kNoSaveGame, which the reader maps back to empty ignoring
  // case.
  w.Text(c.savedAdventureDifficulty.empty() ? std::string(kNoSaveGame) : c.savedAdventureDifficulty);
  w.Values(c.globalStats);
  w.Values(c.achievements);
  w.Values(c.adventureStats);
  w.Values(c.puzzleStats);
  w.Text(c.currentCity);
  w.MapStats(c.mapStats);
  w.List(c.givenArtifacts);
  w.List(c.givenFragments);
  w.List(c.foundFragments);
  w.Text(c.currentPathSection);
  w.Text(c.trappedThief);
  w.Text(c.destinationCity);
  w.List(c.visitedCities);
  w.List(c.reachedPathSections);
  w.Text(c.lastCompletedArtifact);
  w.Text(c.foundSunDisc);
  w.Text(c.storyName);
  w.List(c.givenThieves);
  w.List(c.capturedThieves);
  w.List(c.playedMaps);
  out.WriteI32(c.levelsPlayed);
  out.WriteI32(c.pathsCompleted);
  w.List(c.sunDiscs);
  w.Map(c.sunDiscCities);
  w.List(c.disabledSunDiscs);
  w.List(c.canopicJars);
  w.Map(c.thiefPathSections);
  w.Map(c.thiefSourceCities);
  w.Map(c.thiefDestinationCities);
  w.Map(c.thiefDirections);
  w.Map(c.thiefStates);
  w.Double(c.adventurePlayTime.value);
  out.WriteI32(c.levelsPlayedAtCliffhanger);
  w.Flags(c.mapHelpPlayed);
  out.WriteBool(c.cliffhangerPlayed);
  w.Text(c.thiefSpawnPath);
  out.WriteBool(c.hasSeenHiddenPathRevealed);
  out.WriteBool(c.viewedFinalCinematicPart1);
  out.WriteBool(c.viewedFinalCinematicPart2);
  // Written last because the reader accepts chunks that end before these two fields.
  w.List(c.wonBonusRegions);
  w.Text(c.receivedCanopicJar);
  return w.Dropped();
}

bool ReadStatsChunk(ProfileInput& in, StatsChunkContents* c, std::string* problem) {
  // Cleared so that Reader records the first failure even when the caller passed a used string.
  problem->clear();
  Reader r(in, problem);
  std::string saved;
  if (!r.Text("the saved adventure difficulty", &saved)) return false;
  // Case-insensitive, so any spelling of kNoSaveGame means no saved adventure.
  c->savedAdventureDifficulty = CompareNoCase(saved, kNoSaveGame) == 0 ? std::string() : std::move(saved);
  // Evaluation stops at the first failed read; fields read before it stay in *c, and later ones
  // keep their prior values.
  const bool ok =
      r.Values("the global statistics", &c->globalStats) && r.Values("the achievements", &c->achievements) &&
      r.Values("the adventure statistics", &c->adventureStats) &&
      r.Values("the puzzle statistics", &c->puzzleStats) && r.Text("the current city", &c->currentCity) &&
      r.MapStats("the per-map records", &c->mapStats) && r.List("the given artifacts", &c->givenArtifacts) &&
      r.List("the given fragments", &c->givenFragments) && r.List("the found fragments", &c->foundFragments) &&
      r.Text("the current path section", &c->currentPathSection) &&
      r.Text("the trapped thief", &c->trappedThief) && r.Text("the destination city", &c->destinationCity) &&
      r.List("the visited cities", &c->visitedCities) &&
      r.List("the reached path sections", &c->reachedPathSections) &&
      r.Text("the last completed artifact", &c->lastCompletedArtifact) &&
      r.Text("the found sun disc", &c->foundSunDisc) && r.Text("the story name", &c->storyName) &&
      r.List("the given thieves", &c->givenThieves) && r.List("the captured thieves", &c->capturedThieves) &&
      r.List("the played maps", &c->playedMaps) && r.I32("the levels played", &c->levelsPlayed) &&
      r.I32("the paths completed", &c->pathsCompleted) && r.List("the sun discs", &c->sunDiscs) &&
      r.TextMap("the sun disc cities", &c->sunDiscCities) &&
      r.List("the disabled sun discs", &c->disabledSunDiscs) && r.List("the canopic jars", &c->canopicJars) &&
      r.TextMap("the thieves' path sections", &c->thiefPathSections) &&
      r.TextMap("the thieves' source cities", &c->thiefSourceCities) &&
      r.TextMap("the thieves' destination cities", &c->thiefDestinationCities) &&
      r.TextMap("the thieves' directions", &c->thiefDirections) &&
      r.TextMap("the thieves' states", &c->thiefStates) &&
      r.Double("the adventure play time", &c->adventurePlayTime.value) &&
      r.I32("the levels played at the cliffhanger", &c->levelsPlayedAtCliffhanger) &&
      r.FlagMap("the played map helps", &c->mapHelpPlayed) &&
      r.Byte("the cliffhanger flag", &c->cliffhangerPlayed) &&
      r.Text("the thief spawn path", &c->thiefSpawnPath) &&
      r.Byte("the hidden path flag", &c->hasSeenHiddenPathRevealed) &&
      r.Byte("the first final cinematic flag", &c->viewedFinalCinematicPart1) &&
      r.Byte("the second final cinematic flag", &c->viewedFinalCinematicPart2);
  if (!ok) return false;
  // A chunk of a game that did not keep them ends here.
  c->wonBonusRegions.clear();
  c->receivedCanopicJar.clear();
  // Bytes left mean both optional fields are present: a list with no text after it fails.
  if (in.Remaining() != 0 && !(r.List("the regions of the bonus levels won", &c->wonBonusRegions) &&
                               r.Text("the canopic jar received", &c->receivedCanopicJar)))
    return false;
  // Anything beyond the last known field is an error, reported with the count of bytes left and
  // the position.
  if (in.Remaining() != 0)
    return r.Fail(Format("%s: %zu bytes follow the last field (%zu read)", "the chunk", in.Remaining(),
                         in.Position()));
  return true;
}

}  // namespace tesk
