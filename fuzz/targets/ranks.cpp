// Fuzz target: the rank table, "Ranks.txt", read as the statistics read it at
// start-up. Every rank read has a one-word name and the table stays within
// its limit; written back as pairs and read again it is the same table; for
// scores around every rank's points, the rank found is the last one reached
// before the first that is not (s + 1 without wrapping), the next rank's
// points lie above the score, and a rank change is noticed exactly once.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/input/InputSubsystem.h"
#include "fuzz/support/FuzzSupport.h"
#include "game/stats/RankTable.h"

using namespace tesk;
using tesk::fuzz::Absorb;

// The platform's input subsystem is not linked here.
PlatformInputSystem* tesk::GetInputSystem() { return nullptr; }

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void CheckScore(RankTable& table, std::uint32_t& score, std::uint32_t value) {
  score = value;
  const std::vector<RankInfo>& ranks = table.GetRanks();
  const std::uint64_t reach = static_cast<std::uint64_t>(value) + 1;
  const RankInfo* found = table.FindRank();
  if (ranks.empty()) {
    if (found || table.GetNextRankPoints() != 0) fuzz::Fail("an empty table found a rank");
    return;
  }
  std::size_t expected = 0;
  while (expected + 1 < ranks.size() && ranks[expected + 1].m_points <= reach) ++expected;
  if (found != &ranks[expected]) fuzz::Fail("score %u: rank %zu found, %zu expected", value,
                                            static_cast<std::size_t>(found - ranks.data()), expected);
  const std::uint32_t next = table.GetNextRankPoints();
  if (next != 0 && next <= reach) fuzz::Fail("score %u: the next rank needs only %u", value, next);
  table.CheckRankIncrease();
  if (table.CheckRankIncrease()) fuzz::Fail("score %u: one change noticed twice", value);
  if (table.GetCurrentRankName() != found->m_name) fuzz::Fail("score %u: the current rank is not the one found", value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tesk::fuzz::InputScope scope;
  fuzz::FuzzEnvironment& env = fuzz::FuzzEnvironment::Get();
  env.MountFiles("GameDataPath", {{"Ranks.txt", std::string(fuzz::AsText(data, size))}});
  Absorb([&] {
    std::uint32_t score = 0;
    RankTable table([&score] { return score; });
    table.Load();
    const std::vector<RankInfo>& ranks = table.GetRanks();
    if (ranks.size() > RankTable::kMaxRanks) fuzz::Fail("%zu ranks kept", ranks.size());
    std::string written;
    for (const RankInfo& rank : ranks) {
      if (rank.m_name.empty()) fuzz::Fail("a rank without a name");
      if (rank.m_name.size() > RankTable::kMaxRankNameLength) fuzz::Fail("a name of %zu bytes", rank.m_name.size());
      for (char c : rank.m_name)
        if (IsSpace(c)) fuzz::Fail("the name '%s' holds white space", rank.m_name.c_str());
      written += std::to_string(rank.m_points) + " " + rank.m_name + "\n";
    }
    RankTable again([] { return 0u; });
    again.LoadFromText(written);
    if (again.GetRanks().size() != ranks.size()) fuzz::Fail("written back, %zu ranks became %zu", ranks.size(),
                                                             again.GetRanks().size());
    for (std::size_t i = 0; i < ranks.size() && i < again.GetRanks().size(); ++i) {
      if (again.GetRanks()[i].m_points != ranks[i].m_points || again.GetRanks()[i].m_name != ranks[i].m_name)
        fuzz::Fail("rank %zu differs when written back", i);
    }

    CheckScore(table, score, 0);
    CheckScore(table, score, 0xFFFFFFFFu);
    for (std::size_t i = 0; i < ranks.size() && i < 64; ++i) {
      const std::uint32_t points = ranks[i].m_points;
      if (points >= 2) CheckScore(table, score, points - 2);
      if (points >= 1) CheckScore(table, score, points - 1);
      CheckScore(table, score, points);
    }
  });
  return 0;
}
