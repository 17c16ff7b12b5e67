#pragma once
// EffectBudget: how much one effect tree and the whole game may keep alive
// at once, whatever the nesting of sub-effects. An effect tree is an emitter
// that no particle owns, the effects played on it, their particles and the
// emitters those particles play sub-effects on, down to the deepest.
//
//   auto tree = std::make_shared<EffectTree>();       // one per top emitter
//   EffectLease lease = EffectLease::Take(tree, EffectLease::kParticle);
//   if (!lease) ... refused: the tree or the game is full ...
//   particle.lease = std::move(lease);                // given back with it
//
// A lease counts one particle or one sub-effect emitter against its tree
// and the game until it is destroyed; it keeps its tree's counts alive, so
// an effect handed to another emitter still gives back what it took. The
// game's counts are shared by every thread.
#include <cstddef>
#include <memory>

namespace tesk {

struct EffectTree {
  std::size_t counts[2] = {0, 0};
  // Set once the tree has been refused a kind, so that it says so once.
  bool reported[2] = {false, false};
};

class EffectLease {
 public:
  enum Kind { kParticle = 0, kEmitter = 1 };

  static constexpr std::size_t kMaxParticlesPerTree = 10000;
  static constexpr std::size_t kMaxParticlesPerGame = 30000;
  static constexpr std::size_t kMaxEmittersPerTree = 500;
  static constexpr std::size_t kMaxEmittersPerGame = 2000;

  EffectLease() = default;
  ~EffectLease();
  EffectLease(EffectLease&& other) noexcept;
  EffectLease& operator=(EffectLease&& other) noexcept;
  EffectLease(const EffectLease&) = delete;
  EffectLease& operator=(const EffectLease&) = delete;

  // A lease of that kind, or an empty one when the tree or the game holds
  // its most already (the tree's first refusal is logged, naming `effect`).
  static EffectLease Take(const std::shared_ptr<EffectTree>& tree, Kind kind, const char* effect = "");
  explicit operator bool() const { return m_tree != nullptr; }
  void Release();

  // What the whole game holds of a kind now.
  static std::size_t GameCount(Kind kind);

 private:
  std::shared_ptr<EffectTree> m_tree;
  Kind m_kind = kParticle;
};

}  // namespace tesk
