// The artifact catalogue: "Artifacts.txt" read into artifacts and fragments
// with their picture names, lookups ignoring case, a block of a known name
// replacing the earlier one, the data errors, and the map's selection events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/MessageBox.h"
#include "engine/core/NamedParams.h"
#include "engine/core/TeskException.h"
#include "engine/files/MemoryFileTree.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/texture/TextureManager.h"
#include "game/campaigndata/AdventureProgressLink.h"
#include "game/campaigndata/Artifact.h"
#include "game/campaigndata/ArtifactsManager.h"
#include "testing/LogCapture.h"

namespace tesk {
namespace {

// One Artifact block; the textures are named after the prefix.
std::string Block(const std::string& name, int fragments, const std::string& prefix = "scarab",
                  const std::string& path = "gfx/artifacts/") {
  return "Artifact " + name + "\n{\n  DisplayName \"The " + name + "\"\n  NumberOfFragments " +
         std::to_string(fragments) + "\n  TexturePath \"" + path + "\"\n  TextureFragmentPrefix \"" + prefix +
         "\"\n  TextureNormal \"" + prefix + "\"\n  TextureHighlight \"" + prefix +
         "_highlight\"\n  TextureGlow \"" + prefix + "_glow\"\n}\n";
}

// The names in the order GetFragments returns them.
std::vector<std::string> FragmentNames(const Artifact* artifact) {
  std::vector<std::string> names;
  for (const ArtifactFragment* fragment : artifact->GetFragments()) names.push_back(fragment->GetName());
  return names;
}

// Message boxes are answered No so that data errors do not wait on a dialog. The destructor
// removes the installed progress answers and restores the previous handler, so no test leaks into
// the next.
class ArtifactsManagerTest : public ::testing::Test {
 protected:
  ArtifactsManagerTest() : previousBoxes(SetMessageBoxHandler([](const MessageBoxRequest&) {
                             return MessageBoxResult::No;
                           })) {}
  ~ArtifactsManagerTest() override {
    AdventureProgressLink::Remove();
    catalogue.Clear();
    textures.Shutdown();
    SetMessageBoxHandler(previousBoxes);
  }

  // The catalogue read from a file of that text under "GameDataPath".
  void LoadFile(const std::string& text) {
    // The text is written as a file in the memory tree, so Load goes through the real file read.
    data.SetFile("Artifacts.txt", text);
    catalogue.Load("Artifacts.txt");
  }
  // Answers of the statistics: the artifacts begun and those wholly held.
  void Progress(std::vector<std::string> begun, std::vector<std::string> held) {
    // Both answers compare names ignoring case, through Contains.
    AdventureProgressLink::Install(
        {.areAllFragmentsHeld = [held](const std::string& a) { return Contains(held, a); },
         .hasAnyFragment = [begun](const std::string& a) { return Contains(begun, a); }});
  }
  static bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names) {
      if (CompareNoCase(n, name) == 0) return true;
    }
    return false;
  }
  // "(none)" stands for a null texture, so a missing texture fails the comparison readably.
  std::string TextureName(Texture* texture) {
    return texture ? textures.GetTextureName(texture).ToString() : std::string("(none)");
  }
  void Fire(const std::string& event, NamedParams params = {}) { EventSystem::Get().FireEvent(event, &params); }

  // Members initialize in declaration order: fs precedes data, which is a tree made from it, and
  // renderer precedes textures, which takes its address.
  MessageBoxHandler previousBoxes;
  MemoryFileSystem fs;
  MemoryFileTree& data = fs.AddMemoryTree("GameDataPath");
  RecordingRenderer renderer;
  TextureManager textures{&renderer};
  ArtifactsManager catalogue;
  testing::LogCapture log;
};

