// A player's file where no copy of it can be kept (every copy's name taken,
// a full disk), what a crash left behind in the profile folder, and a new
// player taking a saved player's name: at every moment one whole file holds
// the player under its own name, and nothing of it is lost unseen.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <functional>
#include <optional>

#include "engine/core/SafeWrite.h"
#include "engine/platform/profile/PlayerFile.h"
#include "engine/platform/profile/ProfileList.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"
#include "testing/FullDisk.h"

namespace tesk::profiletest {
namespace {

namespace fs = std::filesystem;

using tesk::testing::FullDisk;

// Every name a copy of `file` could take is a folder.
void TakeEveryCopyName(const fs::path& file) {
  for (int n = 1; n <= kMaxAsideCopies; ++n)
    fs::create_directory(file.string() + (n == 1 ? ".bad" : ".bad" + std::to_string(n)));
}

void FreeEveryCopyName(const fs::path& file) {
  for (int n = 1; n <= kMaxAsideCopies; ++n)
    fs::remove(file.string() + (n == 1 ? ".bad" : ".bad" + std::to_string(n)));
}

std::string Describe(const std::vector<ProfileNotice>& notices) {
  std::string text;
  for (const ProfileNotice& n : notices)
    text += std::to_string(static_cast<int>(n.kind)) + " " + n.player + " " + n.place + "\n";
  return text;
}

using PlayerFileNoCopy = ProfileFixture;

// A file, or a chunk of it, that cannot be read while no copy of it can be
// kept: the player is told, the file stays as it was, and every save writes
// back what could not be read (a refused chunk as stored, a damaged end as
// it was) beside the session's progress; a file of another version is
// never saved over. Once a copy can be kept again, the next start keeps one.
TEST_F(PlayerFileNoCopy, WithoutACopyEverySaveWritesTheUnreadPartBack) {
  const std::string sound = U32(1) + Chunk("Alpha", 1, U32(11)) + Chunk("Beta", 1, U32(22));
  const std::string cut = sound.substr(0, sound.size() - 2);
  const std::string cutEnd = Chunk("Beta", 1, U32(22)).substr(0, Chunk("Beta", 1, U32(22)).size() - 2);
  struct Case {
    const char* label;
    std::string stored;
    bool fullDisk;           // else every copy's name is taken
    std::uint32_t alpha, beta;  // as read
    std::optional<std::string> saved;  // after Beta (or Alpha) moved on by one; none: not saved
    std::vector<std::string> unkept;   // the parts whose progress of the session is not kept
  };
  const std::vector<Case> cases = {
      {"values refused, names taken", U32(1) + Chunk("Alpha", 1, "\x01\x02") + Chunk("Beta", 1, U32(22)), false,
       100, 22, U32(1) + Chunk("Alpha", 1, "\x01\x02") + Chunk("Beta", 1, U32(23)), {"Alpha"}},
      {"values refused, disk full", U32(1) + Chunk("Alpha", 1, "\x01\x02") + Chunk("Beta", 1, U32(22)), true, 100,
       22, U32(1) + Chunk("Alpha", 1, "\x01\x02") + Chunk("Beta", 1, U32(23)), {"Alpha"}},
      {"newer chunk, disk full", U32(1) + Chunk("Alpha", 2, U32(11)) + Chunk("Beta", 1, U32(22)), true, 100, 22,
       U32(1) + Chunk("Alpha", 2, U32(11)) + Chunk("Beta", 1, U32(23)), {"Alpha"}},
      {"both refused, names taken", U32(1) + Chunk("Alpha", 2, U32(11)) + Chunk("Beta", 1, "\x01"), false, 100, 100,
       U32(1) + Chunk("Alpha", 2, U32(11)) + Chunk("Beta", 1, "\x01"), {"Alpha", "Beta"}},
      {"damaged end, names taken", cut, false, 11, 100,
       U32(1) + Chunk("Alpha", 1, U32(12)) + Chunk("Beta", 1, U32(100)) + cutEnd},
      {"damaged end, disk full", cut, true, 11, 100,
       U32(1) + Chunk("Alpha", 1, U32(12)) + Chunk("Beta", 1, U32(100)) + cutEnd},
      {"newer file, names taken", U32(2) + Chunk("Alpha", 1, U32(11)), false, 100, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartAfresh();
    FakeSubsystem& a = AddSubsystem("Alpha", 1);
    FakeSubsystem& b = AddSubsystem("Beta", 1);
    WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
    WriteFileBytes(File("Kim.prf"), c.stored);
    if (!c.fullDisk) TakeEveryCopyName(File("Kim.prf"));

    LogCapture log;
    {
      std::optional<FullDisk> full;
      if (c.fullDisk) full.emplace(8);
      Start();
      RequestAllAndFinish();
    }
    EXPECT_EQ(a.value, c.alpha);
    EXPECT_EQ(b.value, c.beta);
    EXPECT_EQ(ReadFileBytes(File("Kim.prf")), c.stored) << "left as it was";
    EXPECT_FALSE(fs::is_regular_file(File("Kim.prf.bad")));
    const std::vector<ProfileNotice> notices = system->TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << Describe(notices);
    EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kNoCopy);
    EXPECT_EQ(notices[0].player, "Kim");
    EXPECT_EQ(notices[0].place, File("Kim.prf").string());
    EXPECT_EQ(notices[0].unkeptParts, c.unkept);
    EXPECT_EQ(notices[0].nothingKept, !c.saved.has_value());
    EXPECT_TRUE(log.Contains(c.fullDisk ? "File too large" : "every name for a copy (.bad to .bad1000) is taken"))
        << log.All();

    // The session moves on; the save keeps what could not be read.
    if (c.beta != 100) ++b.value;
    if (c.alpha != 100) ++a.value;
    EXPECT_EQ(system->SaveCurrentProfile(), c.saved.has_value());
    EXPECT_EQ(Hex(ReadFileBytes(File("Kim.prf"))), Hex(c.saved.value_or(c.stored)));
    if (!c.saved) {
      EXPECT_EQ(system->GetLastSaveProblem().player, "Kim");
      EXPECT_NE(system->GetLastSaveProblem().why.find("not saved over"), std::string::npos)
          << system->GetLastSaveProblem().why;
    }

    // Room again: the next start keeps a copy of what it finds.
    const std::string onDisk = ReadFileBytes(File("Kim.prf"));
    if (!c.fullDisk) FreeEveryCopyName(File("Kim.prf"));
    Start();
    RequestAllAndFinish();
    EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad")), onDisk);
    ASSERT_EQ(system->TakeNotices().size(), 1u);
  }
}

// The disk fills while a damaged file is repaired: the copy cannot be
// written, so the file is not touched; with room again, the copy is kept
// before the sound part takes the file's place.
TEST_F(PlayerFileNoCopy, AFullDiskDuringARepairLeavesTheWholeFile) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  const std::string damaged = U32(1) + Chunk("Alpha", 1, U32(11)) + U32(0x7FFFFFFF) + "Beta";
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  WriteFileBytes(File("Kim.prf"), damaged);
  {
    FullDisk full(8);
    Start();
    RequestAllAndFinish();
  }
  EXPECT_EQ(a.value, 11u);
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), damaged);
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_TRUE(entry.path().filename() == "Kim.prf" || entry.path().filename() == "Profiles.dat") << entry.path();

  Start();
  RequestAllAndFinish();
  EXPECT_EQ(ReadFileBytes(File("Kim.prf.bad")), damaged);
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(11)));
}

