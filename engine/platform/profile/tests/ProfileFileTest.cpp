// The profile file's bytes: saving, reading, and damaged files.
#include <unistd.h>

#include "engine/platform/profile/ProfileFile.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"

namespace tesk::profiletest {
namespace {

// Writes are little-endian: 0x04030201 becomes 01 02 03 04, 1.5f is stored as its IEEE bits
// 0x3fc00000 low byte first, and true takes a single byte, nine bytes in all.
TEST(ProfileStreams, ReadsStopAtTheEndOfTheView) {
  ProfileOutput out;
  out.WriteU32(0x04030201);
  out.WriteFloat(1.5f);
  out.WriteBool(true);
  EXPECT_EQ(Hex(out.Bytes()), "01 02 03 04 00 00 c0 3f 01");

  // Six bytes hold the whole u32 and only half the float, so the second four-byte read runs past
  // the view's end.
  ProfileInput in(std::string_view(out.Bytes()).substr(0, 6));
  EXPECT_EQ(in.ReadU32(), 0x04030201u);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(in.ReadU32(), 0u);  // only two bytes left
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(in.ReadU8(), 0u);  // stays failed
}

// --- parsing ---------------------------------------------------------------

struct ParseCase {
  // Passed to SCOPED_TRACE so a failing case names itself.
  const char* label;
  std::string bytes;
  std::vector<std::string> kept;  // chunk names found
  // True when the parser must report some damage text for these bytes.
  bool damaged;
  // Names met again after their first chunk.
  std::vector<std::string> duplicates;
};

// A chunk is laid out as name length, name, version, data size, data; each case cuts or bends one
// field. For example, "ends inside the name" follows chunk A with a name length of 5 but only the
// byte "B", so A is kept and the file is damaged. Names may be 1 to 255 bytes long.
TEST(ProfileFileParse, EveryLengthIsCheckedAgainstTheFile) {
  const std::string a = Chunk("A", 1, "aaaa");
  const std::string b = Chunk("B", 2, "bb");
  const std::vector<ParseCase> cases = {
      {"empty profile", U32(1), {}, false, {}},
      {"two chunks", U32(1) + a + b, {"A", "B"}, false, {}},
      {"empty data", U32(1) + Chunk("E", 1, ""), {"E"}, false, {}},
      {"no version", "", {}, true, {}},
      {"half a version", std::string("\x01\x00", 2), {}, true, {}},
      {"ends inside a header", U32(1) + a + U32(1) + "B" + U32(2), {"A"}, true, {}},
      {"ends inside the name", U32(1) + a + U32(5) + "B", {"A"}, true, {}},
      {"ends inside the data", U32(1) + a + b.substr(0, b.size() - 1), {"A"}, true, {}},
      {"huge name length", U32(1) + a + U32(0xFFFFFFFF) + "zzzz", {"A"}, true, {}},
      {"name of 255 bytes", U32(1) + Chunk(std::string(255, 'n'), 1, ""), {std::string(255, 'n')},
       false, {}},
      {"name of 256 bytes", U32(1) + Chunk(std::string(256, 'n'), 1, ""), {}, true, {}},
      {"empty name", U32(1) + a + U32(0) + U32(1) + U32(0), {"A"}, true, {}},
      {"huge data size", U32(1) + U32(1) + "C" + U32(1) + U32(0xFFFFFFF0) + "x", {}, true, {}},
      {"duplicate", U32(1) + a + b + Chunk("A", 1, "zzzz"), {"A", "B"}, false, {"A"}},
  };
  // The chunk names are gathered in the order layout.chunks yields them.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.label);
    const ProfileFileLayout layout = ParseProfileFile(c.bytes);
    std::vector<std::string> kept;
    for (const auto& [name, header] : layout.chunks) kept.push_back(name);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(!layout.damage.empty(), c.damaged) << layout.damage;
    EXPECT_EQ(layout.duplicates, c.duplicates);
    // The sound part ends where the damage starts: alone, it reads whole
    // with the same chunks.
    if (layout.hasVersion) {
      // For "ends inside the data", soundSize is 4 plus the size of chunk A, one chunk short of
      // the file's end. Cases without a whole version skip this check.
      EXPECT_EQ(layout.soundSize == c.bytes.size(), !c.damaged);
      // Reparsing just the sound prefix must give no damage and the same chunks, so soundSize
      // never cuts into a whole chunk.
      const ProfileFileLayout sound = ParseProfileFile(c.bytes.substr(0, layout.soundSize));
      EXPECT_TRUE(sound.damage.empty()) << sound.damage;
      EXPECT_EQ(sound.chunks.size(), layout.chunks.size());
    }
  }
  // The first of two chunks of one name is the one kept.
  const std::string dup = U32(1) + a + Chunk("A", 1, "zzzz");
  // The position points at the start of a chunk's data within dup, so reading four bytes there
  // shows which copy was kept.
  const ProfileFileLayout layout = ParseProfileFile(dup);
  EXPECT_EQ(dup.substr(layout.chunks.at("A").position, 4), "aaaa");
}

// Whatever the builder stores, reading finds again; what reading would
// refuse, the builder does not store.
TEST(ProfileFileParse, TheBuilderStoresOnlyWhatReadingAccepts) {
  ProfileFileBuilder file;
  EXPECT_TRUE(file.AddChunk(std::string(255, 'n'), 3, "abc"));
  // A 256-byte name and an empty name are both refused, as the parse cases above mark them as
  // damage.
  EXPECT_FALSE(file.AddChunk(std::string(256, 'm'), 1, "x"));
  EXPECT_FALSE(file.AddChunk("", 1, "x"));
  EXPECT_TRUE(file.AddChunk("E", 1, ""));
  // Refused chunks leave no bytes behind, and the builder starts with version 1.
  EXPECT_EQ(file.Bytes(), U32(1) + Chunk(std::string(255, 'n'), 3, "abc") + Chunk("E", 1, ""));
  const ProfileFileLayout layout = ParseProfileFile(file.Bytes());
  EXPECT_TRUE(layout.damage.empty()) << layout.damage;
  EXPECT_EQ(layout.chunks.size(), 2u);
}

// The version is still reported even though no chunks are parsed for version 2.
TEST(ProfileFileParse, OtherVersionsAreNotParsed) {
  const ProfileFileLayout layout = ParseProfileFile(U32(2) + Chunk("A", 1, "x"));
  EXPECT_TRUE(layout.hasVersion);
  EXPECT_EQ(layout.version, 2u);
  EXPECT_TRUE(layout.chunks.empty());
}

// --- saving ----------------------------------------------------------------

using ProfileSave = ProfileFixture;

TEST_F(ProfileSave, AProfileWithoutChunksIsItsVersionAlone) {
  // directory.order lists subsystems in start order.
  directory.order = {"No chunk here"};  // a subsystem without a creator
  Start();
  ASSERT_TRUE(system->SaveProfile("Kim"));
  // The only bytes are version 1 as a little-endian u32.
  EXPECT_EQ(Hex(ReadFileBytes(File("Kim.prf"))), "01 00 00 00");
}

// Zeta is added before Alpha and is written first, so the chunk order follows start order, not
// name. Zeta's value 0x11223344 shows up as 44 33 22 11.
TEST_F(ProfileSave, ChunksAreWrittenInStartOrderWithTheirLayout) {
  AddSubsystem("Zeta", 3).value = 0x11223344;
  AddSubsystem("Alpha", 1).value = 7;
  // A subsystem without an implementation writes nothing.
  directory.order.push_back("Absent");
  creators.Add("Absent", [] { return std::unique_ptr<ProfileChunk>(new FakeChunk(1)); });
  Start();
  ASSERT_TRUE(system->SaveProfile("Kim"));
  EXPECT_EQ(Hex(ReadFileBytes(File("Kim.prf"))),
            "01 00 00 00 "
            "04 00 00 00 5a 65 74 61 03 00 00 00 04 00 00 00 44 33 22 11 "
            "05 00 00 00 41 6c 70 68 61 01 00 00 00 04 00 00 00 07 00 00 00");
}

// Writes no data under version 9, and is still stored as a chunk with a data size of zero.
struct EmptyChunk : ProfileChunk {
  void SetDefaults(SubsystemImplementation*) override {}
  bool Read(SubsystemImplementation*, ProfileInput&) override { return true; }
  void Write(SubsystemImplementation*, ProfileOutput&) override {}
  std::uint32_t GetVersion() const override { return 9; }
};

// Puts four bytes into the output and then throws.
struct ThrowingChunk : FakeChunk {
  ThrowingChunk() : FakeChunk(1) {}
  void Write(SubsystemImplementation*, ProfileOutput& out) override {
    out.WriteU32(0xDEADBEEF);  // half written when the exception comes
    throw std::runtime_error("disk of the mind is full");
  }
};

// The expected bytes hold no Broken chunk: the four bytes written before the throw are dropped,
// the save still succeeds, and the chunks after it are written.
TEST_F(ProfileSave, OnlyCompleteChunksAreStored) {
  AddSubsystem("First", 1).value = 1;
  AddSubsystem("Broken", 1);
  creators.Add("Broken", [] { return std::unique_ptr<ProfileChunk>(new ThrowingChunk); });
  AddSubsystem("Empty", 1);
  creators.Add("Empty", [] { return std::unique_ptr<ProfileChunk>(new EmptyChunk); });
  AddSubsystem("Last", 1).value = 2;
  Start();
  LogCapture log;
  ASSERT_TRUE(system->SaveProfile("Kim"));
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), U32(1) + Chunk("First", 1, U32(1)) +
                                                Chunk("Empty", 9, "") + Chunk("Last", 1, U32(2)));
  EXPECT_TRUE(log.Contains("disk of the mind is full")) << log.All();
}

