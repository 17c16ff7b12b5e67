// The developer frames and the control panel's engine pages, with the
// toolkit started in this process on an X server of the test's own.
#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/slider.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/console/EngineGameVars.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/fx/sound/SoundSystem2D.h"
#include "engine/platform/time/Clock.h"
#include "engine/platform/time/TimeSystem.h"
#include "engine/platform/video/VideoDevice.h"
#include "engine/platform/window/FixedSizeGameRenderWindow.h"
#include "testing/PrivateDisplay.h"
#include "testing/UserDataFileSystem.h"
#include "tools/wx/PanelConversions.h"
#include "tools/wx/internal/ControlPanelFrame.h"
#include "tools/wx/internal/EnginePages.h"
#include "tools/wx/internal/RenderView.h"
#include "tools/wx/internal/wxTeskFrame.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

using testing::UserDataFileSystem;

// One toolkit for the whole program, on a private X server.
class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_display = std::make_unique<testing::PrivateDisplay>();
    if (!m_display->Use()) return;
    setenv("GDK_BACKEND", "x11", 1);
    m_init = std::make_unique<wxInitializer>();
    s_ready = m_init->IsOk() && wxTheApp && wxTheApp->CallOnInit();
  }
  void TearDown() override {
    if (s_ready && wxTheApp) wxTheApp->OnExit();
    s_ready = false;
    m_init.reset();
    m_display.reset();
  }
  static inline bool s_ready = false;

 private:
  std::unique_ptr<testing::PrivateDisplay> m_display;
  std::unique_ptr<wxInitializer> m_init;
};

[[maybe_unused]] ::testing::Environment* const g_toolkit =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

class DeveloperWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolkitEnvironment::s_ready) GTEST_SKIP() << "no X server for the toolkit";
  }
  void TearDown() override {
    for (wxWindow* w : m_windows) w->Destroy();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }
  template <class T>
  T* Keep(T* window) {
    m_windows.push_back(window);
    return window;
  }
  std::string LayoutBytes(const std::string& name) {
    std::ifstream in(files.Folder() / "wxWidgets" / (name + ".dat"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteLayout(const std::string& name, const std::string& bytes) {
    fs::create_directories(files.Folder() / "wxWidgets");
    std::ofstream(files.Folder() / "wxWidgets" / (name + ".dat"), std::ios::binary) << bytes;
  }

  UserDataFileSystem files;
  std::vector<wxWindow*> m_windows;
};

wxTeskFrame* MakeFrame(const char* name, wxPoint at = wxPoint(40, 50), wxSize size = wxSize(400, 300)) {
  return new wxTeskFrame(nullptr, wxID_ANY, "Test", name, at, size, wxDEFAULT_FRAME_STYLE, true);
}

TEST_F(DeveloperWindows, AFrameIsHiddenUntilItsLayoutIsAppliedThenShownWhereItWasMade) {
  wxTeskFrame* frame = Keep(MakeFrame("Fresh"));
  EXPECT_FALSE(frame->IsShown());
  frame->LoadLayoutFile();  // no file
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetSize(), wxSize(400, 300));
}

TEST_F(DeveloperWindows, TheLayoutIsSavedAndRestoredByWindowName) {
  wxTeskFrame* first = Keep(MakeFrame("Shared"));
  first->LoadLayoutFile();
  first->SetSize(60, 70, 500, 350);
  first->SaveLayoutFile();
  const std::string bytes = LayoutBytes("Shared");
  ASSERT_EQ(bytes.size(), 21u);
  const auto saved = DecodeFrameLayout(bytes);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->width, 500);
  EXPECT_EQ(saved->height, 350);
  EXPECT_FALSE(saved->maximized);

  // A second frame of the same window name reads the same file.
  wxTeskFrame* second = Keep(MakeFrame("Shared", wxPoint(0, 0), wxSize(200, 150)));
  second->LoadLayoutFile();
  EXPECT_EQ(second->GetSize(), wxSize(500, 350));
  EXPECT_TRUE(second->IsShown());
}

