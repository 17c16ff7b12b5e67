// The sample adventure's map helps as the player sees them: every MapHelp of
// "levels/adventure.campaign", in every language of the data, measured with
// the fonts the build renders, fits the window the map gives it and ends
// in no "..." of its prompt; the window covers no city's name wherever the
// view stands; and a city under the scryer names itself in the window.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/ParseBuffer.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/render/font/Font.h"
#include "engine/render/font/tests/FontTestSupport.h"
#include "engine/ui/UIWidget.h"
#include "engine/ui/WidgetStyle.h"
#include "game/campaignmap/tests/CampaignMapTestSupport.h"
#include "game/campaignmap/tests/TestScreenStack.h"

namespace tesk::maptests {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The block that starts with `head` ("widget Label MapHelp"), to its
// matching closing brace.
std::string Block(const std::string& text, const std::string& head) {
  const std::size_t start = text.find(head);
  if (start == std::string::npos) return std::string();
  int depth = 0;
  for (std::size_t i = text.find('{', start); i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return text.substr(start, i + 1 - start);
  }
  return std::string();
}

std::string Narrow(const UnicodeString& text) { return UnicodeToUtf8(text); }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One help window as the map put it up.
struct HelpWindow {
  std::string id;  // the help asked for
  UnicodeString text;
  Vector2 mins, size;
};

class SampleMapHelpTest : public MapWorld {
 protected:
  void SetUp() override {
    const char* source = std::getenv("ZEMTI_SOURCE_DIR");
    const char* binary = std::getenv("ZEMTI_BINARY_DIR");
    if (!source || !binary) GTEST_SKIP() << "ZEMTI_SOURCE_DIR or ZEMTI_BINARY_DIR is not set";
    sourceData = fs::path(source) / "data";
    builtData = fs::path(binary) / "bin/data";
    if (!fs::exists(builtData / "locale/fonts") || !fs::exists(builtData / kTrack)) {
      GTEST_SKIP() << "the sample data is not built";
    }
    for (const auto& entry : fs::directory_iterator(builtData / "locale/fonts")) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".png") {
        pages.emplace(std::piecewise_construct, std::forward_as_tuple("locale/fonts/" + entry.path().stem().string()),
                      std::forward_as_tuple(512, 512));
      } else {
        files.Add("locale/fonts/" + name, ReadWhole(entry.path()));
      }
    }
    SetFontPageLoader([this](const TeskPath& page) -> Texture* {
      auto it = pages.find(page.GetRelativePath());
      return it == pages.end() ? nullptr : &it->second;
    });
    fonts = std::make_unique<fonttest::RunningFontSystem>();

    // The help window of the map's display, with its style, as the data
    // has them.
    ParseBuffer styles(Block(ReadWhole(sourceData / "UIStyles.txt"), "WidgetStyle HelpFrame"), "UIStyles.txt");
    styles.StripComments();
    ParseWidgetStyles(styles);
    const std::string helpWidget = Block(ReadWhole(sourceData / "UIScreens/CampaignMap.txt"), "widget Label MapHelp");
    ASSERT_FALSE(helpWidget.empty());
    screens = std::make_unique<TestScreenStack>("screen CampaignMapHud {\n" + helpWidget + "\n}\n");
    UIWidget* widget = screens->ui->FindScreen("CampaignMapHud")->FindWidget("MapHelp");
    ASSERT_TRUE(widget);
    helpFont = GetFontSystem()->GetFont(FontKey(NoCaseString(widget->GetFont())));
    helpLine = widget->GetFontHeight();