// Kim is saved with value 5; the value then changes to 6 so that any later save that did land
// would show.
TEST_F(ProfileSave, AFailedWriteAnswersFalseAndKeepsTheOldFile) {
  AddSubsystem("S", 1).value = 5;
  Start();
  ASSERT_TRUE(system->SaveProfile("Kim"));
  const std::string before = ReadFileBytes(File("Kim.prf"));
  subsystems[0]->value = 6;
  // The folder refuses new files (a directory sits where the temporary
  // file's rename would land for another player; for this one, the folder
  // itself is made read-only when not running as root).
  std::filesystem::create_directory(File("Dir.prf"));
  // The entry inside keeps Dir.prf a non-empty directory.
  std::filesystem::create_directory(File("Dir.prf") / "occupied");
  LogCapture log;
  EXPECT_FALSE(system->SaveProfile("Dir"));
  EXPECT_TRUE(log.Contains("Could not save profile 'Dir'")) << log.All();
  // Root ignores permission bits, so the read-only folder check runs only for other users.
  if (::geteuid() != 0) {
    // The folder can still be listed and entered, but no new file can be created in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec);
    EXPECT_FALSE(system->SaveProfile("Kim"));
    // Write access is restored before the checks below read and list the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
  // The file still holds the bytes from the value-5 save.
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")), before);
  // No temporary file from either failed save is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ProfileSave, NamesThatCannotBeFilesAreRefused) {
  Start();
  // Each name is refused: it is empty, holds a path separator, is the reserved no-selection word,
  // or has surrounding spaces.
  for (const char* name : {"", "../escape", "a/b", "NOPROFILESELECTED", " padded "}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(system->SaveProfile(name));
  }
  // The "../escape" name created nothing beside the folder.
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.prf"));
}

}  // namespace
}  // namespace tesk::profiletest
