#pragma once
// RandomPlayer: a careless player for the soak run. Once a frame it may move
// the mouse over the window, click, press one of the keys the game binds,
// Escape, Alt+Enter, take the focus away and give it back, or type a console
// command from a list that a player's own session could reach (change
// screen, load a level of any mode, restart, next level, pause, powerups and
// coins, switch player, save). Every choice comes from one generator seeded
// at construction, so a seed names one sequence of actions; the digest
// sums up what was chosen, for comparing two runs of one seed.
//
//   RandomPlayer player(game, seed);
//   for (long frame = 0; frame < frames; ++frame) { player.Act(frame); game.PumpAndFrame(); }
//   player.Digest();

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tesk {

class InProcessGame;

class RandomPlayer {
 public:
  RandomPlayer(InProcessGame& game, std::uint32_t seed);

  // What this frame's player does (possibly nothing).
  void Act(long frame);

  // A running hash of every action chosen so far.
  std::uint64_t Digest() const { return m_digest; }
  // How many times each kind of action was taken ("click", "Load", ...).
  const std::map<std::string, long>& Counts() const { return m_counts; }
  // The latest actions, oldest first ("frame 12: click 30,40"), for a
  // failure's report.
  const std::deque<std::string>& Recent() const { return m_recent; }
  // True once a "save" action has written the profile since the last call.
  bool TakeSaved();

  // The levels that "Load" picks from ("<level> <mode>").
  static const std::vector<std::string>& Levels();

 private:
  void Note(const std::string& kind, const std::string& detail);
  int Roll(int below);
  void PressKey(int key, std::uint16_t modifiers);
  void Command();
  void SwitchPlayer();

  InProcessGame& m_game;
  std::mt19937 m_random;
  std::uint64_t m_digest = 1469598103934665603ull;
  std::map<std::string, long> m_counts;
  long m_focusBackAt = -1;
  bool m_saved = false;
  long m_frame = 0;
  std::deque<std::string> m_recent;
};

}  // namespace tesk
