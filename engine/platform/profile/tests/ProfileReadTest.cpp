// Reading profiles at start-up and on a change of player, with sound and
// damaged files.
#include <unistd.h>

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/ProfileUIMediatorBase.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"

namespace tesk::profiletest {
namespace {

using ProfileRead = ProfileFixture;

void WriteList(const std::filesystem::path& folder, const std::string& text) {
  WriteFileBytes(folder / "Profiles.dat", text);
}

TEST_F(ProfileRead, StartupServesEachSubsystemItsChunkWhateverTheOrder) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  FakeSubsystem& b = AddSubsystem("Beta", 2);
  FakeSubsystem& c = AddSubsystem("Gamma", 1);  // no chunk stored: keeps its defaults
  c.value = 55;
  WriteList(folder, "Kim\nKim\n");
  WriteFileBytes(File("Kim.prf"),
                 U32(1) + Chunk("Beta", 2, U32(22)) + Chunk("Alpha", 1, U32(11)));
  Start();
  EXPECT_TRUE(system->IsReadingFileOpen());
  LogCapture log;
  RequestAllAndFinish();
  EXPECT_EQ(a.value, 11u);
  EXPECT_EQ(b.value, 22u);
  EXPECT_EQ(c.value, 100u);
  EXPECT_EQ(a.defaultsApplied, 1);  // defaults first, then the stored chunk
  EXPECT_FALSE(system->IsReadingFileOpen());
  EXPECT_TRUE(system->HasStartupReadingFinished());
  EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(ProfileRead, MessagesForOldChunksUnreadChunksAndMissingFiles) {
  FakeSubsystem& a = AddSubsystem("Alpha", 2);
  WriteList(folder, "Kim\nKim\nLee\n");
  WriteFileBytes(File("Kim.prf"),
                 U32(1) + Chunk("Alpha", 1, U32(11)) + Chunk("Orphan", 1, "") +
                     Chunk("Another", 3, "x"));
  Start();
  LogCapture log;
  RequestAllAndFinish();
  EXPECT_EQ(a.value, 100u);  // skipped: defaults only
  EXPECT_TRUE(log.Has("Profile 'Kim' had old version of profile data for subsystem profile chunk "
                      "'Alpha', skipping read.",
                      Rgba::kYellow))
      << log.All();
  EXPECT_TRUE(log.Has("Chunk data found for subsystem 'Another' which was not read.", Rgba::kYellow));
  EXPECT_TRUE(log.Has("Chunk data found for subsystem 'Orphan' which was not read.", Rgba::kYellow));
  EXPECT_FALSE(log.Contains("'Alpha' which was not read"));  // an old chunk counts as read

  // A player without a file: the red "not open" message, built-in values kept.
  WriteList(folder, "Lee\nLee\n");
  a.value = 42;
  a.defaultsApplied = 0;
  Start();
  log.Mark();
  RequestStartupProfileChunk("Alpha");
  EXPECT_TRUE(log.Has("Subsystem 'Alpha' asked for profile chunk (current profile is 'Lee'), but "
                      "the file is not open for reading.",
                      Rgba::kRed))
      << log.All();
  EXPECT_EQ(a.value, 42u);
  EXPECT_EQ(a.defaultsApplied, 0);
}

// A chunk no subsystem read: its subsystem did not ask for it (its rules
// file could not be read, say), or this program has no such subsystem (a
// newer game wrote it). Every save writes it back as it was stored, beside
// the session's progress of the others; a change of player and back reads
// the file again, and what still has no reader is kept again.
TEST_F(ProfileRead, AChunkNoSubsystemReadIsWrittenBackAsStored) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  FakeSubsystem& g = AddSubsystem("Gamma", 1);  // does not ask at start-up
  g.value = 7;
  WriteList(folder, "Kim\nKim\nLee\n");
  const std::string gamma = Chunk("Gamma", 1, U32(33));
  const std::string future = Chunk("Future", 4, "a newer game's");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(11)) + gamma + future);
  WriteFileBytes(File("Lee.prf"), U32(1) + Chunk("Alpha", 1, U32(44)));
  Start();
  LogCapture log;
  RequestStartupProfileChunk("Alpha");
  system->AfterPreload();
  EXPECT_EQ(a.value, 11u);
  EXPECT_EQ(g.value, 7u);
  EXPECT_TRUE(log.Has("Chunk data found for subsystem 'Gamma' which was not read.", Rgba::kYellow)) << log.All();
  EXPECT_TRUE(log.Contains("the chunk 'Future' is written back as it was stored")) << log.All();

  a.value = 12;
  g.value = 8;  // played with what it had: the stored chunk is what counts
  ASSERT_TRUE(system->SaveCurrentProfile());
  EXPECT_EQ(Hex(ReadFileBytes(File("Kim.prf"))), Hex(U32(1) + Chunk("Alpha", 1, U32(12)) + gamma + future));
  EXPECT_TRUE(system->TakeNotices().empty());

  ProfileList& list = *system->GetProfileList();
  ASSERT_TRUE(list.SelectProfile("Lee"));
  EXPECT_EQ(g.value, 100u);
  ASSERT_TRUE(list.SelectProfile("Kim"));
  EXPECT_EQ(a.value, 12u);
  EXPECT_EQ(g.value, 33u);  // read whole now
  g.value = 34;
  ASSERT_TRUE(system->SaveCurrentProfile());
  EXPECT_EQ(Hex(ReadFileBytes(File("Kim.prf"))),
            Hex(U32(1) + Chunk("Alpha", 1, U32(12)) + Chunk("Gamma", 1, U32(34)) + future));
  EXPECT_EQ(Hex(ReadFileBytes(File("Lee.prf"))),
            Hex(U32(1) + Chunk("Alpha", 1, U32(44)) + Chunk("Gamma", 1, U32(100))));
}