// Room for the start-up check's few bytes but not for the file: the save
// fails, the file keeps the last save, and the failure says whose, where
// and why (the game tells it before it closes). A save that works again
// clears it.
TEST_F(PlayerFileNoCopy, ASaveWithoutRoomKeepsTheLastSaveAndSaysWhy) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  const std::string last = U32(1) + Chunk("Alpha", 1, U32(11));
  WriteFileBytes(File("Kim.prf"), last);
  Start();
  RequestAllAndFinish();
  a.value = 12;
  bool checked = false, saved = true;
  {
    FullDisk full(8);
    checked = system->CheckCanSave();
    saved = system->SaveCurrentProfile();
  }
  EXPECT_TRUE(checked);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), last);
  const ProfileSaveProblem problem = system->GetLastSaveProblem();
  EXPECT_EQ(problem.player, "Kim");
  EXPECT_EQ(problem.place, File("Kim.prf").string());
  EXPECT_NE(problem.why.find("File too large"), std::string::npos) << problem.why;
  const std::vector<ProfileNotice> notices = system->TakeNotices();
  ASSERT_EQ(notices.size(), 1u) << Describe(notices);
  EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kCannotSave);

  ASSERT_TRUE(system->SaveCurrentProfile());
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("Alpha", 1, U32(12)));
  EXPECT_TRUE(system->GetLastSaveProblem().player.empty());
}

