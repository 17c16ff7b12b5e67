// The player list and "Profiles.dat".
#include <unistd.h>

#include <cstring>

#include "engine/core/SafeWrite.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileNames.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"
#include "testing/FullDisk.h"

namespace tesk::profiletest {
namespace {

TEST(ProfileNames, NamesAreCleanedAndCheckedTheSameEverywhere) {
  struct Case {
    const char* text;
    const char* cleaned;  // null: refused
  };
  const std::vector<Case> cases = {
      {"Kim", "Kim"},
      {"  Ann   Lee  ", "Ann Lee"},
      {"Ann\t\tLee", "Ann Lee"},
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},  // UTF-8 letters are fine
      {"", nullptr},
      {"   ", nullptr},
      {"a/b", nullptr},
      {"a\\b", nullptr},
      {"..", nullptr},
      {"x..y", nullptr},
      {"bell\x07", nullptr},
      {"del\x7F", nullptr},
      {"line\rfeed", nullptr},
      {"NOPROFILESELECTED", nullptr},
      {"noProfileSelected", nullptr},
      {"0123456789012345678901234567890123456789012345678901234567890123", 
       "0123456789012345678901234567890123456789012345678901234567890123"},
      {"01234567890123456789012345678901234567890123456789012345678901234", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string name, why;
    const bool ok = CleanProfileName(c.text, &name, &why);
    EXPECT_EQ(ok, c.cleaned != nullptr) << why;
    if (ok && c.cleaned) {
      EXPECT_EQ(name, c.cleaned);
      EXPECT_EQ(MakeProfileFileName(name), name + ".prf");
    }
  }
  EXPECT_EQ(MakeProfileFileName(" Kim"), "");  // only cleaned names make files
}

// Records what the list asks of the profile system, with the selection at
// the time of asking.
struct RecordingHost : ProfileListHost {
  bool SaveCurrentProfile() override {
    calls.push_back("save " + list->GetSelectedProfileName());
    return true;
  }
  bool LoadCurrentProfile() override {
    calls.push_back("load " + list->GetSelectedProfileName());
    return loadSucceeds;
  }
  bool ApplyDefaultsToAllAndSave() override {
    calls.push_back("defaults " + list->GetSelectedProfileName());
    return createSucceeds;
  }
  ProfileList* list = nullptr;
  bool loadSucceeds = true;
  bool createSucceeds = true;
  std::vector<std::string> calls;
};

class ProfileListFile : public ProfileFixture {
 protected:
  ProfileList& Open(const std::string& listText) {
    WriteFileBytes(File("Profiles.dat"), listText);
    return Reopen();
  }
  ProfileList& Reopen() {
    list = std::make_unique<ProfileList>(TeskPath("ProfileDataPath", ""), folder, &host);
    host.list = list.get();
    return *list;
  }
  std::string ListFile() const { return ReadFileBytes(File("Profiles.dat")); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& n : list->GetNames()) names.push_back(n.str());
    return names;
  }

  RecordingHost host;
  std::unique_ptr<ProfileList> list;
};

TEST_F(ProfileListFile, ReadingCleansNamesAndDropsRepeatsAndBadLines) {
  LogCapture log;
  Open("  kim  \r\nKim\nAnn  Lee\nKIM\n\n../etc\nann lee\nNOPROFILESELECTED\nBo\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kim", "Ann Lee", "Bo"}));
  EXPECT_EQ(list->GetSelectedProfileName(), "Kim");  // the list's spelling
  EXPECT_TRUE(log.Contains("ProfileDataPath:/Profiles.dat line 6: player name skipped"))
      << log.All();
  EXPECT_TRUE(log.Contains("ProfileDataPath:/Profiles.dat line 8")) << log.All();
}

// A list near the size limit (about 200,000 short names, each again in
// another case further on): every name once, in the order first read, the
// later spellings dropped, and the selection spelled as listed.
TEST_F(ProfileListFile, ALongListKeepsEachNameOnceInItsFirstSpelling) {
  const int count = 100000;
  std::string text = "P99999\n";
  for (int i = 0; i < count; ++i) text += "P" + std::to_string(i) + "\n";
  for (int i = 0; i < count; i += 7) text += "p" + std::to_string(i) + "\n";
  text += "Last\n";
  ASSERT_LT(text.size(), 1u << 20);
  Open(text);
  const std::vector<NoCaseString>& names = list->GetNames();
  ASSERT_EQ(names.size(), static_cast<std::size_t>(count) + 1);
  EXPECT_EQ(names.front().str(), "P0");
  EXPECT_EQ(names[54321].str(), "P54321");
  EXPECT_EQ(names.back().str(), "Last");
  EXPECT_EQ(list->GetSelectedProfileName(), "P99999");
  EXPECT_TRUE(list->Contains("p70"));
  EXPECT_FALSE(list->Contains("P100000"));
}