TEST_F(ProfileRead, NothingIsReadWithoutASelectedPlayer) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  a.value = 3;
  WriteList(folder, "NOPROFILESELECTED\nKim\n");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(11)));
  Start();
  LogCapture log;
  RequestAllAndFinish();
  EXPECT_EQ(a.value, 3u);
  EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// A chunk that stores a different number of bytes than its reader takes.
TEST_F(ProfileRead, AChunkReadingShortOrLongKeepsItsDefaults) {
  struct Case {
    const char* label;
    std::string data;
    const char* problem;
  };
  const std::vector<Case> cases = {
      {"short", "\x01\x02", "it reads past its 2 stored bytes"},
      {"long", U32(11) + "extra", "it leaves 5 of its 9 stored bytes unread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartAfresh(/*keepFolder=*/true);
    FakeSubsystem& a = AddSubsystem("Alpha", 1);
    FakeSubsystem& b = AddSubsystem("Beta", 1);
    WriteList(folder, "Kim\nKim\n");
    // The bad chunk sits between sound ones: its size still bounds it.
    WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, c.data) + Chunk("Beta", 1, U32(22)));
    Start();
    LogCapture log;
    RequestAllAndFinish();
    EXPECT_EQ(a.value, 100u);
    EXPECT_EQ(a.defaultsApplied, 2);  // before the read and after its failure
    EXPECT_EQ(b.value, 22u);
    EXPECT_TRUE(log.Contains(std::string("Profile 'Kim': the chunk of subsystem 'Alpha' could not be "
                                         "read (") +
                             c.problem + "); the subsystem keeps its defaults. A copy of the file"))
        << log.All();
  }
}

// A chunk its subsystem refuses (damaged values, another version) leaves
// that subsystem with its defaults, which the next save writes: the file as
// it was is kept aside first, the player is told where, and the other
// chunks are read as ever. A second refusal keeps a second copy beside the
// first.
TEST_F(ProfileRead, ARefusedChunkKeepsACopyOfTheFileAndThePlayerIsTold) {
  struct Case {
    const char* label;
    std::string alphaChunk;
  };
  const std::vector<Case> cases = {
      {"values refused", Chunk("Alpha", 1, "\x01\x02")},
      {"newer version", Chunk("Alpha", 2, U32(11))},
      {"older version", Chunk("Alpha", 0, U32(11))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartAfresh();
    FakeSubsystem& a = AddSubsystem("Alpha", 1);
    FakeSubsystem& b = AddSubsystem("Beta", 1);
    WriteList(folder, "Kim\nKim\n");
    const std::string original = U32(1) + c.alphaChunk + Chunk("Beta", 1, U32(22));
    WriteFileBytes(File("Kim.prf"), original);

    LogCapture log;
    Start();
    RequestAllAndFinish();
    EXPECT_EQ(a.value, 100u);
    EXPECT_EQ(b.value, 22u);
    EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad")), original);
    EXPECT_TRUE(log.Contains("A copy of the file as it was is kept as ProfileDataPath:/Kim.prf.bad."))
        << log.All();
    std::vector<ProfileNotice> notices = system->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kSetAside);
    EXPECT_EQ(notices[0].player, "Kim");
    EXPECT_EQ(notices[0].place, File("Kim.prf.bad").string());
    EXPECT_TRUE(system->TakeNotices().empty());  // told once

    // The save writes the defaults of the refused chunk and keeps the rest.
    ASSERT_TRUE(system->SaveCurrentProfile());
    EXPECT_EQ(ReadFileBytes(File("Kim.prf")),
              U32(1) + Chunk("Alpha", 1, U32(100)) + Chunk("Beta", 1, U32(22)));

    // The same damage again, read on a change of player: a second copy,
    // the first one untouched.
    WriteFileBytes(File("Kim.prf"), original);
    WriteFileBytes(File("Kim.prf.bad"), "first copy");
    ASSERT_TRUE(system->LoadCurrentProfile());
    EXPECT_EQ(b.value, 22u);
    EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad")), "first copy");
    EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad2")), original);
    notices = system->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].place, File("Kim.prf.bad2").string());
  }
}