// --- links ---------------------------------------------------------------------

using PlayerFileLinked = ProfileFixture;

// A player's file that is a link. To a file elsewhere: it is read, and the
// saves go through it (the file it points to gets the progress, the link
// stays). To a place not there now (a disk not mounted): the player is
// told, no save replaces the link, and no new player takes the name; with
// the place back, the player is read whole.
TEST_F(PlayerFileLinked, ALinkIsSavedThroughAndOneToNowhereIsNeverReplaced) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  const fs::path disk = folder / "disk";
  const fs::path unmounted = folder / "unmounted";
  fs::create_directories(disk);
  WriteFileBytes(disk / "Kim.prf", U32(1) + Chunk("Alpha", 1, U32(11)));
  fs::create_symlink(disk / "Kim.prf", File("Kim.prf"));
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  Start();
  RequestAllAndFinish();
  EXPECT_EQ(a.value, 11u);
  EXPECT_TRUE(system->TakeNotices().empty());
  a.value = 12;
  ASSERT_TRUE(system->CheckCanSave());
  ASSERT_TRUE(system->SaveCurrentProfile());
  EXPECT_TRUE(fs::is_symlink(File("Kim.prf")));
  EXPECT_EQ(ReadFileBytes(disk / "Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(12)));
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);

  fs::rename(disk, unmounted);
  LogCapture log;
  Start();
  RequestAllAndFinish();
  std::vector<ProfileNotice> notices = system->TakeNotices();
  ASSERT_EQ(notices.size(), 1u) << Describe(notices);
  EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kUnreadable);
  EXPECT_EQ(notices[0].place, File("Kim.prf").string());
  EXPECT_EQ(notices[0].why, "it is a link to " + (disk / "Kim.prf").string() + ", which is not there");
  EXPECT_TRUE(log.Contains("it is left as it is and not saved over")) << log.All();
  a.value = 13;
  EXPECT_FALSE(system->SaveCurrentProfile());
  EXPECT_NE(system->GetLastSaveProblem().why.find("cannot be read"), std::string::npos)
      << system->GetLastSaveProblem().why;
  EXPECT_TRUE(fs::is_symlink(File("Kim.prf")));
  // Kim left the list: a new player of that name does not replace the link.
  ProfileList& list = *system->GetProfileList();
  ASSERT_TRUE(list.DeleteProfile("Kim", false));
  EXPECT_FALSE(list.CreateProfile("Kim"));
  EXPECT_TRUE(fs::is_symlink(File("Kim.prf")));
  EXPECT_FALSE(fs::exists(disk));

  fs::rename(unmounted, disk);
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  Start();
  RequestAllAndFinish();
  EXPECT_EQ(a.value, 12u);
  EXPECT_TRUE(system->TakeNotices().empty());
}

