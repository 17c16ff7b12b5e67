#include "app/tests/AdventureSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "app/tests/ScreenAimer.h"
#include "testing/ArtifactAssembly.h"

namespace tesk::testing {

namespace fs = std::filesystem;
using Stack = std::vector<std::string>;

const std::vector<std::string> kAdventureMap = {"CampaignMap", "CampaignMapHud"};
const std::vector<std::string> kAdventureCityPanel = {"CampaignMap", "CampaignMapHud", "CampaignMapCity"};

std::vector<std::string> DataFileWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  const auto end = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      end();
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      end();
      const std::size_t close = text.find("*/", i + 2);
      i = close == std::string::npos ? text.size() : close + 1;
    } else if (c == '"') {
      end();
      const std::size_t close = text.find('"', i + 1);
      words.push_back(text.substr(i + 1, (close == std::string::npos ? text.size() : close) - i - 1));
      i = close == std::string::npos ? text.size() : close;
    } else if (c == '{' || c == '}') {
      end();
      words.push_back(std::string(1, c));
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      end();
    } else {
      word += c;
    }
  }
  end();
  return words;
}

namespace {

bool SameWord(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct ScreenWidget {
  std::string name;
  bool button = false;
  CanvasBox box;
};

struct ScreenWidgets {
  bool found = false;
  std::string defaultWidget;
  std::vector<ScreenWidget> widgets;  // in the file's order
};

ScreenWidgets ReadScreenWidgets(const fs::path& dataFolder, const std::string& screen) {
  std::vector<fs::path> files = {dataFolder / "UIScreenLayout.txt"};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dataFolder / "UIScreens", error)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  std::sort(files.begin() + 1, files.end());
  ScreenWidgets result;
  for (const fs::path& file : files) {
    if (!fs::exists(file)) continue;
    const std::vector<std::string> w = DataFileWords(ReadWholeFile(file));
    for (std::size_t i = 0; i + 2 < w.size(); ++i) {
      if (!SameWord(w[i], "screen") || !SameWord(w[i + 1], screen) || w[i + 2] != "{") continue;
      result.found = true;
      int depth = 1;
      for (std::size_t j = i + 3; j < w.size() && depth > 0; ++j) {
        if (w[j] == "{") {
          ++depth;
        } else if (w[j] == "}") {
          --depth;
        } else if (depth == 1 && SameWord(w[j], "defaultWidget") && j + 1 < w.size()) {
          result.defaultWidget = w[++j];
        } else if (depth == 1 && SameWord(w[j], "widget") && j + 3 < w.size() && w[j + 3] == "{") {
          ScreenWidget widget;
          widget.button = SameWord(w[j + 1], "Button");
          widget.name = w[j + 2];
          float mins[2] = {0, 0}, size[2] = {0, 0};
          int inner = 1;
          std::size_t k = j + 4;
          for (; k < w.size() && inner > 0; ++k) {
            if (w[k] == "{") ++inner;
            if (w[k] == "}") --inner;
            if (inner == 1 && k + 2 < w.size() && (SameWord(w[k], "mins") || SameWord(w[k], "size"))) {
              float* into = SameWord(w[k], "mins") ? mins : size;
              into[0] = std::strtof(w[k + 1].c_str(), nullptr);
              into[1] = std::strtof(w[k + 2].c_str(), nullptr);
            }
            if (inner == 1 && k + 1 < w.size() && SameWord(w[k], "style")) widget.box.style = w[k + 1];
          }
          widget.box.x = mins[0];
          widget.box.y = mins[1];
          widget.box.width = size[0];
          widget.box.height = size[1];
          result.widgets.push_back(widget);
          j = k - 1;
        }
      }
      return result;
    }
  }
  return result;
}

}  // namespace

std::optional<CanvasBox> WidgetBoxOf(const fs::path& dataFolder, const std::string& screen, const std::string& widget) {
  for (const ScreenWidget& found : ReadScreenWidgets(dataFolder, screen).widgets) {
    if (SameWord(found.name, widget)) return found.box;
  }
  return std::nullopt;
}