TEST_F(ProfileListFile, NoSelectionIsWrittenAndReadBackAsNone) {
  struct Case {
    const char* file;
    const char* selected;
  };
  for (const Case& c : std::vector<Case>{{"NOPROFILESELECTED\nKim\n", ""},
                                         {"noprofileselected\nKim\n", ""},
                                         {"", ""},
                                         {"a/b\nKim\n", ""},
                                         {"Kim\nKim\n", "Kim"}}) {
    SCOPED_TRACE(c.file);
    Open(c.file);
    EXPECT_EQ(list->GetSelectedProfileName(), c.selected);
  }
  // A missing file is an empty list.
  std::filesystem::remove(File("Profiles.dat"));
  Reopen();
  EXPECT_TRUE(list->GetNames().empty());
  EXPECT_EQ(list->GetSelectedProfileName(), "");
}

TEST_F(ProfileListFile, NamesDifferingInCaseAreOnePlayer) {
  Open("Kim\nKim\nLee\n");
  EXPECT_FALSE(list->CreateProfile("LEE"));
  EXPECT_FALSE(list->AddProfile("lee"));
  EXPECT_TRUE(list->SelectProfile("lEE"));
  EXPECT_EQ(list->GetSelectedProfileName(), "Lee");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save Kim", "load Lee"}));
  EXPECT_EQ(ListFile(), "Lee\nKim\nLee\n");
  // Selecting the selected player does nothing.
  EXPECT_TRUE(list->SelectProfile("lee"));
  EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(ProfileListFile, CreatingValidatesAndWritesTheListAtOnce) {
  Open("");
  EXPECT_FALSE(list->CreateProfile("  "));
  EXPECT_FALSE(list->CreateProfile("../../x"));
  EXPECT_FALSE(list->CreateProfile("NoProfileSelected"));
  EXPECT_TRUE(host.calls.empty());
  ASSERT_TRUE(list->CreateProfile(" Ann  Lee "));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save ", "defaults Ann Lee"}));
  EXPECT_EQ(ListFile(), "Ann Lee\nAnn Lee\n");

  host.calls.clear();
  host.createSucceeds = false;
  EXPECT_FALSE(list->CreateProfile("Bo"));
  // Back to Ann Lee, whose profile is read again; the list file is as before.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save Ann Lee", "defaults Bo", "load Ann Lee"}));
  EXPECT_EQ(list->GetSelectedProfileName(), "Ann Lee");
  EXPECT_FALSE(list->Contains("Bo"));
  EXPECT_EQ(ListFile(), "Ann Lee\nAnn Lee\n");
}

TEST_F(ProfileListFile, AFailedSwitchGoesBackWithoutSaving) {
  Open("Kim\nKim\nLee\n");
  host.loadSucceeds = false;
  EXPECT_FALSE(list->SelectProfile("Lee"));
  // Kim saved once before the switch; nothing is saved under Lee's name.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save Kim", "load Lee"}));
  EXPECT_EQ(list->GetSelectedProfileName(), "Kim");
  EXPECT_EQ(ListFile(), "Kim\nKim\nLee\n");

  // Restoring a player whose load fails leaves it out of the list again.
  WriteFileBytes(File("Ned.prf"), U32(1));
  host.calls.clear();
  EXPECT_FALSE(list->AddProfile("Ned"));
  EXPECT_FALSE(list->Contains("Ned"));
  EXPECT_EQ(list->GetSelectedProfileName(), "Kim");
}

TEST_F(ProfileListFile, DeletingTheSelectedPlayerSelectsTheFirstRemaining) {
  WriteFileBytes(File("Kim.prf"), U32(1));
  WriteFileBytes(File("Lee.prf"), U32(1));
  Open("Lee\nKim\nLee\n");

  ASSERT_TRUE(list->DeleteSelectedProfile(/*deleteFile=*/true));
  EXPECT_FALSE(std::filesystem::exists(File("Lee.prf")));
  EXPECT_EQ(list->GetSelectedProfileName(), "Kim");
  EXPECT_EQ(ListFile(), "Kim\nKim\n");

  // Kept file: saved one last time; nothing remains selected.
  host.calls.clear();
  ASSERT_TRUE(list->DeleteProfile("KIM", /*deleteFile=*/false));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"save Kim"}));
  EXPECT_EQ(list->GetSelectedProfileName(), "");
  EXPECT_EQ(ListFile(), "");
  EXPECT_FALSE(list->DeleteSelectedProfile(false));
}