// What the link leads to goes away while the game runs (its disk unmounted,
// its folder renamed): the save is refused and says why, the link stays,
// and the file keeps the progress last saved; the player is told.
TEST_F(PlayerFileLinked, ALinkWhoseFileGoesAwayWhileTheGameRunsIsNotReplaced) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  const fs::path disk = folder / "disk";
  fs::create_directories(disk);
  const std::string saved = U32(1) + Chunk("Alpha", 1, U32(11));
  WriteFileBytes(disk / "Kim.prf", saved);
  fs::create_symlink(disk / "Kim.prf", File("Kim.prf"));
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  Start();
  RequestAllAndFinish();
  ASSERT_EQ(a.value, 11u);
  fs::rename(disk, folder / "unmounted");
  a.value = 12;
  EXPECT_FALSE(system->CheckCanSave());
  EXPECT_FALSE(system->SaveCurrentProfile());
  const ProfileSaveProblem problem = system->GetLastSaveProblem();
  EXPECT_EQ(problem.why, "cannot write " + File("Kim.prf").string() + ": it is a link to " +
                             (disk / "Kim.prf").string() + ", which is not there");
  EXPECT_TRUE(fs::is_symlink(File("Kim.prf")));
  EXPECT_EQ(ReadFileBytes(folder / "unmounted" / "Kim.prf"), saved);
  const std::vector<ProfileNotice> notices = system->TakeNotices();
  ASSERT_EQ(notices.size(), 1u) << Describe(notices);
  EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kCannotSave);
}

// A player's file that is there but cannot be read says why, once: the
// system's reason for a file that may not be read, and for one whose length
// is not what it was measured as (a link to a file of the system whose size
// says 0 while it holds more, as a file does that grows while it is read).
// The same reason stops a new player of that name from replacing it.
TEST_F(PlayerFileLinked, AFileThatCannotBeReadIsToldWithItsReason) {
  AddSubsystem("Alpha", 1);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string why;
  };
  std::vector<Case> cases = {
      {"a file that changes as it is read", [](const fs::path& file) { fs::create_symlink("/proc/self/status", file); },
       "it changed while it was read (0 bytes, then more)"},
  };
  if (::geteuid() != 0) {
    cases.push_back({"a file that may not be read",
                     [](const fs::path& file) {
                       WriteFileBytes(file, U32(1) + Chunk("Alpha", 1, U32(11)));
                       fs::permissions(file, fs::perms::none);
                     },
                     std::strerror(EACCES)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File("Kim.prf"));
    c.make(File("Kim.prf"));
    WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
    LogCapture log;
    Start();
    RequestAllAndFinish();
    const std::vector<ProfileNotice> notices = system->TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << Describe(notices);
    EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kUnreadable);
    EXPECT_EQ(notices[0].why, c.why);
    EXPECT_TRUE(log.Contains("Profile file ProfileDataPath:/Kim.prf cannot be read (" + c.why + ")")) << log.All();
    ProfileList& list = *system->GetProfileList();
    ASSERT_TRUE(list.DeleteProfile("Kim", false));
    EXPECT_FALSE(list.CreateProfile("Kim"));
    EXPECT_TRUE(log.Contains("could not be kept aside (" + c.why + "); no new player of that name")) << log.All();
    EXPECT_FALSE(log.Contains("cannot be read (it cannot be read)")) << log.All();
  }
}

// --- what a crash left --------------------------------------------------------

using PlayerFileCutShort = ProfileFixture;