std::optional<CanvasPoint> ButtonOf(const fs::path& dataFolder, const std::string& screen, const std::string& widget) {
  const ScreenWidgets widgets = ReadScreenWidgets(dataFolder, screen);
  const std::string wanted = widget.empty() ? widgets.defaultWidget : widget;
  std::optional<CanvasPoint> first;
  for (const ScreenWidget& found : widgets.widgets) {
    if (!found.button) continue;
    const CanvasPoint centre{found.box.x + found.box.width / 2, found.box.y + found.box.height / 2};
    if (SameWord(found.name, wanted)) return centre;
    if (!first) first = centre;
  }
  if (widget.empty()) return first;
  return std::nullopt;
}

std::optional<CanvasPoint> LoneButtonOfMessageBox(const fs::path& dataFolder) {
  const std::optional<CanvasBox> ok = WidgetBoxOf(dataFolder, "MessageBox", "Ok");
  const std::optional<CanvasBox> cancel = WidgetBoxOf(dataFolder, "MessageBox", "Cancel");
  if (!ok || !cancel) return std::nullopt;
  const float left = std::min(ok->x, cancel->x);
  const float right = std::max(ok->x + ok->width, cancel->x + cancel->width);
  return CanvasPoint{(left + right) / 2, ok->y + ok->height / 2};
}

void ClickButtonOf(DrivenGame& game, const fs::path& dataFolder, const std::string& screen, const std::string& widget) {
  const std::optional<CanvasPoint> at = ButtonOf(dataFolder, screen, widget);
  ASSERT_TRUE(at) << "no button " << widget << " on the screen " << screen;
  ClickOn(game, screen, *at);
}

void ClickOn(DrivenGame& game, const std::string& screen, CanvasPoint at) {
  const std::string where = std::to_string(at.x) + ", " + std::to_string(at.y);
  // A screen takes clicks once it has come in.
  const std::optional<Stack> now = game.Stack();
  ASSERT_TRUE(now && !now->empty() && now->back() == screen) << game.LastStack();
  ASSERT_TRUE(game.WaitForStack(*now)) << game.LastStack();
  game.Click(PixelX(at.x), PixelY(at.y));
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);;) {
    const std::optional<Stack> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    if (stack->empty() || stack->back() != screen) return;
    if (std::chrono::steady_clock::now() < end) continue;
    if (const char* keep = std::getenv("ZEMTI_KEEP_SCREENSHOTS")) {
      game.Screenshot(fs::path(keep) / ("click-not-taken-" + screen + ".png"));
    }
    // The log's last lines, without the stack key's answers.
    std::string log;
    {
      const std::string all = game.Log();
      std::size_t lineStart = 0;
      while (lineStart < all.size()) {
        std::size_t lineEnd = all.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = all.size();
        const std::string line = all.substr(lineStart, lineEnd - lineStart);
        if (line.find("ScreenStack") == std::string::npos && line.find("AtRest") == std::string::npos &&
            line.find("Presented") == std::string::npos && line.rfind(">>>", 0) != 0) {
          log += line + "\n";
        }
        lineStart = lineEnd + 1;
      }
    }
    FAIL() << "a click on " << screen << " at canvas " << where << " was not taken: " << game.LastStack()
           << "\nthe log's end:\n"
           << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
  }
}

void NewPlayerOnEasyByMouse(DrivenGame& game, const fs::path& dataFolder, const std::string& name) {
  ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, dataFolder, "IntroCinematic"));
  ASSERT_TRUE(game.WaitForStack({"MainMenu", "NewPlayer"})) << game.LastStack() << "\n" << game.Output();
  game.Type(name);
  const std::optional<CanvasPoint> easy = ButtonOf(dataFolder, "NewPlayer", "Easy");
  ASSERT_TRUE(easy);
  game.Click(PixelX(easy->x), PixelY(easy->y));
}

bool IsParchment(const Rgb& p) { return p.r > 200 && p.g > 190 && p.b > 140; }

void MoveMouseInSteps(DrivenGame& game, int dx, int dy) {
  const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 60);
  int doneX = 0, doneY = 0;
  for (int i = 1; i <= steps; ++i) {
    const int x = dx * i / steps, y = dy * i / steps;
    game.MoveMouseBy(x - doneX, y - doneY);
    doneX = x;
    doneY = y;
    game.Stack();
  }
}