TEST_F(ProfileListFile, WithoutASelectionTheListStillNamesItsPlayers) {
  host.loadSucceeds = false;  // the first remaining player cannot be loaded
  Open("Kim\nKim\nLee\n");
  ASSERT_TRUE(list->DeleteSelectedProfile(false));
  EXPECT_EQ(list->GetSelectedProfileName(), "");
  EXPECT_EQ(ListFile(), "NOPROFILESELECTED\nLee\n");
  Reopen();
  EXPECT_EQ(list->GetSelectedProfileName(), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Lee"}));
}

TEST_F(ProfileListFile, ADeletedPlayerWithItsFileCanBeRestored) {
  WriteFileBytes(File("Kim.prf"), U32(1));
  WriteFileBytes(File("Lee.prf"), U32(1));
  Open("Kim\nKim\nLee\n");
  ASSERT_TRUE(list->DeleteProfile("Lee", /*deleteFile=*/false));
  EXPECT_EQ(ListFile(), "Kim\nKim\n");
  EXPECT_TRUE(list->HasRestorableProfile("lee"));  // file found ignoring case
  EXPECT_FALSE(list->HasRestorableProfile("Kim"));  // still listed
  EXPECT_FALSE(list->HasRestorableProfile("Nobody"));
  ASSERT_TRUE(list->AddProfile("Lee"));
  EXPECT_EQ(list->GetSelectedProfileName(), "Lee");
  EXPECT_EQ(ListFile(), "Lee\nKim\nLee\n");

  // Deleting with the file removes it; an unknown name is refused.
  ASSERT_TRUE(list->DeleteProfile("Kim", true));
  EXPECT_FALSE(std::filesystem::exists(File("Kim.prf")));
  EXPECT_FALSE(list->DeleteProfile("Kim", true));

  // Restoring the player the list file named as selected without listing
  // it writes the list too.
  Open("Zed\nLee\n");
  WriteFileBytes(File("Zed.prf"), U32(1));
  ASSERT_TRUE(list->AddProfile("Zed"));
  EXPECT_EQ(ListFile(), "Zed\nLee\nZed\n");
}

// A list file with lines that cannot be names, or far too long to be a
// list, is reported; the next change of the list cannot destroy it.
TEST_F(ProfileListFile, ADamagedListIsKeptBesideTheNewOne) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::string> names;  // read from it
    bool stillInPlace;               // until the next change
    const char* message;
  };
  const std::vector<Case> cases = {
      {"bad lines", std::string("Kim\nKim\nbad\0name\n../x\nLee\n", 26), {"Kim", "Lee"}, true,
       "A copy of ProfileDataPath:/Profiles.dat as it was is kept as "
       "ProfileDataPath:/Profiles.dat.bad."},
      {"bad selection", "a/b\nKim\n", {"Kim"}, true, "line 1: selected player ignored"},
      {"far too long", std::string(2u << 20, 'x'), {}, false,
       "no players are listed; it was set aside as ProfileDataPath:/Profiles.dat.bad."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(File("Profiles.dat.bad"));
    LogCapture log;
    Open(c.text);
    EXPECT_EQ(Names(), c.names);
    EXPECT_TRUE(log.Contains(c.message)) << log.All();
    EXPECT_EQ(std::filesystem::exists(File("Profiles.dat")), c.stillInPlace);
    ASSERT_TRUE(list->CreateProfile("Ned"));
    EXPECT_EQ(ReadFileBytes(File("Profiles.dat.bad")), c.text);
  }
  // A sound list leaves no copy.
  std::filesystem::remove(File("Profiles.dat.bad"));
  Open("Kim\nKim\n");
  EXPECT_FALSE(std::filesystem::exists(File("Profiles.dat.bad")));
}

