/*
 * Reads a rank file into an ordered list of point thresholds and names, and answers which rank a
 * score reaches. Load fetches the text and hands it to LoadFromText, which drives RankReader pair
 * by pair and appends to m_ranks, stopping with a yellow report at the first malformed pair.
 * FindRank, GetNextRankPoints and CheckRankIncrease all measure against ScorePlusOne, so they
 * agree on where a score stands. m_currentRank points into m_ranks, so a load rebuilds it by index
 * after appending.
 */
#include "game/stats/RankTable.h"

#include "engine/core/Log.h"
#include "engine/files/TeskFile.h"
#include "engine/files/TeskPath.h"

namespace tesk {
namespace {

const Rgba kWarningColor(255, 255, 0, 255);

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the pairs of a rank file, one at a time, counting lines.
class RankReader {
 public:
  explicit RankReader(std::string_view text) : m_text(text) {}

  void SkipSpace() {
    while (m_at < m_text.size() && IsSpace(m_text[m_at])) {
      // Newlines are counted only here, so Line() is the line where the next token starts.
      if (m_text[m_at] == '\n') ++m_line;
      ++m_at;
    }
  }
  bool AtEnd() const { return m_at >= m_text.size(); }
  int Line() const { return m_line; }

  // An unsigned decimal number of 32 bits: digits only.
  bool ReadPoints(std::uint32_t* points) {
    std::uint64_t value = 0;
    const std::size_t start = m_at;
    while (m_at < m_text.size() && IsDigit(m_text[m_at])) {
      value = value * 10 + static_cast<std::uint64_t>(m_text[m_at] - '0');
      // Checked after each digit: the value is below 2^32 before the step, so value*10+9 cannot
      // wrap 64 bits, and "4294967296" fails at its last digit.
      if (value > 0xFFFFFFFFull) return false;
      ++m_at;
    }
    // No digit at all, as in "Scribe 100", is a failure; "100Scribe" reads 100 and leaves "Scribe"
    // for ReadName.
    if (m_at == start) return false;
    *points = static_cast<std::uint32_t>(value);
    return true;
  }

  // The next run of characters that are not white space.
  bool ReadName(std::string* name) {
    const std::size_t start = m_at;
    while (m_at < m_text.size() && !IsSpace(m_text[m_at])) ++m_at;
    if (m_at == start) return false;
    name->assign(m_text.substr(start, m_at - start));
    return true;
  }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
  int m_line = 1;
};

}  // namespace

RankTable::RankTable(ScoreSource score) : m_score(std::move(score)) {}

void RankTable::Load() {
  TeskFileText file(TeskPath("GameDataPath", "Ranks.txt"), kOpenRead);
  std::string text;
  if (!file.IsOpen() || !file.ReadAll(text)) {
    LogSystem::Get().LogColored(kWarningColor, "Ranks.txt could not be read: the player has no rank.\n");
    return;
  }
  LoadFromText(text, "Ranks.txt");
}

void RankTable::LoadFromText(std::string_view text, const std::string& fileName) {
  // The current rank points into the list: keep it by position.
  const std::ptrdiff_t current = m_currentRank ? m_currentRank - m_ranks.data() : -1;
  RankReader reader(text);
  for (;;) {
    reader.SkipSpace();
    if (reader.AtEnd()) break;
    // Taken before the points are read, so a report names the line the pair starts on, even when
    // its name sits on a later line.
    const int line = reader.Line();
    RankInfo rank;
    if (!reader.ReadPoints(&rank.m_points)) {
      LogSystem::Get().LogColored(kWarningColor, "%s(%d): expected the points of a rank; the ranks end here.\n",
                                  fileName.c_str(), line);
      break;
    }
    reader.SkipSpace();
    if (!reader.ReadName(&rank.m_name)) {
      LogSystem::Get().LogColored(kWarningColor, "%s(%d): a rank of %u points has no name; the ranks end here.\n",
                                  fileName.c_str(), line, rank.m_points);
      break;
    }
    if (rank.m_name.size() > kMaxRankNameLength) {
      // Shown on the statistics screen and the end-of-level pages every frame.
      LogSystem::Get().LogColored(kWarningColor,
                                  "%s(%d): the name of the rank of %u points is %zu bytes long, more than %zu; "
                                  "the rank is left out.\n",
                                  fileName.c_str(), line, rank.m_points, rank.m_name.size(), kMaxRankNameLength);
      // Only this rank is skipped; reading goes on with the next pair.
      continue;
    }
    // Checked before appending, so the table holds at most kMaxRanks, counting ranks from earlier
    // loads.
    if (m_ranks.size() >= kMaxRanks) {
      LogSystem::Get().LogColored(kWarningColor, "%s(%d): more than %zu ranks; the rest are left out.\n",
                                  fileName.c_str(), line, kMaxRanks);
      break;
    }
    m_ranks.push_back(std::move(rank));
  }
  m_currentRank = current >= 0 ? &m_ranks[static_cast<std::size_t>(current)] : nullptr;
}

// In 64 bits: the highest score (4294967295) reaches every rank instead of
// wrapping to 0.
std::uint64_t RankTable::ScorePlusOne(std::uint32_t pending) const {
  return static_cast<std::uint64_t>(m_score ? m_score() : 0) + pending + 1;
}

// Assumes ascending points: scans from the second rank and stops at the first one beyond reach.
// With ranks 0, 100 and 500 and a score of 99, reach is 100, so the rank of 100 is found; a score
// of 499 reaches 500.
const RankInfo* RankTable::FindRank(std::uint32_t pending) const {
  if (m_ranks.empty()) return nullptr;
  const std::uint64_t reach = ScorePlusOne(pending);
  const RankInfo* result = &m_ranks.front();
  for (std::size_t i = 1; i < m_ranks.size(); ++i) {
    if (m_ranks[i].m_points > reach) break;
    result = &m_ranks[i];
  }
  return result;
}

bool RankTable::CheckRankIncrease(std::uint32_t pending) {
  const RankInfo* found = FindRank(pending);
  // Comparing pointers suffices because each rank keeps one address in m_ranks between loads.
  if (found == m_currentRank) return false;
  m_currentRank = found;
  return true;
}

std::uint32_t RankTable::GetNextRankPoints(std::uint32_t pending) const {
  const std::uint64_t reach = ScorePlusOne(pending);
  // Index 0 is never a next rank, since it is always held; with fewer than two ranks the loop does
  // not run and 0 comes back. With ranks 0, 100, 500 and a score of 99 this answers 500.
  for (std::size_t i = 1; i < m_ranks.size(); ++i)
    if (m_ranks[i].m_points > reach) return m_ranks[i].m_points;
  return 0;
}

std::string RankTable::GetCurrentRankName() const { return m_currentRank ? m_currentRank->m_name : std::string(); }

}  // namespace tesk
