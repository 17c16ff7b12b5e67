/*
 * Counts live particles and sub-effect emitters twice, once per tree and once for the whole game,
 * and refuses a new one when either count is at its limit. Take raises both counts and returns a
 * lease. The lease's destructor or Release lowers both again. A move passes that duty to the new
 * owner, so each count taken is given back once.
 */
#include "engine/fx/effects/EffectBudget.h"

#include <atomic>
#include <utility>

#include "engine/core/Log.h"

namespace tesk {
namespace {

// Indexed by EffectLease::Kind. These are atomic because every thread's leases share them, while a
// tree's own counts are plain fields.
std::atomic<std::size_t> g_gameCounts[2];

constexpr std::size_t kTreeLimits[2] = {EffectLease::kMaxParticlesPerTree, EffectLease::kMaxEmittersPerTree};
constexpr std::size_t kGameLimits[2] = {EffectLease::kMaxParticlesPerGame, EffectLease::kMaxEmittersPerGame};
constexpr const char* kKindNames[2] = {"particles", "sub-effect emitters"};

}  // namespace

EffectLease::~EffectLease() { Release(); }

// The source is left with no tree, so its destructor gives nothing back.
EffectLease::EffectLease(EffectLease&& other) noexcept
    : m_tree(std::move(other.m_tree)), m_kind(other.m_kind) {}

EffectLease& EffectLease::operator=(EffectLease&& other) noexcept {
  if (this != &other) {
    // The lease held before is given back first, so assigning never leaves a count behind.
    Release();
    m_tree = std::move(other.m_tree);
    m_kind = other.m_kind;
  }
  return *this;
}

EffectLease EffectLease::Take(const std::shared_ptr<EffectTree>& tree, Kind kind, const char* effect) {
  EffectLease lease;
  if (!tree) return lease;
  std::size_t& treeCount = tree->counts[kind];
  bool taken = false;
  if (treeCount < kTreeLimits[kind]) {
    std::size_t game = g_gameCounts[kind].load(std::memory_order_relaxed);
    // Raises the game count by one unless it is at the limit. A failed exchange reloads `game`, so
    // with 29999 particles one thread moves it to 30000 and the next sees 30000 and stops.
    while (game < kGameLimits[kind] &&
           !g_gameCounts[kind].compare_exchange_weak(game, game + 1, std::memory_order_relaxed)) {
    }
    // Only a successful exchange leaves `game` below the limit after the loop.
    taken = game < kGameLimits[kind];
  }
  if (!taken) {
    if (!tree->reported[kind]) {
      tree->reported[kind] = true;
      LogSystem::Get().LogColored(Rgba(255, 0, 0, 255),
                                  "Effect '%s' reached the most live %s (%zu in one effect, %zu in the game); "
                                  "it spawns no more until some end.\n",
                                  effect ? effect : "", kKindNames[kind], kTreeLimits[kind], kGameLimits[kind]);
    }
    return lease;
  }
  // The tree count rises only after the game count was taken, so a refusal leaves both unchanged.
  ++treeCount;
  lease.m_tree = tree;
  lease.m_kind = kind;
  return lease;
}

void EffectLease::Release() {
  if (!m_tree) return;
  --m_tree->counts[m_kind];
  g_gameCounts[m_kind].fetch_sub(1, std::memory_order_relaxed);
  // Emptying the pointer makes a second Release, or the destructor after it, do nothing.
  m_tree.reset();
}

std::size_t EffectLease::GameCount(Kind kind) { return g_gameCounts[kind].load(std::memory_order_relaxed); }

}  // namespace tesk
