#pragma once
// The control panel: a developer frame ("Tesk Control Panel") beside the
// game window with a notebook of pages. It exists only in developer mode;
// "ShowControlPanel" opens it (making it the first time), closing it hides
// it. Other tools add their own pages:
//
//   AddControlPanelPage("Zemti4", [](wxWindow* notebook) -> wxWindow* {
//     return new wxZemti4ControlPanelPage(notebook);
//   });
//
// A page maker runs with the notebook as parent when the panel is made, or at
// once when it exists already; the page is appended to the notebook under
// the tab text, not selected. Pages live as long as the panel.
#include <functional>
#include <string>

class wxWindow;

namespace tesk {

using ControlPanelPageMaker = std::function<wxWindow*(wxWindow* notebook)>;

void AddControlPanelPage(const std::string& tab, ControlPanelPageMaker make);

// Opens the panel as "ShowControlPanel" does (nothing outside developer mode).
void ShowControlPanel();

}  // namespace tesk