    files.Add("levels/adventure.campaign", ReadWhole(sourceData / "levels/adventure.campaign"));
    data.ParseAdventureCampaign(TeskPath("GameDataPath", "levels/adventure.campaign"));
    for (const auto& entry : fs::directory_iterator(sourceData / "locale/strings")) {
      if (entry.path().extension() == ".txt") languages.push_back(entry.path());
    }
    ASSERT_FALSE(languages.empty());
    ASSERT_GT(data.GetMapHelp().size(), 20u);
  }
  void TearDown() override {
    map.reset();
    screens.reset();
    fonts.reset();
    SetFontPageLoader({});
    ClearWidgetStyles();
    DeleteLocalizedStringTable();
  }

  // The language's strings in place of the last.
  void UseLanguage(const fs::path& strings) {
    files.Add("locale/strings/English.txt", ReadWhole(strings));
    DeleteLocalizedStringTable();
    ASSERT_TRUE(LoadLocalizedStringFiles(GetLanguageName(), "GameDataPath")) << strings;
    ASSERT_NE(Narrow(ExpandLocalizedText("#TryIt")), "#TryIt");
  }

  // Every window a help puts up, from its ask on a fresh map until the map
  // has shown all it leads to (a lasting help's later look among them).
  std::vector<HelpWindow> WindowsOf(const std::string& id) {
    LoadedMap("Tyre");
    std::vector<HelpWindow> windows;
    boost::signals2::scoped_connection listen =
        EventSystem::Get().RegisterHandler("UIMapHelpSize", [&](const NamedParams& params) {
          HelpWindow window;
          window.id = id;
          params.Get("Text", &window.text);
          params.Get("Mins", &window.mins);
          params.Get("Size", &window.size);
          windows.push_back(window);
        });
    FireText("DisplayMapHelp", "MapHelpId", id);
    for (int frame = 0; frame < 40; ++frame) {
      map->Update(0.5f);
      map->UpdateSequence();
      map->Draw();
    }
    return windows;
  }

  // Every help of the data, in every language.
  std::vector<HelpWindow> AllWindows() {
    std::vector<HelpWindow> all;
    for (const fs::path& language : languages) {
      UseLanguage(language);
      if (HasFatalFailure()) return all;
      for (const auto& [id, help] : data.GetMapHelp()) {
        const std::vector<HelpWindow> windows = WindowsOf(id.str());
        all.insert(all.end(), windows.begin(), windows.end());
      }
    }
    return all;
  }

  static constexpr const char* kTrack = "maps/CampaignMaps/Main/Main/path.trk";
  fs::path sourceData, builtData;
  std::map<std::string, fonttest::FakePage> pages;
  std::unique_ptr<fonttest::RunningFontSystem> fonts;
  std::unique_ptr<TestScreenStack> screens;
  std::vector<fs::path> languages;
  Font* helpFont = nullptr;
  float helpLine = 0.0f;
};

TEST_F(SampleMapHelpTest, EveryHelpFitsItsWindowAndEndsInNoDotsOfItsPrompt) {
  const std::vector<HelpWindow> windows = AllWindows();
  ASSERT_GT(windows.size(), 40u);
  std::set<std::string> shown;
  for (const HelpWindow& window : windows) {
    SCOPED_TRACE(window.id + ": " + Narrow(window.text));
    shown.insert(window.id);
    // The window's lines, wrapped as the display wraps them, fill it and no
    // more: none is lost above or below.
    const float needed = helpFont->GetWrappedTextHeight(window.text, window.size.x, helpLine);
    EXPECT_LE(needed, window.size.y + 0.01f);
    EXPECT_GE(window.size.y, needed - 0.01f);
    EXPECT_GE(window.mins.y, 0.0f);
    // The prompt adds no dots: a help ends in "..." only where its own
    // text does.
    const std::string text = Narrow(window.text);
    const auto help = data.GetMapHelp().find(NoCaseString(window.id));
    const std::string own = help == data.GetMapHelp().end() ? "" : Narrow(ExpandLocalizedText(help->second.Text));
    if (EndsWith(text, "...")) EXPECT_TRUE(EndsWith(own, "...")) << own;
  }
  // The lasting helps with a duration come up again asking to try.
  EXPECT_TRUE(shown.count("CityNavigationHelp3"));
  const bool forkTries = std::any_of(windows.begin(), windows.end(), [](const HelpWindow& w) {
    return w.id == "CityNavigationHelp3" && EndsWith(Narrow(w.text), "Try it now!");
  });
  EXPECT_TRUE(forkTries);
}