TEST_F(DeveloperWindows, AStrangeLayoutFileLeavesTheFrameAsMadeButShowsIt) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string later = EncodeFrameLayout(FrameLayout{10, 10, 640, 480, false});
  later[0] = 2;
  const Case cases[] = {
      {"version 2", later},
      {"cut short", EncodeFrameLayout(FrameLayout{10, 10, 640, 480, false}).substr(0, 17)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    WriteLayout("Strange", c.bytes);
    wxTeskFrame* frame = Keep(MakeFrame("Strange"));
    frame->LoadLayoutFile();
    EXPECT_EQ(frame->GetSize(), wxSize(400, 300)) << c.what;
    EXPECT_TRUE(frame->IsShown()) << c.what;
  }
}

TEST_F(DeveloperWindows, ALayoutFarOffEveryDisplayIsBroughtBack) {
  WriteLayout("Lost", EncodeFrameLayout(FrameLayout{100000, -100000, 50000, 40000, false}));
  wxTeskFrame* frame = Keep(MakeFrame("Lost"));
  frame->LoadLayoutFile();
  const wxSize size = frame->GetSize();
  EXPECT_LE(size.x, 1280);
  EXPECT_LE(size.y, 1024);
  EXPECT_GE(size.x, kFrameLayoutMinSize);
}

TEST_F(DeveloperWindows, ClosingTheControlPanelOnlyAsksForItToBeHidden) {
  int closes = 0;
  boost::signals2::scoped_connection c =
      EventSystem::Get().RegisterHandler("CloseControlPanel", [&](const NamedParams&) { ++closes; });
  auto* panel = Keep(new wxTeskControlPanelFrame("Tesk Control Panel", wxPoint(0, 0), wxDefaultSize));
  panel->LoadLayoutFile();
  EXPECT_EQ(panel->GetName(), "ControlPanel");
  ASSERT_EQ(panel->GetNotebook()->GetPageCount(), 3u);
  EXPECT_EQ(panel->GetNotebook()->GetPageText(0), "Render Options");
  EXPECT_EQ(panel->GetNotebook()->GetPageText(1), "Timings");
  EXPECT_EQ(panel->GetNotebook()->GetPageText(2), "Tools");
  EXPECT_FALSE(panel->Close());  // vetoed
  EXPECT_EQ(closes, 1);
  // Not destroyed, and its layout not written by the close.
  EXPECT_TRUE(LayoutBytes("ControlPanel").empty());
  EXPECT_EQ(panel->GetNotebook()->GetPageCount(), 3u);
}