bool ParchmentAt(DrivenGame& game, const fs::path& png, int x, int y) {
  return game.ScreenshotsUntil(png, DrivenGame::kPatience, [&](const fs::path& shot) {
    const std::optional<Rgb> p = game.PixelOf(shot, x, y);
    return p && IsParchment(*p);
  });
}

MapPoint CityPoint(const fs::path& dataFolder, const std::string& city) {
  // The generated track names a point "City_<Name>" per city: x, then y up.
  const std::string text = ReadWholeFile(dataFolder / "maps/CampaignMaps/Main/Main/path.trk");
  const std::string key = "\"City_" + city + "\"";
  const std::size_t at = text.find(key);
  MapPoint point;
  if (at == std::string::npos) {
    ADD_FAILURE() << "no point of " << city << " in the campaign map's track";
    return point;
  }
  std::istringstream numbers(text.substr(at + key.size(), 64));
  numbers >> point.x >> point.y;
  point.y = -point.y;
  return point;
}

namespace {
// The 1024 x 768 window shows the canvas from x 113.75, 682.5 units wide, at
// 1.5 pixels a unit; the map is 2048 units wide. The pointer moves on the
// screen as the mouse does, and once it rests the view has glided to where
// the map point under it lies this far across the map as the pointer across
// the screen.
constexpr float kVisibleLeft = 113.75f, kVisibleWidth = 682.5f, kMapWidth = 2048.0f, kPixelsPerUnit = 1.5f;
float RestingScreenX(float mapX) { return kVisibleLeft + mapX * kVisibleWidth / kMapWidth; }
}  // namespace

WindowPoint CityInWindow(MapPoint city) {
  return {static_cast<int>((RestingScreenX(city.x) - kVisibleLeft) * kPixelsPerUnit),
          static_cast<int>(city.y * kPixelsPerUnit)};
}

bool MoveOnMapInSteps(DrivenGame& game, int dx, int dy) {
  const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 60);
  int doneX = 0, doneY = 0;
  for (int i = 1; i <= steps; ++i) {
    const std::optional<Stack> stack = game.Stack();
    if (!stack || *stack != kAdventureMap) return false;
    const int x = dx * i / steps, y = dy * i / steps;
    game.MoveMouseBy(x - doneX, y - doneY);
    doneX = x;
    doneY = y;
  }
  const std::optional<Stack> stack = game.Stack();
  return stack && *stack == kAdventureMap;
}

bool PointerToTopLeft(DrivenGame& game) { return MoveOnMapInSteps(game, -4200, -4200); }

namespace {
// From the pointer stopped at the screen's left edge (the view glides to
// the map's left end), its centre at map height `fromY`: the pointer goes to
// where, with the view at rest, 60 units left of the city lie under its hot
// spot (5 units above the pointer), then walks right, clicking, until the
// city (within 32 units of the hot spot) opens its panel. The view follows
// the pointer while it walks: every step of 4 units on the screen comes to
// 12 on the map. False when no panel opened or a screen came over the map.
// The panel a click opens may come a frame after the report that followed
// the click (a busy machine): the report of the next step's move shows it,
// and the walk takes it.
bool WalkOntoCity(DrivenGame& game, float fromY, MapPoint city) {
  const float startX = RestingScreenX(city.x - 60.0f);
  if (!MoveOnMapInSteps(game, static_cast<int>((startX - kVisibleLeft) * kPixelsPerUnit),
                        static_cast<int>((city.y + 5.0f - fromY) * kPixelsPerUnit)))
    return false;
  for (int step = 0; step < 30; ++step) {
    game.ClickButton(1);
    if (!game.Stack()) return false;
    if (game.LastStackNames() != kAdventureCityPanel && MoveOnMapInSteps(game, static_cast<int>(4 * kPixelsPerUnit), 0))
      continue;
    return game.LastStackNames() == kAdventureCityPanel && game.WaitForStack(kAdventureCityPanel);
  }
  return false;
}
}  // namespace

void OpenCityPanel(DrivenGame& game, MapPoint pointer, MapPoint city) {
  ASSERT_TRUE(MoveOnMapInSteps(game, -4200, 0) && WalkOntoCity(game, pointer.y, city))
      << "the city at " << city.x << ", " << city.y << " was not found: " << game.LastStack();
}

