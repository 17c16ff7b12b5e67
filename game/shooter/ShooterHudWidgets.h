#pragma once
// UIPuzzleAmmoQueue: the heads-up display's view of a puzzle's shots still
// to come (screen-file kind "PuzzleAmmoQueue"): a short train standing on a
// small track of its own inside the widget, its lead the next shot; each
// shot taken bursts the lead ("PuzzleQueueRemovePiece"). Balls show as
// balls, special shots as a tinted glow of their colour. The game registers
// the kind with the screen reader (game/flow/GameWidgets.h). The rings of
// the running powerups are the powerups' own kind
// (game/powerups/UIPowerupDurationDisplay.h).
//
//   widget PuzzleAmmoQueue Queue { mins 20 440 size 300 60
//       TrackPath ui/puzzle_queue.trk
//       EventToPopulateAmmoFrom UIPushAmmoQueue
//       EventToPopFrontAmmoOn UIPopFrontAmmoFromQueue }
//
// The train is laid from the start of the track's section "Arc01" (the
// lead) backward; a track without that section is logged once and shows no
// train. The widget keeps its own copies of what it shows (kind, colour,
// tint), never the ammunition. "BeginLoadingScene" drops the train. The
// train moves on the game's clock (SetGameClock). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UIWidget.h"
#include "game/shooter/PuzzleAmmoDisplay.h"

namespace tesk {

class Clock;
class NamedParams;
class Track;
class Train;

class UIPuzzleAmmoQueue : public UIWidget {
 public:
  // The section the display train's lead stands at.
  static constexpr const char* kStartSection = "Arc01";

  UIPuzzleAmmoQueue();
  ~UIPuzzleAmmoQueue() override;
  const char* GetTypeName() const override { return "PuzzleAmmoQueue"; }
  void Update() override;
  // The widget's definition, then the display track.
  void ParseDefinition(ParseBuffer& buffer) override;
  void ParseAttribute(const std::string& key, ParseBuffer& buffer) override;
  void Draw(UIWidgetState state) override;
  bool DrawsFilledBox() const override { return false; }

  // "AmmoQueue": a std::vector<PuzzleAmmoDisplay> (or of ShooterAmmo
  // pointers, copied at once); missing, the train holds its pusher only.
  void OnPopulate(const NamedParams& params);
  // Bursts the lead piece (never the pusher).
  void OnPopFront(const NamedParams& params);
  void OnBeginLoadingScene(const NamedParams& params);

  // Reads the display track; false (logged once per file) without "Arc01".
  bool LoadTrack(const std::string& path);

  const std::string& GetTrackPath() const { return m_trackPath; }
  const std::vector<PuzzleAmmoDisplay>& GetShown() const { return m_shown; }
  Track* GetTrack() const { return m_track.get(); }
  Train* GetTrain() const { return m_train.get(); }
  // One letter per piece from the tail: P pusher, B ball, S special shot.
  std::string DescribeTrain() const;

  // The clock whose frame step moves the display train (the game's).
  static void SetGameClock(const Clock* clock);

 private:
  void DropTrain();

  std::string m_trackPath;
  std::vector<PuzzleAmmoDisplay> m_shown;
  std::unique_ptr<Track> m_track;
  std::unique_ptr<Train> m_train;
};

}  // namespace tesk
