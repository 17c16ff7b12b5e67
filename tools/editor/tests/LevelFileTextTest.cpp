// Giving a level file's top-level keys new values while every other byte of
// its text stays as written.
#include "tools/editor/LevelFileText.h"

#include <gtest/gtest.h>

namespace tesk {
namespace {

constexpr const char* kLevel =
    "// The first level: the long spiral.\n"
    "MapPath \"maps/vale\"\n"
    "TrackFile \"path.trk\"   // the track\n"
    "LevelDisplayName \"Ember Vale\"\n"
    "LevelMusic { \"Music_Vale_1\" \"Music_Vale_2\" }\n"
    "ColorSpawnStreak 0.55\n"
    "/* LevelDisplayName \"in a comment\" */\n"
    "Progression { Level 1 { LevelDisplayName \"inside\" } }\n"
    "\n"
    "#include \"Progression.inc\"\n";

TEST(LevelFileText, OnlyTheGivenTopLevelValuesChange) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> values;
    std::string expected;
  };
  const std::string text = kLevel;
  auto replacedIn = [](std::string out, const std::string& from, const std::string& to) {
    out.replace(out.find(from), from.size(), to);
    return out;
  };
  auto replaced = [&](const std::string& from, const std::string& to) { return replacedIn(text, from, to); };
  const Case cases[] = {
      {"nothing edited", {}, text},
      {"a quoted value", {{"LevelDisplayName", "\"Ember Vale II\""}},
       replaced("LevelDisplayName \"Ember Vale\"", "LevelDisplayName \"Ember Vale II\"")},
      {"a key in another case, before a comment", {{"trackfile", "\"spiral.trk\""}},
       replaced("\"path.trk\"", "\"spiral.trk\"")},
      {"a braced value", {{"LevelMusic", "{ \"Music_Vale_3\" }"}},
       replaced("{ \"Music_Vale_1\" \"Music_Vale_2\" }", "{ \"Music_Vale_3\" }")},
      {"two at once", {{"MapPath", "\"maps/nile\""}, {"LevelDisplayName", "\"Nile\""}},
       replacedIn(replaced("\"maps/vale\"", "\"maps/nile\""), "\"Ember Vale\"", "\"Nile\"")},
      {"a key the file does not hold is added at the end", {{"LevelIcon", "\"icon\""}},
       text + "LevelIcon \"icon\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceTopLevelValues(text, c.values), c.expected) << c.what;
  }
}

TEST(LevelFileText, TextWithoutAFinalLineEndAndOddQuotesIsHandled) {
  EXPECT_EQ(ReplaceTopLevelValues("A 1", {{"B", "2"}}), "A 1\nB 2\n");
  EXPECT_EQ(ReplaceTopLevelValues("A \"x \\\" { y\" B 3", {{"B", "4"}}), "A \"x \\\" { y\" B 4");
  // A key with nothing after it gets nothing in place; the new value is added.
  EXPECT_EQ(ReplaceTopLevelValues("A", {{"A", "5"}}), "A\nA 5\n");
  // A block never closed is one value to its end.
  EXPECT_EQ(ReplaceTopLevelValues("A { B 1", {{"B", "2"}}), "A { B 1\nB 2\n");
}

// The keys a text gives values at its top level and the files it includes
// there, as the level editor looks for a field an included file sets.
TEST(LevelFileText, TheOutlineHoldsTheTopLevelKeysAndIncludes) {
  const std::vector<std::string> keys = {"LevelDisplayName", "TrackFile", "MapPath", "Missing"};
  const TopLevelOutline outline = OutlineTopLevel(
      std::string("\xEF\xBB\xBF#include \"first.inc\"\n") + kLevel +
          "Block { #include \"inside.inc\"\n }\n  #include \"indented.inc\" // why\n"
          "A 1 #include \"midline.inc\"\n/* #include \"commented.inc\" */\n#INCLUDE \"upper.inc\"\n",
      keys);
  EXPECT_EQ(outline.sets, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(outline.includes, (std::vector<std::string>{"first.inc", "Progression.inc", "indented.inc",
                                                        "midline.inc"}));
  // Keys only in comments, quotes or braces are not the text's own.
  EXPECT_EQ(OutlineTopLevel("// TrackFile \"a\"\nX \"TrackFile\" Y { TrackFile \"b\" }", keys).sets,
            (std::vector<bool>{false, false, false, false}));
}

}  // namespace
}  // namespace tesk