// A damaged file set aside where an earlier copy lies keeps that copy.
TEST_F(ProfileRead, ADamagedFileNeverReplacesAnEarlierCopy) {
  AddSubsystem("Alpha", 1);
  WriteList(folder, "Kim\nKim\n");
  const std::string damaged = U32(1) + U32(0x7FFFFFFF) + "Alpha";
  WriteFileBytes(File("Kim.prf"), damaged);
  WriteFileBytes(File("Kim.prf.bad"), "older copy");
  LogCapture log;
  Start();
  RequestAllAndFinish();
  EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad")), "older copy");
  EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad2")), damaged);
  EXPECT_TRUE(log.Contains("a copy of it was set aside as ProfileDataPath")) << log.All();
  EXPECT_TRUE(log.Contains("Kim.prf.bad2 and its sound part is written back")) << log.All();
  const std::vector<ProfileNotice> notices = system->TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].place, File("Kim.prf.bad2").string());
}

// A player whose file cannot be written (a folder in its place, a folder
// that takes no new file) is told once, where, however often saving fails.
TEST_F(ProfileRead, APlayerWhoseProgressCannotBeSavedIsToldOnce) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteList(folder, "Kim\nKim\n");
  std::filesystem::create_directories(File("Kim.prf"));
  LogCapture log;
  Start();
  RequestAllAndFinish();
  EXPECT_FALSE(system->CheckCanSave());
  a.value = 7;
  EXPECT_FALSE(system->SaveCurrentProfile());
  EXPECT_FALSE(system->SaveCurrentProfile());
  std::vector<ProfileNotice> notices = system->TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kCannotSave);
  EXPECT_EQ(notices[0].player, "Kim");
  EXPECT_EQ(notices[0].place, File("Kim.prf").string());
  EXPECT_TRUE(std::filesystem::is_directory(File("Kim.prf")));
  EXPECT_TRUE(log.Contains("a folder stands in its place")) << log.All();

  // A folder that takes no new file: the check says so before any save.
  if (::geteuid() != 0) {
    std::filesystem::remove_all(File("Kim.prf"));
    WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(11)));
    Start();
    RequestAllAndFinish();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(system->CheckCanSave());
    EXPECT_FALSE(system->SaveCurrentProfile());
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    notices = system->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kCannotSave);
    EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(11)));
    EXPECT_FALSE(std::filesystem::exists(File("Kim.prf.probe")));
  }
}

// A list of players that cannot be read at all is told to the player with
// the place it was kept; the player's file is untouched and can be
// brought back.
TEST_F(ProfileRead, AListThatCannotBeReadIsToldWithWhereItWent) {
  AddSubsystem("Alpha", 1);
  std::filesystem::create_directories(File("Profiles.dat"));
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(5)));
  Start();
  RequestAllAndFinish();
  const std::vector<ProfileNotice> notices = system->TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kListSetAside);
  EXPECT_EQ(notices[0].player, "");
  EXPECT_EQ(notices[0].place, File("Profiles.dat.bad").string());
  EXPECT_TRUE(std::filesystem::is_directory(File("Profiles.dat.bad")));
  EXPECT_TRUE(system->GetProfileList()->HasRestorableProfile("Kim"));
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(5)));
}