// The profile folder as a crash may leave it. A finished save that never
// took its file's place is read and put there; one cut short beside a whole
// file, or a copy cut short, is dropped; a listed player whose file is
// missing while a copy of it lies beside it is told where.
TEST_F(PlayerFileCutShort, WhatASaveLeftIsReadBeforeAnythingIsDropped) {
  const std::string sound = U32(1) + Chunk("Alpha", 1, U32(11));
  const std::string damaged = sound + U32(9) + "Al";
  const std::string half = sound.substr(0, sound.size() - 3);
  struct Case {
    const char* label;
    std::map<std::string, std::string> files;  // besides the list
    std::string kimAfter;                     // "" when missing
    std::uint32_t alpha;
    const char* toldCopy;  // the copy a notice names, or null
  };
  const std::vector<Case> cases = {
      {"a repair's finished save waits for the file's place",
       {{"Kim.prf.bad", damaged}, {"Kim.prf.tmpAb12Cd", sound}}, sound, 11, nullptr},
      {"a save cut short beside the file", {{"Kim.prf", sound}, {"Kim.prf.tmpAb12Cd", half}}, sound, 11, nullptr},
      {"a finished save beside the file", {{"Kim.prf", sound}, {"Kim.prf.tmpAb12Cd", U32(1)}}, sound, 11, nullptr},
      {"a copy cut short", {{"Kim.prf", sound}, {"Kim.prf.bad.tmpZz9Zz9", half}}, sound, 11, nullptr},
      // No file to read: the subsystem keeps its built-in value.
      {"half a save and no file", {{"Kim.prf.bad", damaged}, {"Kim.prf.tmpAb12Cd", half}}, "", 0, "Kim.prf.bad"},
      {"no file, two copies", {{"Kim.prf.bad", "older"}, {"Kim.prf.bad2", damaged}}, "", 0, "Kim.prf.bad2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartAfresh();
    FakeSubsystem& a = AddSubsystem("Alpha", 1);
    WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
    auto age = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& [name, bytes] : c.files) {
      WriteFileBytes(File(name), bytes);
      fs::last_write_time(File(name), age += std::chrono::minutes(1));  // older first, in name order
    }
    LogCapture log;
    Start();
    RequestAllAndFinish();
    EXPECT_EQ(a.value, c.alpha);
    EXPECT_EQ(ReadFileBytes(File("Kim.prf")), c.kimAfter);
    EXPECT_EQ(fs::exists(File("Kim.prf")), !c.kimAfter.empty());
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    for (const auto& [name, bytes] : c.files)
      if (name.find(".tmp") == std::string::npos && name != "Kim.prf") EXPECT_EQ(ReadFileBytes(File(name)), bytes);
    const std::vector<ProfileNotice> notices = system->TakeNotices();
    if (c.toldCopy) {
      ASSERT_EQ(notices.size(), 1u) << Describe(notices);
      EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kMissing);
      EXPECT_EQ(notices[0].player, "Kim");
      EXPECT_EQ(notices[0].place, File(c.toldCopy).string());
      EXPECT_TRUE(log.Contains("is missing; a copy of it lies at")) << log.All();
    } else {
      EXPECT_TRUE(notices.empty()) << Describe(notices);
    }
  }
}

// The player's file missing and a save cut short exactly at the end of a
// chunk: it parses without damage but lacks the chunks after it, so it is
// no whole player. It does not take the file's place (the player would
// start again from what it holds); it is kept as a copy, and the player is
// told of the newest whole copy. A whole save still takes the place.
TEST_F(PlayerFileCutShort, ASaveCutAtAChunksEndIsNoWholePlayer) {
  const std::string whole = U32(1) + Chunk("Alpha", 1, U32(777)) + Chunk("Beta", 1, U32(22));
  const std::string cut = U32(1) + Chunk("Alpha", 1, U32(5));
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;  // oldest first
    std::map<std::string, std::string> after;               // the player's file and copies
    const char* toldCopy;                                    // null: the file is there
    std::uint32_t alpha;
  };
  const std::vector<Case> cases = {
      {"a whole copy beside it",
       {{"Kim.prf.bad", whole}, {"Kim.prf.tmpAb12Cd", cut}},
       {{"Kim.prf.bad", whole}, {"Kim.prf.bad2", cut}},
       "Kim.prf.bad",
       0},
      {"no copy", {{"Kim.prf.tmpAb12Cd", cut}}, {{"Kim.prf.bad", cut}}, "Kim.prf.bad", 0},
      {"two copies, the newer cut short",
       {{"Kim.prf.bad", whole}, {"Kim.prf.bad2", cut}},
       {{"Kim.prf.bad", whole}, {"Kim.prf.bad2", cut}},
       "Kim.prf.bad",
       0},
      {"a whole save and a newer cut one",
       {{"Kim.prf.tmpAb12Cd", whole}, {"Kim.prf.tmpZz9Zz9", cut}},
       {{"Kim.prf", whole}, {"Kim.prf.bad", cut}},
       nullptr,
       777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartAfresh();
    FakeSubsystem& a = AddSubsystem("Alpha", 1);
    AddSubsystem("Beta", 1);
    WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
    auto age = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& [name, bytes] : c.files) {
      WriteFileBytes(File(name), bytes);
      fs::last_write_time(File(name), age += std::chrono::minutes(1));
    }
    LogCapture log;
    Start();
    RequestAllAndFinish();
    EXPECT_EQ(a.value, c.alpha);
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename() != "Profiles.dat") after[entry.path().filename().string()] = ReadFileBytes(entry.path());
    EXPECT_EQ(after, c.after);
    const std::vector<ProfileNotice> notices = system->TakeNotices();
    if (c.toldCopy) {
      ASSERT_EQ(notices.size(), 1u) << Describe(notices);
      EXPECT_EQ(notices[0].kind, ProfileNotice::Kind::kMissing);
      EXPECT_EQ(notices[0].place, File(c.toldCopy).string());
    } else {
      EXPECT_TRUE(notices.empty()) << Describe(notices);
    }
  }
}