bool TryOpenCityPanel(DrivenGame& game, MapPoint city) {
  // At the top the pointer's centre lies on the map's top row (map y 0).
  return PointerToTopLeft(game) && WalkOntoCity(game, 0.0f, city);
}

bool ClickMapDisplayButton(DrivenGame& game, const fs::path& dataFolder, const std::string& widget) {
  const std::optional<CanvasPoint> at = ButtonOf(dataFolder, "CampaignMapHud", widget);
  if (!at) return false;
  // Along the top of the map, then straight down onto the button (its hot
  // spot 5 units above the pointer's centre): on the way only the button
  // itself is hovered.
  if (!PointerToTopLeft(game) ||
      !MoveOnMapInSteps(game, static_cast<int>((at->x - kVisibleLeft) * kPixelsPerUnit), 0) ||
      !MoveOnMapInSteps(game, 0, static_cast<int>((at->y + 5.0f) * kPixelsPerUnit)))
    return false;
  // A help the hovering asks for fades the display in again, and a display
  // that is coming in takes no click: the click waits until the screens are
  // at rest, a frame after the pointer came.
  game.Stack();
  if (!game.WaitForStack(kAdventureMap, std::chrono::seconds(60))) return false;
  game.ClickButton(1);
  return game.Stack().has_value();
}

void AssembleArtifact(DrivenGame& game, const fs::path& dataFolder, const std::string& prefix, int fragments,
                      const fs::path& scratch, const fs::path& heldPicture) {
  std::string why;
  const std::vector<PieceDrag> drags =
      PlanArtifactAssembly(ArtifactLayerPictures(dataFolder, prefix, fragments), &why);
  ASSERT_EQ(drags.size(), static_cast<std::size_t>(fragments)) << why;
  for (std::size_t i = 0; i < drags.size(); ++i) {
    const WindowPoint from = CanvasToWindow(drags[i].press, 1024, 768);
    const WindowPoint to = CanvasToWindow(drags[i].drop, 1024, 768);
    const WindowPoint check = CanvasToWindow(drags[i].check, 1024, 768);
    const WindowPoint check2 = CanvasToWindow(drags[i].check2, 1024, 768);
    const auto near = [](const std::optional<Rgb>& p, int r, int g, int b) {
      return p && std::abs(p->r - r) < 40 && std::abs(p->g - g) < 40 && std::abs(p->b - b) < 40;
    };
    // Both far parts of the piece on their own places: the piece is whole
    // under the pointer over its place.
    const auto over = [&](const fs::path& shot) {
      const PieceDrag& d = drags[i];
      return near(game.PixelOf(shot, check.x, check.y), d.checkR, d.checkG, d.checkB) &&
             near(game.PixelOf(shot, check2.x, check2.y), d.check2R, d.check2G, d.check2B);
    };
    const fs::path before = scratch / "minigame-before.png";
    ASSERT_TRUE(game.Screenshot(before));
    ASSERT_FALSE(over(before)) << "the outline shows the piece's colours there";
    game.MoveMouse(from.x, from.y);
    game.PressButton(1);
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step) {
      game.MoveMouseHeld(from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps);
    }
    // The piece grows under the pointer to its full size: then a far part
    // of it lies on its own place in the outline.
    const fs::path held = scratch / "minigame-mid-drag.png";
    int seen = 0;  // pictures in a row showing it
    for (auto end = std::chrono::steady_clock::now() + DrivenGame::kPatience;
         seen < 2 && std::chrono::steady_clock::now() < end;) {
      ASSERT_TRUE(game.ScreenshotNow(held));
      seen = over(held) ? seen + 1 : 0;
    }
    ASSERT_GE(seen, 2) << "piece " << i << " did not grow over its place";
    if (i == 0 && !heldPicture.empty()) {
      std::error_code ignored;
      fs::copy_file(held, heldPicture, fs::copy_options::overwrite_existing, ignored);
    }
    game.ReleaseButton(1);
    ASSERT_TRUE(game.Stack()) << game.Output();
  }
}