// A count of zero or below yields no fragments, and the index is written with at least two digits.
TEST_F(ArtifactsManagerTest, FragmentsAreNamedAfterTheArtifactWithAtLeastTwoDigits) {
  const struct {
    int count;
    std::vector<std::string> names;
  } cases[] = {
      {3, {"Scarab_fragment_01", "Scarab_fragment_02", "Scarab_fragment_03"}},
      {0, {}},
      {-2, {}},
      {1, {"Scarab_fragment_01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    catalogue.Clear();
    catalogue.LoadText(Block("Scarab", c.count), "Artifacts.txt");
    const Artifact* scarab = catalogue.GetArtifact("Scarab");
    ASSERT_NE(scarab, nullptr);
    EXPECT_EQ(FragmentNames(scarab), c.names);
  }
  // Indices 7, 10 and 99 are written 07, 10 and 99.
  catalogue.LoadText(Block("Sphinx", 99, "sphinx"), "Artifacts.txt");
  const std::vector<ArtifactFragment*> pieces = catalogue.GetArtifact("Sphinx")->GetFragments();
  ASSERT_EQ(pieces.size(), 99u);
  EXPECT_EQ(pieces[6]->GetName(), "Sphinx_fragment_07");
  EXPECT_EQ(pieces[9]->GetName(), "Sphinx_fragment_10");
  EXPECT_EQ(pieces[98]->GetName(), "Sphinx_fragment_99");
  // Locked names add "_layer_", the two-digit index and "_locked" to the path and prefix.
  EXPECT_EQ(pieces[98]->GetLockedTextureName(), "gfx/artifacts/sphinx_layer_99_locked");
}

TEST_F(ArtifactsManagerTest, PicturesJoinThePathAndPrefixAsWrittenAndAreRegistered) {
  LoadFile(Block("Scarab", 2, "ScarabPiece", "/gfx/artifacts/"));
  const Artifact* scarab = catalogue.GetArtifact("Scarab");
  ASSERT_NE(scarab, nullptr);
  EXPECT_EQ(scarab->GetDisplayName(), "The Scarab");
  EXPECT_EQ(scarab->GetFragmentPrefix(), "ScarabPiece");
  EXPECT_EQ(scarab->GetTextureNormalName(), "/gfx/artifacts/ScarabPiece");
  EXPECT_EQ(scarab->GetTextureHighlightName(), "/gfx/artifacts/ScarabPiece_highlight");
  EXPECT_EQ(scarab->GetTextureGlowName(), "/gfx/artifacts/ScarabPiece_glow");
  // Registered under "GameDataPath" without the leading slash.
  EXPECT_EQ(TextureName(scarab->GetTextureNormal()), "GameDataPath:/gfx/artifacts/ScarabPiece");
  EXPECT_EQ(TextureName(scarab->GetTextureHighlight()), "GameDataPath:/gfx/artifacts/ScarabPiece_highlight");
  EXPECT_EQ(TextureName(scarab->GetTextureGlow()), "GameDataPath:/gfx/artifacts/ScarabPiece_glow");
  // No highlight until the artifact is selected on the map.
  EXPECT_FALSE(scarab->UsesHighlightTexture());

  const ArtifactFragment* second = catalogue.GetFragment("Scarab_fragment_02");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetArtifact(), scarab);
  EXPECT_EQ(second->GetTextureName(), "/gfx/artifacts/ScarabPiece_02");
  EXPECT_EQ(second->GetLayerTextureName(), "/gfx/artifacts/ScarabPiece_layer_02");
  EXPECT_EQ(second->GetLockedTextureName(), "/gfx/artifacts/ScarabPiece_layer_02_locked");
  EXPECT_EQ(TextureName(second->GetTexture()), "GameDataPath:/gfx/artifacts/ScarabPiece_02");
  EXPECT_EQ(TextureName(second->GetLayerTexture()), "GameDataPath:/gfx/artifacts/ScarabPiece_layer_02");
  EXPECT_EQ(TextureName(second->GetLockedTexture()), "GameDataPath:/gfx/artifacts/ScarabPiece_layer_02_locked");
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// Leading or trailing blanks, and an index without its leading zero ("_1"), find nothing.
TEST_F(ArtifactsManagerTest, LookupsIgnoreCaseButNotBlanks) {
  catalogue.LoadText(Block("Scarab", 2) + Block("Chariot", 2, "chariot"), "Artifacts.txt");
  const Artifact* scarab = catalogue.GetArtifact("Scarab");
  ASSERT_NE(scarab, nullptr);
  const struct {
    std::string artifact;
    std::string fragment;
    bool found;
  } cases[] = {
      {"Scarab", "Scarab_fragment_01", true},
      {"SCARAB", "SCARAB_FRAGMENT_01", true},
      {"scarab", "scarab_Fragment_01", true},
      {"Scarab ", "Scarab_fragment_01 ", false},
      {" Scarab", "Scarab_fragment_1", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.artifact + "'");
    EXPECT_EQ(catalogue.GetArtifact(c.artifact), c.found ? scarab : nullptr);
    EXPECT_EQ(catalogue.GetFragment(c.fragment), c.found ? scarab->GetFragments()[0] : nullptr);
  }
}

TEST_F(ArtifactsManagerTest, AFragmentBelongsOnlyToItsOwnKnownArtifact) {
  catalogue.LoadText(Block("Scarab", 2) + Block("Chariot", 2, "chariot"), "Artifacts.txt");
  const struct {
    const char* fragment;
    const char* artifact;
    bool belongs;
  } cases[] = {
      {"Scarab_fragment_02", "Scarab", true},
      {"scarab_FRAGMENT_02", "SCARAB", true},
      {"Chariot_fragment_01", "Scarab", false},   // another artifact's
      {"Scarab_fragment_03", "Scarab", false},    // no such fragment
      {"Scarab_fragment_01", "Sphinx", false},    // no such artifact
  };
  for (const auto& c : cases) {
    EXPECT_EQ(catalogue.IsFragmentOfArtifact(c.fragment, c.artifact), c.belongs) << c.fragment << " " << c.artifact;
  }
}

// The third block, "SCARAB", replaces "Scarab" and keeps its own spelling. "Scarab_fragment_01"
// then finds the new first fragment by case-insensitive lookup, while the old third fragment is
// gone.
TEST_F(ArtifactsManagerTest, ALaterBlockOfTheSameNameReplacesTheFirstInEveryLookup) {
  LoadFile(Block("Scarab", 3) + Block("Chariot", 2, "chariot") + Block("SCARAB", 2, "scarab2"));
  const Artifact* scarab = catalogue.GetArtifact("scarab");
  ASSERT_NE(scarab, nullptr);
  EXPECT_EQ(scarab->GetName(), "SCARAB");
  EXPECT_EQ(scarab->GetTextureNormalName(), "gfx/artifacts/scarab2");
  EXPECT_EQ(FragmentNames(scarab), (std::vector<std::string>{"SCARAB_fragment_01", "SCARAB_fragment_02"}));
  // The first block's fragments are gone, the third one included.
  EXPECT_EQ(catalogue.GetFragment("Scarab_fragment_01"), scarab->GetFragments()[0]);
  EXPECT_EQ(catalogue.GetFragment("Scarab_fragment_03"), nullptr);
  EXPECT_FALSE(catalogue.IsFragmentOfArtifact("Scarab_fragment_03", "Scarab"));
  // One entry each, in the order of the names upper-cased.
  std::vector<std::string> names;
  for (const Artifact* artifact : catalogue.GetArtifacts()) names.push_back(artifact->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Chariot", "SCARAB"}));
  EXPECT_EQ(catalogue.GetArtifact("Chariot")->GetFragments().size(), 2u);

  bool warned = false;
  for (const testing::LoggedLine& line : log.Lines()) {
    warned |= line.color == Rgba::kYellow && line.text.find("SCARAB") != std::string::npos &&
              line.text.find("line number 21") != std::string::npos &&
              line.text.find("Artifacts.txt") != std::string::npos;
  }
  EXPECT_TRUE(warned) << "no warning names the replacing block";
}

// A count of 99 was read in the first test; 100 and the largest int are refused.
TEST_F(ArtifactsManagerTest, TooManyFragmentsSkipTheBlockWithItsFileAndLine) {
  const struct {
    int count;
  } cases[] = {{100}, {2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    catalogue.Clear();
    log.Mark();
    LoadFile(Block("Scarab", 2) + Block("Sphinx", c.count, "sphinx") + Block("Chariot", 2, "chariot"));
    EXPECT_EQ(catalogue.GetArtifact("Sphinx"), nullptr);
    EXPECT_EQ(catalogue.GetFragment("Sphinx_fragment_01"), nullptr);
    // The blocks around it are read.
    EXPECT_NE(catalogue.GetArtifact("Scarab"), nullptr);
    EXPECT_NE(catalogue.GetArtifact("Chariot"), nullptr);
    std::string errors;
    for (const std::string& line : log.Errors()) errors += line + "\n";
    EXPECT_NE(errors.find("line number 14 in file 'Artifacts.txt' on key 'NumberOfFragments'"), std::string::npos)
        << errors;
    // Equal first and last positions mean the phrase appears at most once.
    EXPECT_EQ(errors.find("Validation error"), errors.rfind("Validation error")) << "reported once: " << errors;
  }
  // A replacing block that is skipped leaves the first one as it was.
  catalogue.Clear();
  // 500 fragments are refused, so the earlier Scarab and its fragments stay.
  LoadFile(Block("Scarab", 2) + Block("SCARAB", 500));
  ASSERT_NE(catalogue.GetArtifact("Scarab"), nullptr);
  EXPECT_EQ(catalogue.GetArtifact("Scarab")->GetName(), "Scarab");
  EXPECT_NE(catalogue.GetFragment("Scarab_fragment_02"), nullptr);
}

// The catalogue holds at most 1000 artifacts and 4096 fragments in all
// (each fragment registers three pictures): the artifact that passes a
// limit is refused with its file and line, once, and the rest of the file
// with it; a block that replaces a known artifact counts only its change.
TEST_F(ArtifactsManagerTest, TheCatalogueHoldsALimitedNumberOfArtifactsAndFragmentsInAll) {
  // Builds `artifacts` blocks named prefix plus index, all with the texture prefix "p".
  const auto many = [](int artifacts, int fragments, const std::string& prefix) {
    std::string text;
    for (int i = 0; i < artifacts; ++i) text += Block(prefix + std::to_string(i), fragments, "p");
    return text;
  };
  // Case numbers: 41×99 = 4059 plus 37 gives exactly 4096 fragments, and 41+1+958 = 1000
  // artifacts. "Over" at 4059+99 = 4158 is refused along with "Small". Replacing A0's 99 fragments
  // by 2 leaves 3962, and Next brings it to 4061 in 42 artifacts.
  const struct {
    const char* what;
    std::string text;
    std::size_t artifacts;
    std::size_t fragments;
    const char* refusedLine;  // "" when nothing is refused
  } cases[] = {
      {"at both limits", many(41, 99, "B") + Block("Last", 37, "p") + many(958, 0, "A"), 1000, 4096, ""},
      {"one artifact too many", many(1000, 1, "A") + Block("Over", 1) + Block("After", 1), 1000, 1000,
       "line number 10001 in file 'Artifacts.txt'"},
      {"fragments past the limit", many(41, 99, "A") + Block("Over", 99) + Block("Small", 1), 41, 4059,
       "line number 411 in file 'Artifacts.txt'"},
      {"a replacing block counts its change", many(41, 99, "A") + Block("A0", 2) + Block("Next", 99), 42, 4061, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    catalogue.Clear();
    log.Mark();
    LoadFile(c.text);
    EXPECT_EQ(catalogue.GetArtifacts().size(), c.artifacts);
    EXPECT_EQ(catalogue.GetFragmentNames().size(), c.fragments);
    std::string errors;
    for (const std::string& line : log.Errors()) errors += line + "\n";
    // An empty refusedLine means the load must log no error at all.
    if (!*c.refusedLine) {
      EXPECT_EQ(errors, "");
      continue;
    }
    EXPECT_NE(errors.find(c.refusedLine), std::string::npos) << errors;
    EXPECT_NE(errors.find("Artifact 'Over'"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Validation error"), errors.rfind("Validation error")) << "reported once: " << errors;
  }
}

TEST_F(ArtifactsManagerTest, DataErrorsNameTheFileAndLine) {
  const std::string good = Block("Scarab", 2);
  std::string missing = Block("Chariot", 2, "chariot");
  // Removes the TextureGlow line, from its indent up to the closing brace.
  missing.erase(missing.find("  TextureGlow"), missing.find("}") - missing.find("  TextureGlow"));
  std::string unknown = Block("Chariot", 2, "chariot");
  unknown.insert(unknown.find("}"), "  Colour red\n");
  std::string notANumber = Block("Chariot", 2, "chariot");
  // 19 is the length of "NumberOfFragments 2".
  notANumber.replace(notANumber.find("NumberOfFragments 2"), 19, "NumberOfFragments two");
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"a required key missing", good + missing, "Required key 'textureglow' has not been set"},
      {"an unknown key", good + unknown, "in file 'Artifacts.txt' on key 'Colour'"},
      {"a count that is no number", good + notANumber, "line number 14 in file 'Artifacts.txt'"},
      {"a texture name with its extension", good + Block("Chariot", 0, "chariot.png"),
       "line number 11 in file 'Artifacts.txt'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    catalogue.Clear();
    log.Mark();
    LoadFile(c.text);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_FALSE(errors.empty());
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
    // What was read before the error is kept.
    EXPECT_NE(catalogue.GetArtifact("Scarab"), nullptr);
  }
}

// No file is set in the memory tree, so the read fails.
TEST_F(ArtifactsManagerTest, AFileThatCannotBeReadLeavesTheCatalogueEmpty) {
  catalogue.Load("Artifacts.txt");
  EXPECT_TRUE(catalogue.GetArtifacts().empty());
  std::string errors;
  for (const std::string& line : log.Errors()) errors += line + "\n";
  EXPECT_NE(errors.find("Artifacts.txt: the artifacts could not be read"), std::string::npos) << errors;
}

// Incomplete means an artifact of the catalogue is begun but not wholly held. Sphinx has no
// fragments and is listed as held; a begun name outside the catalogue does not count.
TEST_F(ArtifactsManagerTest, AnIncompleteArtifactIsOneBegunButNotWhollyHeld) {
  catalogue.LoadText(Block("Scarab", 3) + Block("Chariot", 2, "chariot") + Block("Sphinx", 0, "sphinx"),
                     "Artifacts.txt");
  const struct {
    std::vector<std::string> begun;
    std::vector<std::string> held;
    bool incomplete;
  } cases[] = {
      {{}, {"Sphinx"}, false},                            // a fresh player
      {{"Scarab"}, {"Sphinx"}, true},                     // one piece of the scarab
      {{"Scarab"}, {"Scarab", "Sphinx"}, false},          // the scarab whole
      {{"Scarab", "Chariot"}, {"Scarab", "Sphinx"}, true},
      {{"SunDiscOfAten"}, {}, false},                     // no artifact of the catalogue
  };
  for (const auto& c : cases) {
    Progress(c.begun, c.held);
    EXPECT_EQ(catalogue.HasIncompleteArtifact(), c.incomplete) << ::testing::PrintToString(c.begun);
  }
}

// Without installed answers, a fragmentless artifact counts as wholly held and an unknown one does
// not; Remove returns to those answers.
TEST_F(ArtifactsManagerTest, TheLinkAnswersForAFreshPlayerUntilTheStatisticsInstallTheirs) {
  catalogue.LoadText(Block("Scarab", 3) + Block("Sphinx", 0, "sphinx"), "Artifacts.txt");
  EXPECT_FALSE(AdventureProgressLink::HasAnyFragment("Scarab"));
  EXPECT_FALSE(AdventureProgressLink::AreAllFragmentsHeld("Scarab"));
  EXPECT_TRUE(AdventureProgressLink::AreAllFragmentsHeld("sphinx"));  // nothing to hold
  EXPECT_FALSE(AdventureProgressLink::AreAllFragmentsHeld("Unknown"));
  Progress({"Scarab"}, {"Scarab"});
  EXPECT_TRUE(AdventureProgressLink::HasAnyFragment("Scarab"));
  EXPECT_TRUE(AdventureProgressLink::AreAllFragmentsHeld("Scarab"));
  AdventureProgressLink::Remove();
  EXPECT_FALSE(AdventureProgressLink::HasAnyFragment("Scarab"));
}

// Startup comes before the events are fired, and the selection is checked through
// UsesHighlightTexture.
TEST_F(ArtifactsManagerTest, SelectingABegunArtifactHighlightsItAndAResetClearsEveryHighlight) {
  catalogue.Startup();
  catalogue.LoadText(Block("Scarab", 3) + Block("Chariot", 2, "chariot") + Block("Sphinx", 2, "sphinx"),
                     "Artifacts.txt");
  Progress({"Scarab", "Chariot"}, {});
  auto highlighted = [&] {
    std::vector<std::string> names;
    for (const Artifact* artifact : catalogue.GetArtifacts()) {
      if (artifact->UsesHighlightTexture()) names.push_back(artifact->GetName());
    }
    return names;
  };
  auto bag = [](std::vector<std::pair<const char*, std::string>> values) {
    NamedParams params;
    for (const auto& [key, value] : values) params.Set(key, value);
    return params;
  };
  const struct {
    const char* what;
    NamedParams params;
    std::vector<std::string> highlighted;
  } cases[] = {
      {"by its name", bag({{"ArtifactName", "scarab"}}), {"Scarab"}},
      {"Params before ArtifactName", bag({{"Params", "Chariot"}, {"ArtifactName", "Scarab"}}), {"Chariot"}},
      {"not begun", bag({{"ArtifactName", "Sphinx"}}), {}},
      {"unknown", bag({{"Params", "Necklace"}}), {}},
      {"no name", bag({{"Name", "Scarab"}}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Resetting first keeps one case's highlight from carrying into the next.
    Fire("CampaignMapResetArtifactSelection");
    Fire("CampaignMapArtifactSelected", c.params);
    EXPECT_EQ(highlighted(), c.highlighted);
  }
  // Selections add up until a reset; the names come back in GetArtifacts order, so Chariot comes
  // before Scarab.
  Fire("CampaignMapArtifactSelected", bag({{"Params", "Scarab"}}));
  Fire("CampaignMapArtifactSelected", bag({{"Params", "Chariot"}}));
  EXPECT_EQ(highlighted(), (std::vector<std::string>{"Chariot", "Scarab"}));
  Fire("CampaignMapResetArtifactSelection");
  EXPECT_TRUE(highlighted().empty());
}

// A catalogue made beside the fixture's and ended after it: the fixture's
// answers again, and once none is left, none answers (not a freed one).
TEST(ArtifactsManagerLifeTest, CataloguesEndedOldestFirstLeaveNoneRunning) {
  // GetArtifactsManager answers with the catalogue constructed last; ending the older one leaves
  // it in place, and ending the last leaves nullptr.
  auto first = std::make_unique<ArtifactsManager>();
  auto second = std::make_unique<ArtifactsManager>();
  EXPECT_EQ(GetArtifactsManager(), second.get());
  first.reset();
  EXPECT_EQ(GetArtifactsManager(), second.get());
  second.reset();
  EXPECT_EQ(GetArtifactsManager(), nullptr);
}

TEST_F(ArtifactsManagerTest, TheEventsEndWithTheCatalogue) {
  Progress({"Scarab"}, {});
  {
    // Made and started in its own scope, so it ends before the events below are fired.
    ArtifactsManager other;
    other.Startup();
    other.LoadText(Block("Scarab", 2), "Artifacts.txt");
    EXPECT_EQ(GetArtifactsManager(), &other);
  }
  // After the inner catalogue ends, the fixture's is returned again; the events fired next must
  // reach nothing freed, so the test passes by running through without touching it.
  EXPECT_EQ(GetArtifactsManager(), &catalogue);
  // Nothing reaches the freed catalogue.
  NamedParams params;
  params.Set("Params", std::string("Scarab"));
  EventSystem::Get().FireEvent("CampaignMapArtifactSelected", &params);
  EventSystem::Get().FireEvent("CampaignMapResetArtifactSelection");
}

}  // namespace
}  // namespace tesk