// A save through a link is written beside the file the link leads to: what
// one cut short there left is cleared away at the next start, as it is
// beside the player's own file; nothing else there is touched.
TEST_F(PlayerFileCutShort, WhatASaveThroughALinkLeftIsClearedWhereTheLinkLeads) {
  const fs::path disk = folder / "disk";
  fs::create_directories(disk);
  WriteFileBytes(disk / "Kim.prf", U32(1));
  WriteFileBytes(disk / "list.txt", "Kim\nKim\n");
  fs::create_symlink(disk / "Kim.prf", File("Kim.prf"));
  fs::create_symlink(disk / "list.txt", File("Profiles.dat"));
  const struct {
    const char* name;
    bool left;
  } files[] = {
      {"Kim.prf.tmpAb12Cd", true}, {"list.txt.tmpZz9Yy8", true}, {"Kim.prf.probeQw12Er", true},
      {"Bo.prf.tmpAb12Cd", false}, {"Kim.prf.bad", false},      {"notes.txt.tmpAb12Cd", false},
  };
  for (const auto& f : files) WriteFileBytes(disk / f.name, "x");
  Start();
  for (const auto& f : files) EXPECT_EQ(fs::exists(disk / f.name), !f.left) << f.name;
  EXPECT_EQ(ReadFileBytes(disk / "Kim.prf"), U32(1));
  EXPECT_TRUE(fs::is_symlink(File("Kim.prf")));
}

// A copy of the program that holds no lock on the user folder (another copy
// may be saving there) changes nothing in the profile folder: not another
// copy's saves in flight, not a player's file to finish, to set aside or to
// delete, not a damaged list.
TEST_F(PlayerFileCutShort, ACopyWithoutTheLockLeavesEveryFileAsItIs) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  const std::map<std::string, std::string> files = {
      {"Profiles.dat", "Kim\nKim\n../x\nBo\nNed\n"},
      {"Profiles.dat.tmpAb12Cd", "Kim\nKim\nBo\nNed\nAnother\n"},
      {"Kim.prf", U32(1) + Chunk("Alpha", 1, U32(11))},
      {"Kim.prf.tmpXy12Zw", U32(1) + Chunk("Alpha", 1, U32(12))},
      {"Bo.prf.tmpAb12Cd", U32(1) + Chunk("Alpha", 1, U32(21))},
      {"Ned.prf", U32(7) + Chunk("Alpha", 1, U32(31))},
      {"Old.prf", U32(1)},
  };
  for (const auto& [name, bytes] : files) WriteFileBytes(File(name), bytes);
  auto onDisk = [&] {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
      found[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return found;
  };
  RefuseWritesUnder(folder, "no lock on the user folder");
  Start();
  RequestAllAndFinish();
  ProfileList& list = *system->GetProfileList();
  EXPECT_EQ(a.value, 11u);
  a.value = 13;
  EXPECT_FALSE(system->SaveCurrentProfile());
  list.SelectProfile("Ned");  // a version not read: it would go aside
  list.DeleteProfile("Bo", true);
  list.DeleteProfile("Kim", true);
  list.AddProfile("Old");
  EXPECT_FALSE(list.CreateProfile("Fay"));
  EXPECT_EQ(list.GetCreateFailure(), "no lock on the user folder");
  RefuseWritesUnder({}, "");
  EXPECT_EQ(onDisk(), files);
}

