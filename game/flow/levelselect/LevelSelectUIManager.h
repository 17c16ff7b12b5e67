#pragma once
// The logic behind the freeplay and puzzle level-select screens. A manager
// builds its level lists from the campaign data and the player's progress
// (Populate), answers the screens' widget events, tells the screens what to
// show through named events ("PopulateLeftFreeplayThumbnailData", ...) and
// finally fires the event that makes the game start a campaign
// ("OnSelectedFreeplayCampaignLevel", "OnSelectedPuzzleCampaignLevel").
//
//   auto freeplay = std::make_unique<FreeplayLevelSelectUIManager>();   // registers its handlers
//   freeplay->Populate();   // on the campaign-data reload thread, while the main thread waits
//
// The game makes one manager of each kind at start-up and keeps them until
// shutdown. What they read comes through a LevelSelectSource, so a test can
// hand in its own lists; the default one asks the running campaign data,
// statistics, texture registry and screen stack.
//
// Threads: Populate (and the events it fires) runs on the reload thread
// while the main thread waits for it; everything else runs on the main
// thread. Nothing runs on both at once.

#include <boost/signals2/trackable.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/files/TeskPath.h"
#include "game/campaigndata/LevelListRecords.h"

namespace tesk {

class Texture;

// What the managers read and do outside themselves.
class LevelSelectSource {
 public:
  virtual ~LevelSelectSource() = default;
  // The mode's levels, those already open first; their count in `unlockedCount`.
  virtual std::vector<LevelListEntry> GetFreeplayLevels(const std::string& mode, int& unlockedCount) = 0;
  virtual std::vector<LevelMapPath> GetLevelMapPaths(const std::string& mode) = 0;
  virtual std::vector<LevelListEntry> GetPuzzleLevels() = 0;
  // The highest puzzle position the player has reached (0 for none).
  virtual std::uint32_t GetReachedPuzzle() = 0;
  virtual std::vector<std::string> GetUnlockedPuzzleLevelNames() = 0;
  virtual std::map<std::string, TeskPath> GetPuzzleLevelThumbnails() = 0;
  // Whether the player holds the Sphinx, without which no puzzle opens.
  virtual bool HasSphinx() = 0;
  // The region a puzzle opens with and its cities still to visit.
  virtual PuzzleRegionProgress GetPuzzleRegionProgress(const std::string& puzzle) = 0;
  // Whether the player has solved that puzzle (it stays open for replay).
  virtual bool IsPuzzleSolved(const std::string& puzzle) = 0;
  // The texture of that picture, tagged with the current loading channel
  // (decoded later by the loader, put on the device by the main thread).
  virtual Texture* GetThumbnail(const TeskPath& picture) = 0;
  virtual void PushDialog(const std::string& screen) = 0;
};

// The source of the running game.
std::unique_ptr<LevelSelectSource> MakeGameLevelSelectSource();

// One list of levels to page through.
struct LevelSelectList {
  std::vector<LevelListEntry> entries;        // display order
  std::map<std::string, bool> unlocked;       // a missing name is locked
  std::map<std::string, Texture*> thumbnails; // a missing name has none

  void Clear() {
    entries.clear();
    unlocked.clear();
    thumbnails.clear();
  }
  bool IsUnlocked(const std::string& name) const;
  Texture* GetThumbnail(const std::string& name) const;
  // The shown name of the first entry of that name (case ignored); empty when none.
  std::string GetDisplayName(const std::string& name) const;
};

class LevelSelectUIManager : public boost::signals2::trackable {
 public:
  LevelSelectUIManager(const LevelSelectUIManager&) = delete;
  LevelSelectUIManager& operator=(const LevelSelectUIManager&) = delete;
  virtual ~LevelSelectUIManager();

  // Rebuilds the lists and sends the selection to the screen.
  virtual void Populate() = 0;

 protected:
  explicit LevelSelectUIManager(std::unique_ptr<LevelSelectSource> source);

  // Connects a main-thread handler bound to this manager.
  void Subscribe(const char* event, void (LevelSelectUIManager::*handler)(const NamedParams&));
  template <class Manager>
  void Subscribe(const char* event, void (Manager::*handler)(const NamedParams&)) {
    Subscribe(event, static_cast<void (LevelSelectUIManager::*)(const NamedParams&)>(handler));
  }

  // Sends one thumbnail: the "Populate<side>Data" event with the shown name
  // and the picture, then "Show<side>Lock" or "Hide<side>Lock". `side` is
  // e.g. "LeftFreeplayThumbnail".
  static void SendThumbnail(const LevelSelectList& list, const std::string& name, const std::string& side);

  // The page step of the arrows, safe for an empty list (stays at 0).
  static int StepBack(int position, int modulus);
  static int StepForward(int position, int modulus);
  // The entry shown right of `position`, wrapping; 0 for an empty list.
  static int RightOf(int position, int modulus) { return StepForward(position, modulus); }
  // `position` brought into [0, modulus); 0 for an empty list.
  static int Clamp(long long position, int modulus);

  LevelSelectSource& Source() { return *m_source; }

 private:
  std::unique_ptr<LevelSelectSource> m_source;
  std::vector<EventConnection> m_connections;
};

}  // namespace tesk
