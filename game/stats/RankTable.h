#pragma once
// RankTable: the player's ranks ("Ranks.txt" in the game data folder: pairs
// of points and a one-word name, ascending) and the rank the total score
// reaches. A rank counts as reached when its points are at most the score
// plus one; the first rank is the base rank, held whatever its points. The
// table remembers the rank last found, so that a rise after a level is
// noticed once (CheckRankIncrease).
//
//   RankTable ranks(stats);                 // the score is global statistic 2
//   ranks.Load();                           // "Ranks.txt"
//   ranks.UpdateRank();
//   ranks.GetCurrentRankName();             // "" while the table is empty
//   ranks.GetNextRankPoints();              // 0 once the top rank is held
//
// Tests and tools give the score as a function instead of a manager.
// Main thread (loaded at the statistics' start-up).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

class StatsManager;

struct RankInfo {
  std::uint32_t m_points = 0;
  std::string m_name;
};

class RankTable {
 public:
  using ScoreSource = std::function<std::uint32_t()>;

  // The score is the owner's global statistic 2 (0 while it has none).
  explicit RankTable(const StatsManager* owner);
  explicit RankTable(ScoreSource score);

  // Reads "Ranks.txt" under "GameDataPath" and appends its ranks. A missing
  // file is reported and leaves the table as it was.
  void Load();
  // Appends the ranks of a "Ranks.txt" text; fileName names it in reports.
  // Reading stops at the first pair that cannot be read whole (reported
  // with its line); the ranks before it stay.
  void LoadFromText(std::string_view text, const std::string& fileName = "Ranks.txt");

  // The rank the current score reaches, with `pending` points not yet added
  // to it (a won level's score before the level is folded into the totals);
  // null when the table is empty.
  const RankInfo* FindRank(std::uint32_t pending = 0) const;
  void UpdateRank() { m_currentRank = FindRank(); }
  // Makes FindRank(pending) the current rank; true when that changed it (a
  // rise, or a fall after the statistics were reset).
  bool CheckRankIncrease(std::uint32_t pending = 0);
  // The points of the next rank to reach (counting `pending` as above); 0
  // once the top rank is held.
  std::uint32_t GetNextRankPoints(std::uint32_t pending = 0) const;
  // The current rank's name; empty when there is none.
  std::string GetCurrentRankName() const;
  const RankInfo* GetCurrentRank() const { return m_currentRank; }

  const std::vector<RankInfo>& GetRanks() const { return m_ranks; }

  // The most ranks a file may hold; the rest are cut with a report.
  static constexpr std::size_t kMaxRanks = 4096;
  // The longest rank name, in bytes; a rank with a longer one is left out
  // with a report.
  static constexpr std::size_t kMaxRankNameLength = 256;

 private:
  std::uint64_t ScorePlusOne(std::uint32_t pending) const;

  std::vector<RankInfo> m_ranks;
  // Indexes m_ranks, which never changes once loaded; null for none.
  const RankInfo* m_currentRank = nullptr;
  ScoreSource m_score;
};

}  // namespace tesk