// Whatever stands beside the player's file under a name the check could
// use, the check makes a file of its own and leaves the rest alone.
TEST_F(ProfileRead, TheSaveCheckIsNotFooledByWhatStandsBesideTheFile) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteList(folder, "Kim\nKim\n");
  std::filesystem::create_directories(File("Kim.prf.probe") / "inside");
  WriteFileBytes(File("Kim.prf.probe.tmp"), "the player's own");
  LogCapture log;
  Start();
  RequestAllAndFinish();
  EXPECT_TRUE(system->CheckCanSave()) << log.All();
  EXPECT_TRUE(system->TakeNotices().empty());
  a.value = 9;
  EXPECT_TRUE(system->SaveCurrentProfile());
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(9)));
  EXPECT_TRUE(std::filesystem::is_directory(File("Kim.prf.probe") / "inside"));
  EXPECT_EQ(ReadFileBytes(File("Kim.prf.probe.tmp")), "the player's own");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Kim.prf", "Kim.prf.probe", "Kim.prf.probe.tmp", "Profiles.dat"}));
}

// Damaged files of one player never touch the other player's file or the
// list, and start-up always goes on.
TEST_F(ProfileRead, DamagedProfilesAreSetAsideAndNothingElseIsLost) {
  const std::string good = U32(1) + Chunk("Alpha", 1, U32(11)) + Chunk("Beta", 1, U32(22));
  struct Case {
    const char* label;
    std::string bytes;
    std::uint32_t alpha, beta;  // values after start-up
    bool setAside;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() - 2), 11, 100, true, "is damaged"},
      {"empty file", "", 100, 100, true, "too few for its version"},
      {"duplicate chunk", good + Chunk("Alpha", 1, U32(99)), 11, 22, false,
       "Duplicate profile chunk data for subsystem 'Alpha' in profile 'Kim'; the first one is "
       "used."},
      {"huge name length", U32(1) + Chunk("Alpha", 1, U32(11)) + U32(0x7FFFFFFF) + "Beta", 11, 100,
       true, "name length of 2147483647"},
      {"wrong version", U32(7) + Chunk("Alpha", 1, U32(11)), 100, 100, true,
       "Tried to read profile 'Kim' which is version '7', current version is '1'."},
      {"chunk shorter than its size",
       U32(1) + Chunk("Alpha", 1, U32(11)) + U32(4) + "Beta" + U32(1) + U32(400) + U32(22), 11,
       100, true, "claims 400 bytes of data but only 4 remain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartAfresh();
    FakeSubsystem& a = AddSubsystem("Alpha", 1);
    FakeSubsystem& b = AddSubsystem("Beta", 1);
    const std::string list = "Kim\nKim\nLee\n";
    WriteList(folder, list);
    WriteFileBytes(File("Kim.prf"), c.bytes);
    WriteFileBytes(File("Lee.prf"), good);

    LogCapture log;
    EXPECT_NO_THROW({
      Start();
      RequestAllAndFinish();
    });
    EXPECT_EQ(a.value, c.alpha);
    EXPECT_EQ(b.value, c.beta);
    EXPECT_TRUE(log.Contains(c.message)) << log.All();
    EXPECT_EQ(ReadFileBytes(File("Lee.prf")), good);
    EXPECT_EQ(ReadFileBytes(File("Profiles.dat")), list);
    EXPECT_EQ(std::filesystem::exists(File("Kim.prf.bad")), c.setAside);
    if (c.setAside) {
      EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad")), c.bytes);
      // What was sound is back in place at once; a file of another version
      // or without one leaves nothing to keep.
      if (c.alpha == 11) {
        EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(11)));
      } else {
        EXPECT_FALSE(std::filesystem::exists(File("Kim.prf")));
      }
    }

    // The next save writes a sound file again.
    ASSERT_TRUE(system->SaveCurrentProfile());
    const std::string saved = ReadFileBytes(File("Kim.prf"));
    EXPECT_EQ(saved, U32(1) + Chunk("Alpha", 1, U32(c.alpha)) + Chunk("Beta", 1, U32(c.beta)));
  }
}

// --- switching players -------------------------------------------------------

TEST_F(ProfileRead, SelectingAnotherPlayerSavesTheOldAndLoadsTheNew) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteList(folder, "Kim\nKim\nLee\n");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(11)));
  WriteFileBytes(File("Lee.prf"), U32(1) + Chunk("Alpha", 1, U32(33)));
  Start();
  RequestAllAndFinish();
  a.value = 12;  // Kim played on
  ASSERT_TRUE(system->GetProfileList()->SelectProfile("LEE"));
  EXPECT_EQ(system->GetProfileList()->GetSelectedProfileName(), "Lee");
  EXPECT_EQ(a.value, 33u);
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(12)));
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat")), "Lee\nKim\nLee\n");
}