// Every damaged list read is kept: a later copy never replaces an earlier
// one, whatever already stands under the copy's name.
TEST_F(ProfileListFile, EachDamagedListIsKeptBesideTheEarlierCopies) {
  std::filesystem::create_directories(File("Profiles.dat.bad3"));
  const std::string first = "a/b\nKim\n";
  const std::string second = std::string(2u << 20, 'x');
  const std::string third = "Kim\n../x\n";
  LogCapture log;
  for (const std::string& text : {first, second, third}) {
    Open(text);
    ASSERT_TRUE(list->CreateProfile("Ned" + std::to_string(text.size())));
  }
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat.bad")), first);
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat.bad2")), second);
  EXPECT_TRUE(std::filesystem::is_directory(File("Profiles.dat.bad3")));
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat.bad4")), third);
  EXPECT_TRUE(log.Contains("set aside as ProfileDataPath:/Profiles.dat.bad2.")) << log.All();
  EXPECT_TRUE(log.Contains("is kept as ProfileDataPath:/Profiles.dat.bad4.")) << log.All();
}

// The copy of a damaged list on a disk without room for it: nothing of the
// copy stays to fill the disk further, and the reason names the full disk.
TEST_F(ProfileListFile, ACopyOfADamagedListWithoutRoomLeavesNothing) {
  std::string text = "Kim\n../x\n";
  for (int i = 0; i < 10000; ++i) text += "Player" + std::to_string(i) + "\n";
  WriteFileBytes(File("Profiles.dat"), text);
  LogCapture log;
  {
    testing::FullDisk full(4096);
    Reopen();
  }
  EXPECT_EQ(list->GetNames().size(), 10000u);
  EXPECT_FALSE(std::filesystem::exists(File("Profiles.dat.bad")));
  EXPECT_EQ(ListFile(), text);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no part of the copy stays";
  EXPECT_TRUE(log.Contains("Could not keep a copy of ProfileDataPath:/Profiles.dat: cannot write"))
      << log.All();
  EXPECT_TRUE(log.Contains(std::strerror(EFBIG))) << log.All();
}

// A list that is no file at all goes aside whole with what it holds: no
// players are listed, the list can be saved again, and where it went is
// known.
TEST_F(ProfileListFile, AFolderInTheListsPlaceIsSetAsideAndTheListWorksAgain) {
  std::filesystem::create_directories(File("Profiles.dat") / "inside");
  WriteFileBytes(File("Profiles.dat") / "inside" / "note.txt", "kept");
  WriteFileBytes(File("Profiles.dat.bad"), "an earlier copy");
  WriteFileBytes(File("Kim.prf"), "Kim's progress");
  LogCapture log;
  Reopen();
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(list->GetSelectedProfileName(), "");
  EXPECT_EQ(list->GetListSetAside(), File("Profiles.dat.bad2"));
  EXPECT_FALSE(list->IsListUnusable());
  EXPECT_TRUE(log.Contains("ProfileDataPath:/Profiles.dat is a folder, not a list of players; no players are "
                           "listed; it was set aside as ProfileDataPath:/Profiles.dat.bad2."))
      << log.All();
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat.bad2") / "inside" / "note.txt"), "kept");
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat.bad")), "an earlier copy");
  // The saved player can be brought back, and the list is written again.
  EXPECT_TRUE(list->HasRestorableProfile("Kim"));
  ASSERT_TRUE(list->AddProfile("Kim"));
  EXPECT_EQ(ListFile(), "Kim\nKim\n");
  Reopen();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kim"}));
  EXPECT_TRUE(list->GetListSetAside().empty());

  // Where nothing can be moved, the list says it cannot be used.
  if (::geteuid() != 0) {
    std::filesystem::remove(File("Profiles.dat"));
    std::filesystem::create_directories(File("Profiles.dat"));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    Reopen();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(list->IsListUnusable());
    EXPECT_TRUE(list->GetListSetAside().empty());
    EXPECT_TRUE(log.Contains("it could not be set aside")) << log.All();
    EXPECT_TRUE(std::filesystem::is_directory(File("Profiles.dat")));
  }
}