class RenderOptions : public DeveloperWindows {
 protected:
  void SetUp() override {
    DeveloperWindows::SetUp();
    if (IsSkipped()) return;
    frame = Keep(MakeFrame("Options"));
    page = new wxTeskRenderOptionsPage(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  }
  void MoveSlider(wxSlider* slider, int value) {
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    page->GetEventHandler()->ProcessEvent(event);
  }
  wxTeskFrame* frame = nullptr;
  wxTeskRenderOptionsPage* page = nullptr;
};

TEST_F(RenderOptions, SlidersFireVolumeChangesAndFollowTheSoundSystem) {
  struct Case {
    const char* firedEvent;
    const char* answerEvent;
    wxSlider* (wxTeskRenderOptionsPage::*slider)() const;
  };
  for (const Case& c : {Case{"ChangeMusicVolume", "MusicVolumeChanged", &wxTeskRenderOptionsPage::GetMusicSlider},
                        Case{"ChangeSoundEffectsVolume", "SoundEffectsVolumeChanged",
                             &wxTeskRenderOptionsPage::GetSoundEffectsSlider}}) {
    float fired = -1.0f;
    boost::signals2::scoped_connection conn = EventSystem::Get().RegisterHandler(
        c.firedEvent, [&](const NamedParams& p) { p.Get("Value", &fired); });
    MoveSlider((page->*c.slider)(), 100);
    EXPECT_FLOAT_EQ(fired, 0.5f) << c.firedEvent;

    NamedParams volume;
    volume.Set("Volume", 0.25f);
    EventSystem::Get().FireEvent(c.answerEvent, &volume);
    EXPECT_EQ((page->*c.slider)()->GetValue(), 50) << c.answerEvent;
  }
}

// A panel made while the game plays (or opened again later) shows the
// volumes in force, not zero.
TEST_F(DeveloperWindows, APanelMadeLaterShowsTheVolumesInForce) {
  SoundSystem2D sound;
  sound.Startup();
  sound.SetMusicVolume(0.3f);
  sound.SetSoundEffectsVolume(0.7f);
  wxTeskFrame* frame = Keep(MakeFrame("Later"));
  auto* page = new wxTeskRenderOptionsPage(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  EXPECT_EQ(page->GetMusicSlider()->GetValue(), 60);
  EXPECT_EQ(page->GetSoundEffectsSlider()->GetValue(), 140);
  sound.Shutdown();
}

// A game window whose size the test sets, on a display whose only mode is
// 1600 x 1200: its resolution list is that mode and its own size.
class SizedGameWindow : public FixedSizeGameRenderWindow {
 public:
  SizedGameWindow() : FixedSizeGameRenderWindow(0, 0) {}
  unsigned GetWidth() const override { return static_cast<unsigned>(size.x); }
  unsigned GetHeight() const override { return static_cast<unsigned>(size.y); }
  std::vector<std::string> GetResolutionList() const override {
    return ResolutionTexts({IntVector2(1600, 1200), size});
  }
  static inline IntVector2 size{1561, 1171};
};

// The list offers the display's modes and the window's own size as it is
// now: after the window changed its size (a mode chosen here or in the
// options, Alt+Enter), the size it left is no longer offered.
TEST_F(DeveloperWindows, TheResolutionListFollowsTheGameWindowsSize) {
  SetRenderWindowFactory([] { return new SizedGameWindow; });
  GetGameRenderWindowSubsystem().DoCreate();
  ASSERT_NE(GetRenderWindow(), nullptr);
  auto items = [](wxComboBox* box) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < box->GetCount(); ++i) out.push_back(box->GetString(i).ToStdString());
    return out;
  };
  SizedGameWindow::size = IntVector2(1561, 1171);
  wxTeskFrame* frame = Keep(MakeFrame("Resolutions"));
  auto* page = new wxTeskRenderOptionsPage(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  EXPECT_EQ(items(page->GetResolutionBox()), (std::vector<std::string>{"1561x1171", "1600x1200"}));
  EXPECT_EQ(page->GetResolutionBox()->GetValue(), "1561x1171");

  SizedGameWindow::size = IntVector2(1024, 768);
  wxIdleEvent idle;
  page->GetEventHandler()->ProcessEvent(idle);
  EXPECT_EQ(items(page->GetResolutionBox()), (std::vector<std::string>{"1024x768", "1600x1200"}));
  EXPECT_EQ(page->GetResolutionBox()->GetValue(), "1024x768");

  GetGameRenderWindowSubsystem().DeleteImplementation();
  SetRenderWindowFactory({});
}

// The time-scale slider shows the application's time scale whoever set it
// (the console's "ApplicationTimescale 4", the developer keys), with the
// scale written beside it, and reaches the console's 100x; moved, it sets
// the scale it shows.
TEST_F(RenderOptions, TheTimeScaleSliderFollowsTheClockAndSetsTheScaleItShows) {
  wxSlider* slider = page->GetTimeScaleSlider();
  EXPECT_EQ(slider->GetMax(), 10000);
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_EQ(page->GetTimeScaleText(), "1x");
  GetTimeSubsystem().DoCreate();
  PlatformTimeSystem* time = GetTimeSystem();
  ASSERT_NE(time, nullptr);
  time->Startup();
  Clock* clock = time->GetApplicationClock();
  for (const double set : {4.0, 100.0, 0.02, 0.0}) {
    clock->SetTimescale(set);
    wxIdleEvent idle;
    page->GetEventHandler()->ProcessEvent(idle);
    EXPECT_EQ(slider->GetValue(), static_cast<int>(set * 100 + 0.5)) << set;
    EXPECT_EQ(page->GetTimeScaleText(), wxString::FromUTF8(TimescaleText(set))) << set;
    EXPECT_DOUBLE_EQ(clock->GetTimescale(), set) << "following the clock sets nothing";
  }
  for (const int position : {2550, 10000, 7}) {
    MoveSlider(slider, position);
    EXPECT_DOUBLE_EQ(clock->GetTimescale(), position / 100.0);
    EXPECT_EQ(page->GetTimeScaleText(), wxString::FromUTF8(TimescaleText(position / 100.0)));
  }
  time->Shutdown();
  GetTimeSubsystem().DeleteImplementation();
}

// The scale written beside the slider stays whole inside the panel, the
// slider's own (hundredths) and longer ones set at the console alike.
TEST_F(DeveloperWindows, TheTimeScaleTextStaysWholeInsideThePanel) {
  GetTimeSubsystem().DoCreate();
  PlatformTimeSystem* time = GetTimeSystem();
  ASSERT_NE(time, nullptr);
  time->Startup();
  auto* panel = Keep(new wxTeskControlPanelFrame("Tesk Control Panel", wxPoint(0, 0), wxDefaultSize));
  panel->LoadLayoutFile();
  auto* page = dynamic_cast<wxTeskRenderOptionsPage*>(panel->GetNotebook()->GetPage(0));
  ASSERT_NE(page, nullptr);
  wxStaticText* text = nullptr;
  for (wxWindow* child : page->GetChildren()) {
    auto* label = dynamic_cast<wxStaticText*>(child);
    if (label && label->GetLabel() == page->GetTimeScaleText()) text = label;
  }
  ASSERT_NE(text, nullptr);
  for (const double scale : {23.84, 88.88, 100.0, 0.5, 0.123456}) {
    time->GetApplicationClock()->SetTimescale(scale);
    for (int i = 0; i < 3; ++i) {
      wxIdleEvent idle;
      panel->GetEventHandler()->ProcessEvent(idle);
      page->GetEventHandler()->ProcessEvent(idle);
      wxTheApp->Yield(true);
    }
    ASSERT_EQ(text->GetLabel(), wxString::FromUTF8(TimescaleText(scale)));
    const wxRect inside(panel->GetClientAreaOrigin(), panel->GetClientSize());
    const wxRect shown(panel->ScreenToClient(text->GetScreenPosition()), text->GetBestSize());
    EXPECT_TRUE(inside.Contains(shown)) << scale << ": the text at " << shown.x << ".." << shown.GetRight()
                                        << ", the panel's inside up to " << inside.GetRight();
  }
  time->Shutdown();
  GetTimeSubsystem().DeleteImplementation();
}

// The sliders lie flat, least on the left: Up and Page Up raise them as
// Right does, Down and Page Down lower them, a line or a page at a time.
TEST_F(RenderOptions, TheKeysPointingUpRaiseTheSliders) {
  float music = -1.0f;
  boost::signals2::scoped_connection conn = EventSystem::Get().RegisterHandler(
      "ChangeMusicVolume", [&](const NamedParams& p) { p.Get("Value", &music); });
  const struct {
    int key;
    int expected;
  } steps[] = {{WXK_PAGEUP, 140}, {WXK_UP, 141}, {WXK_NUMPAD_PAGEUP, 181}, {WXK_DOWN, 180},
               {WXK_PAGEDOWN, 140}, {WXK_NUMPAD_DOWN, 139}, {WXK_NUMPAD_PAGEDOWN, 99}};
  wxSlider* slider = page->GetMusicSlider();
  slider->SetLineSize(1);
  slider->SetPageSize(40);
  MoveSlider(slider, 100);
  for (const auto& step : steps) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = step.key;
    key.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(slider->GetValue(), step.expected) << step.key;
    EXPECT_FLOAT_EQ(music, step.expected / 200.0f) << step.key;
  }
  // At the top a page up stops there.
  MoveSlider(slider, 190);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_PAGEUP;
  slider->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(slider->GetValue(), 200);
}