TEST_F(ProfileRead, AFailedSwitchRestoresThePlayerWithoutWritingEitherFile) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteList(folder, "Kim\nKim\nLee\nNed\n");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(11)));
  const std::string newer = U32(2) + Chunk("Alpha", 1, U32(33));  // from a newer program
  WriteFileBytes(File("Lee.prf"), newer);
  Start();
  RequestAllAndFinish();
  a.value = 12;
  LogCapture log;
  for (const char* other : {"Lee", "Ned"}) {  // another version; no file at all
    SCOPED_TRACE(other);
    EXPECT_FALSE(system->GetProfileList()->SelectProfile(other));
    EXPECT_EQ(system->GetProfileList()->GetSelectedProfileName(), "Kim");
    EXPECT_EQ(a.value, 12u);  // Kim's values stay in the game
    EXPECT_FALSE(system->IsReadingFileOpen());
  }
  EXPECT_TRUE(log.Has("Tried to read profile 'Lee' which is version '2', current version is '1'.",
                      Rgba::kYellow))
      << log.All();
  // Kim was saved on leaving (her own values); Lee's file was set aside
  // untouched, Ned got no file, the list is as it was.
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(12)));
  EXPECT_EQ(ReadFileBytes(File("Lee.prf.bad")), newer);
  EXPECT_FALSE(std::filesystem::exists(File("Lee.prf")));
  EXPECT_FALSE(std::filesystem::exists(File("Ned.prf")));
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat")), "Kim\nKim\nLee\nNed\n");
}

TEST_F(ProfileRead, CreatingAPlayerWritesTheDefaultsAndAFailureGoesBack) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteList(folder, "Kim\nKim\n");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(11)));
  Start();
  RequestAllAndFinish();
  ProfileList& list = *system->GetProfileList();

  ASSERT_TRUE(list.CreateProfile("  Ann   Lee "));
  EXPECT_EQ(list.GetSelectedProfileName(), "Ann Lee");
  EXPECT_EQ(ReadFileBytes(File("Ann Lee.prf")), U32(1) + Chunk("Alpha", 1, U32(100)));
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat")), "Ann Lee\nKim\nAnn Lee\n");
  EXPECT_FALSE(list.CreateProfile("ann lee"));

  // The new player's file cannot be written: back to the previous player.
  ASSERT_TRUE(list.SelectProfile("Kim"));
  a.value = 13;
  std::filesystem::create_directory(File("Bo.prf"));
  std::filesystem::create_directory(File("Bo.prf") / "x");
  EXPECT_FALSE(list.CreateProfile("Bo"));
  EXPECT_EQ(list.GetSelectedProfileName(), "Kim");
  EXPECT_EQ(a.value, 13u);  // Kim's own values again, not the defaults
  EXPECT_FALSE(list.Contains("Bo"));
  EXPECT_EQ(ReadFileBytes(File("Profiles.dat")), "Kim\nKim\nAnn Lee\n");
}

TEST_F(ProfileRead, TheSaveProfileEventSavesTheSelectedPlayer) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteList(folder, "Kim\nKim\n");
  Start();
  a.value = 77;
  EventSystem::Get().FireEvent("SaveProfile");
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(77)));
}

TEST_F(ProfileRead, TheMediatorShowsTheSelectedPlayer) {
  WriteList(folder, "Kim\nKim\nLee\n");
  Start();
  ASSERT_NE(system->GetMediator(), nullptr);
  system->StartProfileUI();
  EXPECT_EQ(system->GetMediator()->GetShownProfileName(), "Kim");

  struct CountingMediator : ProfileUIMediatorBase {
    using ProfileUIMediatorBase::ProfileUIMediatorBase;
    void RefreshScreens() override { ++refreshes; }
    int refreshes = 0;
  };
  auto* mine = new CountingMediator(system->GetProfileList());
  system->SetMediator(mine);
  system->StartProfileUI();
  EXPECT_EQ(mine->refreshes, 1);
  system->BeginShutdown();
  EXPECT_EQ(system->GetMediator(), nullptr);
  EXPECT_EQ(system->GetProfileList(), nullptr);
}

TEST_F(ProfileRead, WithoutAProfileFolderNothingIsWrittenAnywhere) {
  AddSubsystem("Alpha", 1);
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  LogCapture log;
  system = std::make_unique<ProfileSystem>(&directory, &creators, std::filesystem::path());
  system->Startup();  // no file system to resolve "ProfileDataPath"
  ProfileList& list = *system->GetProfileList();
  EXPECT_FALSE(list.CreateProfile("Kim"));
  EXPECT_FALSE(system->SaveProfile("Kim"));
  EXPECT_FALSE(system->ReadProfile("Kim"));
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_TRUE(log.Contains("has no place on disk")) << log.All();
}

}  // namespace
}  // namespace tesk::profiletest