void PlayJourney(DrivenGame& game, const Journey& journey, JourneyReport* report) {
  const auto picture = [&](const std::string& name) {
    if (journey.picture) journey.picture(name);
  };
  const auto met = [&](const std::string& top) {
    if (std::find(report->screens.begin(), report->screens.end(), top) == report->screens.end())
      report->screens.push_back(top);
  };
  // Reads a page on: Return, or a click on its button.
  const auto readOn = [&](const std::string& screen) {
    if (journey.byMouse) {
      ClickButtonOf(game, journey.dataFolder, screen);
    } else {
      game.Keys("Return");
    }
  };
  const auto isPlaying = [](const Stack& stack) {
    return stack.size() == 2 && stack[0] == "Playing" && stack[1].size() > 4 &&
           stack[1].compare(stack[1].size() - 4, 4, "_Hud") == 0;
  };
  std::mt19937 random(journey.seed);
  std::uniform_int_distribution<int> aim(-200, 200);
  const JarSight jars(journey.dataFolder);
  ASSERT_EQ(jars.Problem(), "");
  bool levelShown = false;
  bool wasPlaying = false;
  bool afterTally = false;  // no box over the display since a tally
  int triesNow = 0;  // lost tries of the level being played
  std::string lastJar;  // the stack of the award last counted
  Stack last;  // the stack the journey has been on since `end` was set
  for (auto end = std::chrono::steady_clock::now() + journey.limit;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the journey went on no further: " << game.LastStack();
    const std::optional<Stack> stack = game.Stack();
    ASSERT_TRUE(stack) << game.Output();
    ASSERT_FALSE(stack->empty()) << game.Output();
    // A busy machine slows every step down: the limit is for a stack the
    // journey does not get past, not for the whole journey.
    if (*stack != last) {
      last = *stack;
      end = std::chrono::steady_clock::now() + journey.limit;
    }
    if (*stack == kAdventureMap && report->tallies > 0) break;
    const std::string& top = stack->back();
    // A level's play begins: which jars its display shows, once the boxes
    // before it have gone (a box that comes up at once is left to the
    // loop). The display under a tally is the level just played, with the
    // held jars' award about to come over it: not read until a box has come.
    if (top == "EndOfLevelAdventureClassic") {
      afterTally = true;
    } else if (stack->size() > 2) {
      afterTally = false;
    }
    if (isPlaying(*stack) && !wasPlaying && !afterTally && game.StaysAtRestAs(*stack, std::chrono::seconds(10))) {
      ImageData frame;
      ASSERT_TRUE(game.Picture(&frame)) << game.Output();
      if (game.LastStackNames() == *stack)
        report->levelStarts.push_back({(*stack)[1], jars.CountShownJars(frame, (*stack)[1])});
    }
    wasPlaying = isPlaying(*stack);
    met(top);
    if (top == journey.stopAt) return;
    if (top != "CanopicJarAward") lastJar.clear();
    const bool tutorial = top.size() > 8 && top.compare(top.size() - 8, 8, "Tutorial") == 0;
    const bool story = top.size() >= 11 && top.compare(top.size() - 11, 11, "StoryScreen") == 0;
    if (story || tutorial || top == "CanopicJars" || top.rfind("Introduce", 0) == 0 ||
        top.rfind("FinalCinematic", 0) == 0) {
      // The story of a completed artifact (which moves on by itself when
      // left alone, so it is never at rest) and its tutorial, a thief's
      // story, the held jars with a new one, a new kind of ball, the
      // finale's pictures: Return reads on.
      ASSERT_NO_FATAL_FAILURE(readOn(top));
    } else if (top == "CanopicJarAward") {
      // The held jars fly into the display after the tally, then the next
      // level comes by itself.
      if (lastJar.empty()) {
        ++report->jarAwards;
        picture("jar-award");
        lastJar = top;
      }
    } else if (*stack == Stack{"ArtifactMinigame"}) {
      // The table, once the assembly's tutorial (pushed a frame after the
      // table comes up) has been read. Once assembled, the table stays up
      // alone a moment after its results are left, until the story comes.
      const std::optional<Stack> again = game.Stack();
      ASSERT_TRUE(again) << game.Output();
      if (*again != *stack || report->assembled > 0) continue;
      ASSERT_FALSE(journey.artifactPrefix.empty()) << "an assembly table nobody expected";
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      ASSERT_NO_FATAL_FAILURE(AssembleArtifact(game, journey.dataFolder, journey.artifactPrefix,
                                               journey.artifactFragments, journey.scratch,
                                               journey.scratch / "minigame-held.png"));
      picture("minigame-held");
      ++report->assembled;
      ASSERT_TRUE(game.WaitForStack({"ArtifactMinigame", "ArtifactMinigameResults"}))
          << "the assembled artifact shows no results: " << game.LastStack() << "\n" << game.Output();
      picture("minigame-completed");
      // "Continue": the story of the whole artifact.
      ASSERT_NO_FATAL_FAILURE(readOn("ArtifactMinigameResults"));
    } else if (top.rfind("HowToPlay", 0) == 0 || top == "NewRank" || top == "ArtifactFragmentReceived" ||
               top == "FirstFragmentReceived" || top == "SunDiscFound" || top == "CliffhangerTransition") {
      // Pages before the tally: a found fragment, sun disc or captured
      // thief, the first fragment's explanation, a new rank.
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      if (top == "ArtifactFragmentReceived") {
        ++report->fragmentPages;
        picture("fragment-page");
      }
      ASSERT_NO_FATAL_FAILURE(readOn(top));
    } else if (isPlaying(*stack)) {
      if (!levelShown) {
        picture("first-level");
        levelShown = true;
      }
      if (journey.byMouse && !journey.levelsByKey) {
        // Aimed and fired by what the player sees, until the level ends.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
        ASSERT_TRUE(PlayLevelByMouse(game, *stack, std::max(left, std::chrono::seconds(1)), &report->play,
                                     journey.keepLooks.empty()
                                         ? fs::path()
                                         : journey.keepLooks / ("level-" + std::to_string(report->tries.size() + 1) +
                                                                "-try-" + std::to_string(triesNow + 1))))
            << game.Output();
        continue;
      }
      game.MoveMouseBy(aim(random), 0);
      game.ClickButton(1);
      game.Keys("F3");
    } else if (top == "GameOver") {
      // A lost level: "Play again", clicked, a few times.
      ASSERT_TRUE(journey.byMouse) << "a level was lost";
      ++triesNow;
      ASSERT_LT(triesNow, journey.tries) << "a level was lost " << triesNow << " times";
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      picture("game-over");
      ASSERT_NO_FATAL_FAILURE(ClickButtonOf(game, journey.dataFolder, "GameOver", "Again"));
    } else if (top == "EndOfLevelAdventureFinal") {
      // The adventure's last results: "Next" goes on to the finale.
      ++report->finalResults;
      ++report->tallies;
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      picture("final-results");
      ASSERT_NO_FATAL_FAILURE(readOn(top));
    } else if (top == "EndOfLevelAdventureClassic") {
      report->tries.push_back(triesNow + 1);
      triesNow = 0;
      ++report->tallies;
      ASSERT_TRUE(game.WaitForStack(*stack)) << game.LastStack();
      // The tally's rows come in as it shows: its jar row is read once it
      // stands there (or, never seen, as unread).
      TallyJars read;
      for (auto give = std::chrono::steady_clock::now() + DrivenGame::kPatience;
           read.count < 0 && !read.allFour && std::chrono::steady_clock::now() < give;) {
        ImageData frame;
        ASSERT_TRUE(game.Picture(&frame)) << game.Output();
        read = jars.ReadTally(frame);
      }
      report->talliesRead.push_back({stack->size() > 2 ? (*stack)[1] : std::string(), read});
      picture("tally");
      if (journey.onTally) {
        journey.onTally(report->tallies);
        if (::testing::Test::HasFatalFailure()) return;
      } else {
        ASSERT_NO_FATAL_FAILURE(readOn(top));  // "Next level"
      }
      // The tally leaves before the next look.
      for (auto leave = std::chrono::steady_clock::now() + DrivenGame::kPatience;;) {
        ASSERT_LT(std::chrono::steady_clock::now(), leave) << game.LastStack();
        const std::optional<Stack> now = game.Stack();
        ASSERT_TRUE(now);
        if (now->empty() || now->back() != "EndOfLevelAdventureClassic") break;
      }
    }
  }
}

}  // namespace tesk::testing