TEST_F(RenderOptions, TheDeveloperBoxFollowsTheVariable) {
  const bool before = Developer.value;
  GameVar::SetChangeCallbackGate([] { return true; });  // as once the start-up scripts have run
  Developer.SetFromString("true");
  EXPECT_TRUE(page->GetDeveloperBox()->GetValue());
  Developer.SetFromString("false");
  EXPECT_FALSE(page->GetDeveloperBox()->GetValue());
  GameVar::SetChangeCallbackGate({});
  Developer.value = before;
}

TEST_F(DeveloperWindows, ATimerReportingTwiceKeepsOneRowWithTheNewerTime) {
  wxTeskFrame* frame = Keep(MakeFrame("Timings"));
  auto* page = new wxTeskTimingsPage(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto report = [](const std::string& name, double seconds) {
    NamedParams p;
    p.Set("ActionName", name);
    p.Set("ExecutionTime", seconds);
    EventSystem::Get().FireEvent("SetDebugTiming", &p);
  };
  report("Frame", 0.0123456);
  report("Draw", 0.001);
  report("Frame", 0.5);
  EXPECT_EQ(page->GetRowCount(), 2u);
  ASSERT_NE(page->GetValueLabel("Frame"), nullptr);
  EXPECT_EQ(page->GetValueLabel("Frame")->GetLabel(), "500 ms");
  EXPECT_EQ(page->GetValueLabel("Draw")->GetLabel(), "1 ms");
}

// Pages added to the panel after it was made (the game's own page) and
// rows that grow a page (a long timing name) widen the panel: no button is
// cut, no name runs into its value.
TEST_F(DeveloperWindows, ThePanelGrowsToEveryPageAndTimingNamesKeepClearOfTheirValues) {
  auto* panel = Keep(new wxTeskControlPanelFrame("Tesk Control Panel", wxPoint(0, 0), wxDefaultSize));
  panel->LoadLayoutFile();
  auto* wide = new wxPanel(panel->GetNotebook(), wxID_ANY);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(new wxButton(wide, wxID_ANY, "Play", wxDefaultPosition, wxSize(900, 40)), 0, wxALL, 5);
  wide->SetSizer(sizer);
  panel->AddPageWindow(wide, "Wide");
  EXPECT_GE(panel->GetClientSize().x, 910);
  EXPECT_GE(panel->GetMinClientSize().x, 910);

  auto* timings = dynamic_cast<wxTeskTimingsPage*>(panel->GetNotebook()->GetPage(1));
  ASSERT_NE(timings, nullptr);
  const std::string name(120, 'W');
  NamedParams p;
  p.Set("ActionName", name);
  p.Set("ExecutionTime", 0.0052385);
  EventSystem::Get().FireEvent("SetDebugTiming", &p);
  wxStaticText* value = timings->GetValueLabel(name);
  ASSERT_NE(value, nullptr);
  wxStaticText* nameLabel = nullptr;
  for (wxWindow* child : timings->GetChildren()) {
    auto* text = dynamic_cast<wxStaticText*>(child);
    if (text && text->GetLabel() == wxString(name)) nameLabel = text;
  }
  ASSERT_NE(nameLabel, nullptr);
  timings->Layout();
  EXPECT_GE(value->GetPosition().x, nameLabel->GetPosition().x + nameLabel->GetBestSize().x + 8)
      << "the value starts inside its name";
  EXPECT_GE(panel->GetMinClientSize().x, nameLabel->GetBestSize().x + value->GetBestSize().x);
}

TEST_F(DeveloperWindows, AScrollingRenderViewMovesItsViewWithItsScrollBars) {
  wxTeskFrame* frame = Keep(MakeFrame("View"));
  auto* view = new wxTeskRenderWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 100), wxVSCROLL | wxHSCROLL);
  frame->LoadLayoutFile();
  auto scroll = [&](wxEventType type, int orientation, int position = 0) {
    wxScrollWinEvent event(type, position, orientation);
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
  };
  EXPECT_EQ(view->GetScrollPos(wxVERTICAL), wxTeskRenderWindow::kScrollCentre);
  // The thumb at its centre shows the area from (0, 0) to the client size.
  scroll(wxEVT_SCROLLWIN_THUMBTRACK, wxHORIZONTAL, wxTeskRenderWindow::kScrollCentre);
  const wxSize client = view->GetClientSize();
  EXPECT_FLOAT_EQ(view->GetViewMin().x, 0.0f);
  EXPECT_FLOAT_EQ(view->GetViewMin().y, 0.0f);
  EXPECT_FLOAT_EQ(view->GetViewMax().x, static_cast<float>(client.x));
  EXPECT_FLOAT_EQ(view->GetViewMax().y, static_cast<float>(client.y));
  // A line down moves the view by 50 units; a page right by 500.
  scroll(wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL);
  EXPECT_FLOAT_EQ(view->GetViewMin().y, 50.0f);
  EXPECT_FLOAT_EQ(view->GetViewMax().y, client.y + 50.0f);
  scroll(wxEVT_SCROLLWIN_PAGEDOWN, wxHORIZONTAL);
  EXPECT_FLOAT_EQ(view->GetViewMin().x, 500.0f);
  // The top puts the view 2500 units above the centre.
  scroll(wxEVT_SCROLLWIN_TOP, wxVERTICAL);
  EXPECT_FLOAT_EQ(view->GetViewMin().y, -2500.0f);
  // Without a renderer there is nothing to draw with, and nothing breaks.
  EXPECT_FALSE(view->HasRenderContext());
}

