#pragma once
// The control panel's "Zemti4" page: a level, a difficulty and Play, which
// runs "Load" for the level file the item was found at. Private to the
// level editor.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>

#include <boost/signals2/trackable.hpp>
#include <vector>

#include "tools/editor/GamePageLevels.h"

namespace tesk {

class wxZemti4ControlPanelPage : public wxPanel, public boost::signals2::trackable {
 public:
  explicit wxZemti4ControlPanelPage(wxWindow* parent, wxWindowID id = wxID_ANY,
                                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                    long style = wxTAB_TRAVERSAL);

  // The "Load" line Play runs for the current choices ("" when the chosen
  // level cannot be loaded by name).
  std::string LoadLine() const;
  void OnLoad(wxCommandEvent& event);

  wxChoice* LevelChoice() const { return m_levelChoice; }
  wxChoice* DifficultyChoice() const { return m_difficultyChoice; }

 private:
  std::vector<GamePageLevel> m_levels;
  wxChoice* m_levelChoice = nullptr;
  wxChoice* m_difficultyChoice = nullptr;
};

}  // namespace tesk