TEST_F(SampleMapHelpTest, TheHelpWindowCoversNoCityNameWhereverTheViewStands) {
  float tallest = 0.0f;
  for (const HelpWindow& window : AllWindows()) tallest = std::max(tallest, window.size.y);
  ASSERT_GT(tallest, 0.0f);
  Font* nameFont = GetFontSystem()->GetCurrentFont();
  ASSERT_TRUE(nameFont);
  // The cities' points in the generated map (x, then y up).
  std::istringstream track(ReadWhole(builtData / kTrack));
  std::map<std::string, Vector2> points;
  for (std::string word; track >> word;) {
    if (word.rfind("\"City_", 0) != 0) continue;
    Vector2 p;
    track >> p.x >> p.y;
    points[word.substr(6, word.size() - 7)] = Vector2(p.x, -p.y);
  }
  ASSERT_EQ(points.size(), 18u);
  const float mapWidth = 2048.0f;
  // The canvas as a wide window shows it and as a 4:3 one does.
  for (const AABB2d visible : {AABB2d(0, 0, 910, 512), AABB2d(113.75f, 0, 796.25f, 512)}) {
    // The tallest window with its frame, 4 units wide outside it.
    const AABB2d box(visible.maxs.x - 409.0f, visible.maxs.y - 79.0f - tallest, visible.maxs.x - 1.0f,
                     visible.maxs.y - 71.0f);
    const float travel = mapWidth - visible.GetSize().x;
    for (const auto& [city, point] : points) {
      SCOPED_TRACE(city);
      // As the map draws it: 15 high, from 10 right of and 15 above the
      // point, with its shadow one further.
      const float width = nameFont->GetTextSize(Utf8ToUnicode(city), 15.0f).x;
      for (float scroll = 0.0f; scroll <= travel; scroll += 2.0f) {
        const float x = point.x + visible.mins.x - scroll + 10.0f;
        const AABB2d name(x, point.y - 15.0f, x + width + 1.0f, point.y + 1.0f);
        const bool overlaps = name.mins.x < box.maxs.x && box.mins.x < name.maxs.x && name.mins.y < box.maxs.y &&
                              box.mins.y < name.maxs.y;
        ASSERT_FALSE(overlaps) << "the help window (top " << box.mins.y << ") covers the name at view " << scroll;
      }
    }
  }
}

// The fork's lasting help, once spoken, gives way to the city under the
// scryer, whose own help names it.
TEST_F(SampleMapHelpTest, ACityUnderTheScryerNamesItselfInTheHelpWindow) {
  UseLanguage(languages.front());
  for (const char* city : {"Zemti", "Memphis", "Tyre", "Ugarit", "Nineveh", "Babylon", "Rey", "Persepolis", "Teyma",
                           "Zafar", "Gerrah", "Muscat", "Merv", "Samarkand", "Bactra", "Kashgar", "Barbaricon",
                           "Hotan"}) {
    const auto help = data.GetMapHelp().find(NoCaseString(city));
    ASSERT_NE(help, data.GetMapHelp().end()) << city;
    EXPECT_EQ(help->second.Type, MAP_HELP_MOUSE_OVER) << city;
    EXPECT_TRUE(help->second.SoundName.empty()) << city;
    EXPECT_NE(Narrow(ExpandLocalizedText(help->second.Text)).find(city), std::string::npos) << city;
  }
  // On the fixture's map (whose cities bear the sample's names): in Tyre,
  // with Memphis visited, after the fork's help has come up.
  peer.visitedCities().push_back("Memphis");
  LoadedMap("Tyre");
  std::vector<std::string> texts;
  boost::signals2::scoped_connection listen = EventSystem::Get().RegisterHandler(
      "UIMapHelpText", [&](const NamedParams& params) {
        UnicodeString text;
        params.Get("Text", &text);
        texts.push_back(Narrow(text));
      });
  Fire("CampaignMapReady");
  const auto frame = [&] {
    map->Update(0.1f);
    map->UpdateSequence();
    map->Draw();
  };
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("Tyre"), std::string::npos) << texts.back();  // the fork
  map->GetScryer()->PlaceAt(Vector2(300, 200) - map->GetScryer()->GetHotspotOffset());  // on Memphis
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_NE(texts.back().find("Memphis"), std::string::npos) << texts.back();
}

}  // namespace
}  // namespace tesk::maptests
