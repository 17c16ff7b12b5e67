// Saving over a read-only level: the check-out question, the check-out
// through a stand-in "p4" on PATH (no shell), and what the file holds after.
#include "tools/editor/LevelSaver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "testing/FullDisk.h"
#include "tools/editor/LevelDocument.h"
#include "tools/editor/tests/EditorTestFiles.h"

namespace tesk::editortests {
namespace {

// Four top-level keys, one of them a braced block. Each case writes these bytes afresh, and every
// case that does not write compares the file against them byte for byte.
constexpr const char* kLevelText =
    "MapPath \"maps/vale\"\nTrackFile \"path.trk\"\nLevelDisplayName \"Old\"\nLevelMusic { \"m1\" }\n";

// Puts a "p4" first on PATH that records its arguments one per line, makes
// the file writable when told to, and exits with the given status.
class StubPerforce {
 public:
  // Builds folder/bin/p4 as a sh script and puts that folder first on PATH, so a check-out run
  // during the test finds this script before any other p4.
  StubPerforce(const std::filesystem::path& folder, bool makesWritable, int exitStatus)
      : m_bin(folder / "bin"), m_record(folder / "p4-args.txt") {
    std::filesystem::create_directories(m_bin);
    // One printf per argument writes each argument on a line of its own, so a path carrying a
    // blank stays one line, while a path split into words would show up as several lines.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + m_record.string() + "'; done\n";
    // "$2" is the argument after "edit", the level file; chmod u+w gives its owner write
    // permission, as a successful check-out would.
    if (makesWritable) script += "chmod u+w \"$2\"\n";
    script += "exit " + std::to_string(exitStatus) + "\n";
    EditorFiles::Write(m_bin / "p4", script);
    // Owner read, write and execute, so the script can be run through the PATH lookup.
    std::filesystem::permissions(m_bin / "p4", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    m_oldPath = path ? path : "";
    // The final 1 overwrites any PATH already set; the destructor puts the saved value back.
    setenv("PATH", (m_bin.string() + ":" + m_oldPath).c_str(), 1);
  }
  ~StubPerforce() { setenv("PATH", m_oldPath.c_str(), 1); }
  // The arguments of every run, in order; empty when it never ran.
  std::vector<std::string> Arguments() const {
    std::vector<std::string> lines;
    std::istringstream in(EditorFiles::Read(m_record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path m_bin, m_record;
  std::string m_oldPath;
};

// Leaves read for owner, group and others with no write bit at all (mode 0444).
void MakeReadOnly(const std::filesystem::path& file) {
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
}

TEST(LevelSaver, ReadOnlyLevelAsksToCheckItOutAndTheFileDecides) {
  // A row holds the file's state, the answer to the question, and what p4 does. It then gives the
  // save's expected outcome and whether a question, a p4 run and a message should happen.
  struct Case {
    const char* name;
    bool readOnly;
    bool answerYes;
    bool p4MakesWritable;
    int p4Exit;
    SaveOutcome expected;
    bool asked;
    bool p4Runs;
    bool told;
  };
  // In the writable and "No" rows the p4 settings never come into play, since no check-out is
  // attempted; the "No" row's p4 would make the file writable, yet it must not run.
  const Case cases[] = {
      {"writable: written at once", false, false, false, 0, SaveOutcome::kWritten, false, false, false},
      {"No: nothing written", true, false, true, 0, SaveOutcome::kDeclined, true, false, false},
      {"Yes, check-out works", true, true, true, 0, SaveOutcome::kWritten, true, true, false},
      {"Yes, check-out fails", true, true, false, 3, SaveOutcome::kCheckOutFailed, true, true, true},
      // A client that says it failed but left the file writable: the file decides.
      {"Yes, exit 1 but writable", true, true, true, 1, SaveOutcome::kWritten, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFiles files;
    // A blank in the folder name: the path must reach p4 as one argument.
    const std::string relative = "levels/classic/my vale.lvl";
    files.WriteRaw(relative, kLevelText);
    // Permissions are set on the real file before mounting, so the document sees a read-only level
    // from the start.
    if (c.readOnly) MakeReadOnly(files.Raw() / relative);
    files.Mount();
    // The p4 folder and its record sit beside the raw data, not inside the level's folder.
    StubPerforce p4(files.Raw().parent_path(), c.p4MakesWritable, c.p4Exit);

    LevelDocument doc;
    ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", relative)));
    // The edit makes a written file tell itself apart from kLevelText by the line LevelDisplayName
    // "New".
    doc.Field(LevelFieldId::kDisplayName).set("New");
    std::vector<std::string> questions, messages;
    // The prompts are, in order: the yes/no question, the captioned message, and the check-out
    // function, here the real one that runs p4.
    SavePrompts prompts{[&](const std::string& q) {
                          questions.push_back(q);
                          return c.answerYes;
                        },
                        [&](const std::string& caption, const std::string& m) {
                          messages.push_back(caption + ": " + m);
                        },
                        CheckOutWithPerforce};
    EXPECT_EQ(doc.Save(prompts), c.expected);

    // ASSERT rather than EXPECT, so questions[0] is never read when no question was asked.
    ASSERT_EQ(questions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(questions[0], "\"" + relative + "\" is not checked out. Would you like to check it out?");
    }
    const std::vector<std::string> args = p4.Arguments();
    if (c.p4Runs) {
      // Exactly two recorded lines: "edit" and the absolute path, whole despite the blank in "my
      // vale.lvl".
      EXPECT_EQ(args, (std::vector<std::string>{"edit", (files.Raw() / relative).string()}));
    } else {
      EXPECT_TRUE(args.empty());
    }
    ASSERT_EQ(messages.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(messages[0], "File not checked out: \"" + relative +
                                 "\" could not be checked out. Please ensure that the file is not locked "
                                 "and that you are logged into Perforce.");
    }
    // A written file is checked only for the edited line; in every other outcome it must be
    // unchanged.
    const std::string now = files.ReadRaw(relative);
    if (c.expected == SaveOutcome::kWritten) {
      EXPECT_NE(now.find("LevelDisplayName \"New\""), std::string::npos) << now;
    } else {
      EXPECT_EQ(now, kLevelText);
    }
  }
}

// A write that fails (a full disk) is told under a caption saying so, not
// as a check-out; the file stays as it was.
TEST(LevelSaver, AFailedWriteIsToldAsALevelNotSaved) {
  EditorFiles files;
  files.WriteRaw("levels/classic/a.lvl", kLevelText);
  files.Mount();
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", "levels/classic/a.lvl")));
  // A 200-character name makes the new text much longer than the file on disk, so the write needs
  // room the full disk does not give.
  doc.Field(LevelFieldId::kDisplayName).set(std::string(200, 'x'));
  std::vector<std::pair<std::string, std::string>> told;
  // Only tell is set: the file is writable, so no question or check-out is expected.
  SavePrompts prompts;
  prompts.tell = [&](const std::string& caption, const std::string& m) { told.emplace_back(caption, m); };
  {
    // The block limits the full disk to the save; the reads after it run with space again.
    testing::FullDisk full(64);
    EXPECT_EQ(doc.Save(prompts), SaveOutcome::kWriteFailed);
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, "Level not saved");
  // rfind at position 0 tests that the message starts with the quoted path and "could not be
  // saved: "; the reason after that is not fixed.
  EXPECT_EQ(told[0].second.rfind("\"levels/classic/a.lvl\" could not be saved: ", 0), 0u) << told[0].second;
  EXPECT_EQ(files.ReadRaw("levels/classic/a.lvl"), kLevelText);
  EXPECT_TRUE(doc.IsModified()) << "the edit stays for another try";
}

TEST(LevelSaver, AMissingCheckOutClientIsReportedAndLeavesTheFileAlone) {
  EditorFiles files;
  files.WriteRaw("levels/classic/a.lvl", kLevelText);
  MakeReadOnly(files.Raw() / "levels/classic/a.lvl");
  files.Mount();
  const char* path = std::getenv("PATH");
  const std::string oldPath = path ? path : "";
  // PATH names a folder that does not exist, so no p4 can be found; the check-out is called
  // directly, outside a save.
  setenv("PATH", (files.Raw() / "nowhere").c_str(), 1);
  EXPECT_FALSE(CheckOutWithPerforce((files.Raw() / "levels/classic/a.lvl").string()));
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(files.ReadRaw("levels/classic/a.lvl"), kLevelText);
}

TEST(LevelSaver, ReplacingAFileKeepsItsPermissionsAndLeavesNoTemporaryFile) {
  EditorFiles files;
  files.WriteRaw("levels/classic/a.lvl", kLevelText);
  // Mode 0644 is set before the save so that the stat after it shows whether the replaced file
  // kept it.
  std::filesystem::permissions(files.Raw() / "levels/classic/a.lvl",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  files.Mount();
  LevelDocument doc;
  ASSERT_TRUE(doc.Load(TeskPath("RawGameDataPath", "levels/classic/a.lvl")));
  ASSERT_EQ(doc.Save({}), SaveOutcome::kWritten);
  struct stat info {};
  ASSERT_EQ(::stat((files.Raw() / "levels/classic/a.lvl").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  int entries = 0;
  // A single entry in the folder means nothing temporary was left beside the level.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(files.Raw() / "levels/classic")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(LevelSaver, IsWritableFollowsThePermissionBitsEvenForTheSuperUser) {
  EditorFiles files;
  files.WriteRaw("a.lvl", kLevelText);
  EXPECT_TRUE(IsWritableLevelFile((files.Raw() / "a.lvl").string()));
  MakeReadOnly(files.Raw() / "a.lvl");
  EXPECT_FALSE(IsWritableLevelFile((files.Raw() / "a.lvl").string()));
  // A file not yet there counts as writable when its folder exists, and not when the folder is
  // missing.
  EXPECT_TRUE(IsWritableLevelFile((files.Raw() / "new.lvl").string()));
  EXPECT_FALSE(IsWritableLevelFile((files.Raw() / "no/such/folder/new.lvl").string()));
}

}  // namespace
}  // namespace tesk::editortests
