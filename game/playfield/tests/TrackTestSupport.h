#pragma once
// Shared helpers of the track tests: tracks built from track-file text (and
// optional gameplay data), a switch locker, a recorder of named events.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "game/playfield/Track.h"
#include "game/playfield/TrackFile.h"

namespace tesk::tracktest {

inline const TeskPath kTrackPath("GameDataPath", "maps/test/path.trk");

inline std::unique_ptr<Track> MakeTrack(const std::string& trackText, const std::string* gamePlayData = nullptr,
                                        bool displayOnly = false, int twoPlayer = 0) {
  TrackFile file(kTrackPath, trackText);
  EXPECT_TRUE(file.IsValid()) << file.GetError();
  if (!file.IsValid()) return nullptr;
  return std::make_unique<Track>(file, displayOnly, twoPlayer, gamePlayData);
}

inline std::unique_ptr<Track> MakeTrack(const std::string& trackText, const std::string& gamePlayData) {
  return MakeTrack(trackText, &gamePlayData);
}

// Three sections A, B, C of 100 units each along the x axis; B has a middle
// vertex at x = 150.
inline const char* kLine =
    "Verts { Vert 0 0 0  Vert 100 0 0  Vert 150 0 0  Vert 200 0 0  Vert 300 0 0 }\n"
    "Sections { \"A\" { 0 1 }  \"B\" { 1 2 3 }  \"C\" { 3 4 } }\n";

// J splits into L0 (straight on) and L1 (diagonally up the screen).
inline const char* kSplit =
    "Verts { Vert 0 0 0  Vert 100 0 0  Vert 200 0 0  Vert 200 100 0 }\n"
    "Sections { \"J\" { 0 1 }  \"L0\" { 1 2 }  \"L1\" { 1 3 } }\n";

struct Locker : TrackSwitchLocker {
  std::vector<TrackSection*> destroyedOn;
  void DestroyPiecesOnSection(TrackSection* section) override { destroyedOn.push_back(section); }
};

// Records events by name, with "TrackSectionName" when present.
class EventRecorder {
 public:
  explicit EventRecorder(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this](const NamedParams& p) {
        std::string section;
        std::string event;
        p.Get("EventName", &event);
        if (p.Get("TrackSectionName", &section) == NamedParams::kFound) {
          m_seen.push_back(event + " " + section);
        } else {
          m_seen.push_back(event);
        }
        m_params.push_back(p);
      }));
    }
  }
  const std::vector<std::string>& Seen() const { return m_seen; }
  const std::vector<NamedParams>& Params() const { return m_params; }
  void Clear() {
    m_seen.clear();
    m_params.clear();
  }

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
  std::vector<std::string> m_seen;
  std::vector<NamedParams> m_params;
};

}  // namespace tesk::tracktest