// A list with a line that is no name is kept aside once: the list is
// written again without it, and the next starts find nothing to keep.
TEST_F(ProfileListFile, ARefusedLineIsKeptAsideOnceNotAtEveryStart) {
  const std::string damaged = "Kim\nKim\n../x\nBo\n";
  Open(damaged);
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat.bad")), damaged);
  EXPECT_EQ(ListFile(), "Kim\nKim\nBo\n");
  LogCapture log;
  for (int start = 0; start < 3; ++start) Reopen();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kim", "Bo"}));
  EXPECT_FALSE(std::filesystem::exists(File("Profiles.dat.bad2")));
  EXPECT_FALSE(log.Contains("skipped")) << log.All();
}

// A list that is a link to a place not there now (a disk not mounted) is
// the player's all the same: it is not set aside or replaced, no save
// writes over it, and once the place is back the players are listed.
TEST_F(ProfileListFile, AListLinkedToAPlaceNotThereIsLeftAsItIs) {
  const std::filesystem::path disk = folder / "disk", unmounted = folder / "unmounted";
  std::filesystem::create_directories(disk);
  WriteFileBytes(disk / "Profiles.dat", "Kim\nKim\nBo\n");
  WriteFileBytes(File("Kim.prf"), "Kim's progress");
  std::filesystem::create_symlink(disk / "Profiles.dat", File("Profiles.dat"));
  std::filesystem::rename(disk, unmounted);
  LogCapture log;
  Reopen();
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(list->GetListUnreadable(), "it is a link to " + (disk / "Profiles.dat").string() + ", which is not there");
  EXPECT_TRUE(list->GetListSetAside().empty());
  EXPECT_TRUE(log.Contains("ProfileDataPath:/Profiles.dat cannot be read (it is a link to " +
                           (disk / "Profiles.dat").string() +
                           ", which is not there); no players are listed; it is left as it is and not saved over."))
      << log.All();
  ASSERT_TRUE(list->AddProfile("Kim"));  // played, but not listed for good
  EXPECT_FALSE(list->Save());
  EXPECT_TRUE(std::filesystem::is_symlink(File("Profiles.dat")));
  EXPECT_FALSE(std::filesystem::exists(File("Profiles.dat.bad")));

  std::filesystem::rename(unmounted, disk);
  Reopen();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kim", "Bo"}));
  EXPECT_TRUE(list->GetListUnreadable().empty());
}

// With every name for a copy taken, a list that cannot be used says so in
// those words (not the system's "File exists").
TEST_F(ProfileListFile, WithEveryCopysNameTakenTheListSaysSo) {
  std::filesystem::create_directories(File("Profiles.dat") / "inside");
  for (int n = 1; n <= kMaxAsideCopies; ++n) std::filesystem::create_directory(AsidePath(File("Profiles.dat"), n));
  LogCapture log;
  Reopen();
  EXPECT_TRUE(list->IsListUnusable());
  EXPECT_TRUE(log.Contains("it could not be set aside (every name for a copy (.bad to .bad1000) is taken)"))
      << log.All();
}

// Opening the list clears away what saves cut short left behind, and only
// that: a player whose name looks like a temporary file keeps its profile.
TEST_F(ProfileListFile, OnlyLeftoversOfCutShortSavesAreCleared) {
  struct Case {
    const char* file;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"Kim.prf.tmpAb12Cd", false},       // a profile's temporary file
      {"Profiles.dat.tmpXYZ789", false},  // the list's
      {"q.prf.tmpab.prf", true},          // the profile of player "q.prf.tmpab"
      {"Kim.prf", true},
      {"Kim.prf.bad", true},
      {"notes.txt.tmp123456", true},      // not ours
  };
  for (const Case& c : cases) WriteFileBytes(File(c.file), U32(1));
  Open("q.prf.tmpab\nq.prf.tmpab\nKim\n");
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(File(c.file)), c.kept) << c.file;
  EXPECT_EQ(list->GetSelectedProfileName(), "q.prf.tmpab");
}

TEST_F(ProfileListFile, PathsAreJoinedUnderTheFolder) {
  Open("");
  EXPECT_EQ(list->GetProfilePath("Kim").ToString(), "ProfileDataPath:/Kim.prf");
  ProfileList nested(TeskPath("ProfileDataPath", "sub/"), folder / "sub", nullptr);
  EXPECT_EQ(nested.GetProfileFilePath("/Profiles.dat").ToString(),
            "ProfileDataPath:/sub/Profiles.dat");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "sub"));  // made when missing
}

}  // namespace
}  // namespace tesk::profiletest