// The copies of a missing player's file are read to find a whole one, but
// never more than a bound in all: a folder of many long copies is not read
// through at every start.
TEST_F(PlayerFileCutShort, TheCopiesOfMissingFilesAreReadWithinABound) {
  auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
      if (line.rfind("rchar:", 0) == 0) return std::stoull(line.substr(6));
    return 0ull;
  };
  // Long copies that are no whole profile (all zeros, taking no room on
  // disk), more bytes in all than the bound, the newest last.
  constexpr int kCopies = 6;
  constexpr std::uintmax_t kCopySize = PlayerFile::kMaxFileSize;
  for (int n = 1; n <= kCopies; ++n) {
    const fs::path copy = AsidePath(File("Kim.prf"), n);
    WriteFileBytes(copy, "");
    fs::resize_file(copy, kCopySize);
    fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::hours(kCopies - n));
  }
  const unsigned long long before = bytesRead();
  const auto found = PlayerFile::CopiesOfMissingFiles(folder, {"Kim"}, {"Alpha"});
  const unsigned long long read = bytesRead() - before;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].second, AsidePath(File("Kim.prf"), kCopies)) << "the newest";
  EXPECT_LE(read, PlayerFile::kMaxCopyBytesRead + (1u << 20));
}

// --- a new player over a saved player's file -----------------------------------

using PlayerFileAfresh = ProfileFixture;

// A player who left the list keeps their file; a new player of that name
// starts afresh only once a copy of it is kept, and with no copy possible
// the saved file stays and no player is made.
TEST_F(PlayerFileAfresh, ANewPlayerOverASavedFileKeepsThatFileAside) {
  FakeSubsystem& a = AddSubsystem("Alpha", 1);
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("Alpha", 1, U32(11)));
  const std::string lee = U32(1) + Chunk("Alpha", 1, U32(33));
  WriteFileBytes(File("Lee.prf"), lee);
  WriteFileBytes(File("Ned.prf"), lee);
  Start();
  RequestAllAndFinish();
  ProfileList& list = *system->GetProfileList();

  ASSERT_TRUE(list.HasRestorableProfile("lee"));
  ASSERT_TRUE(list.CreateProfile("lee"));
  EXPECT_EQ(a.value, 100u);
  EXPECT_EQ(ReadFileBytes(File("Lee.prf.bad")), lee);
  EXPECT_EQ(ReadFileBytes(File("Lee.prf")), U32(1) + Chunk("Alpha", 1, U32(100)));

  // No room for the new player's file: the box says why.
  {
    FullDisk full(2);
    EXPECT_FALSE(list.CreateProfile("Fay"));
  }
  EXPECT_EQ(list.GetCreateFailure(), std::strerror(EFBIG));
  EXPECT_FALSE(list.Contains("Fay"));

  ASSERT_TRUE(list.SelectProfile("Kim"));
  a.value = 12;
  TakeEveryCopyName(File("Ned.prf"));
  EXPECT_FALSE(list.CreateProfile("Ned"));
  EXPECT_EQ(list.GetCreateFailure(), "every name for a copy (.bad to .bad1000) is taken");
  EXPECT_EQ(ReadFileBytes(File("Ned.prf")), lee);
  EXPECT_EQ(list.GetSelectedProfileName(), "Kim");
  EXPECT_EQ(a.value, 12u);
  EXPECT_FALSE(list.Contains("Ned"));
}

}  // namespace
}  // namespace tesk::profiletest