TEST_F(DeveloperWindows, TheRenderViewsScrollStopsAtItsEndsAndTheViewFollowsWhereItStopped) {
  wxTeskFrame* frame = Keep(MakeFrame("Ends"));
  auto* view = new wxTeskRenderWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 100), wxVSCROLL | wxHSCROLL);
  frame->LoadLayoutFile();
  auto scroll = [&](wxEventType type, int position = 0) {
    wxScrollWinEvent event(type, position, wxVERTICAL);
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
  };
  // The toolkit keeps the thumb inside the bar: the last position is the
  // range less the thumb, the first 0, whatever was asked.
  constexpr int kLast = wxTeskRenderWindow::kScrollRange - wxTeskRenderWindow::kScrollThumb;
  struct Case {
    const char* what;
    wxEventType first, then;
    int position, expected;
  };
  const Case cases[] = {
      {"bottom", wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_BOTTOM, 0, kLast},
      {"a line past the bottom", wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEDOWN, 0, kLast},
      {"a page past the bottom", wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_PAGEDOWN, 0, kLast},
      {"a line above the top", wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_LINEUP, 0, 0},
      {"a page above the top", wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_PAGEUP, 0, 0},
      {"the thumb dragged past the end", wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_THUMBTRACK, 99999, kLast},
  };
  for (const Case& c : cases) {
    scroll(c.first);
    scroll(c.then, c.position);
    EXPECT_EQ(view->GetScrollPos(wxVERTICAL), c.expected) << c.what;
    // The view shows where the bar stands, not where the step would have gone.
    EXPECT_FLOAT_EQ(view->GetViewMin().y, static_cast<float>(c.expected - wxTeskRenderWindow::kScrollCentre))
        << c.what;
  }
}

}  // namespace
}  // namespace tesk
