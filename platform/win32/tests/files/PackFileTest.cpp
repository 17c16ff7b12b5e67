// Data packs: the index, lookups, nested packs and damaged packs.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <vector>

#include "engine/files/PackFile.h"
#include "engine/files/PackWriter.h"
#include "engine/files/TeskFile.h"
#include "engine/files/commonFileIOHelpers.h"
#include "platform/win32/tests/files/FileTestSupport.h"
#include "testing/Sanitizers.h"

// The largest single allocation made while tracking is on, to show that a
// damaged index never makes the reader allocate what it claims.
namespace {
// Tracking is switched on only around the code being measured, and the largest size seen is kept.
std::atomic<bool> g_trackAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};

void NoteAllocation(std::size_t size) {
  if (!g_trackAllocations.load(std::memory_order_relaxed)) return;
  std::size_t seen = g_largestAllocation.load();
  // compare_exchange_weak reloads seen when it fails, so the loop ends once this size is stored or
  // another thread has stored one at least as large.
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
}
}  // namespace


#if ZEMTI_ADDRESS_SANITIZER
// The address sanitizer owns operator new and delete (and checks that they
// pair up), so the allocations are watched through its allocation hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, std::size_t size) { NoteAllocation(size); }
void OnFree(const volatile void*) {}
// Initialising this global installs the hooks during static initialisation, before any test runs.
[[maybe_unused]] const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
// Every plain and array form goes through malloc and free, so each delete
// pairs with the new that made the block (the aligned forms keep the
// library's own pair).
void* operator new(std::size_t size) {
  NoteAllocation(size);
  // malloc(0) may return null, so a zero-byte request asks for one byte and still gets a distinct
  // pointer; a null result throws std::bad_alloc as the standard operator new must.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The nothrow form returns null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  NoteAllocation(size);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
// Each delete frees with free, matching the malloc in the replaced new forms.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace tesk::filetests {
namespace {

// Builds packs byte by byte, including ones no writer would make.
struct RawEntry {
  std::string path;
  std::uint32_t offset;
  std::uint32_t size;
};

// Layout: the 8-byte "HEADER!!", the header word and the index offset make a 16-byte header, so
// data starts at byte 16 and the index starts at 16 + data.size() with 9 filler bytes, then the
// entry count, each entry's path, offset and size, and 7 trailing bytes; entry offsets count from
// the start of the pack, so offset 16 is the first data byte.
std::string RawPack(std::uint32_t headerWord, const std::vector<RawEntry>& entries,
                    const std::string& data, std::uint32_t countOverride = 0) {
  std::ostringstream out;
  out.write("HEADER!!", 8);
  WriteU32(out, headerWord);
  const auto indexOffset = static_cast<std::uint32_t>(16 + data.size());
  WriteU32(out, indexOffset);
  out << data;
  out.write("123456789", 9);
  // A non-zero countOverride writes a count that disagrees with the entries actually written.
  WriteU32(out, countOverride ? countOverride : static_cast<std::uint32_t>(entries.size()));
  for (const RawEntry& e : entries) {
    WriteBinary(out, e.path);
    WriteU32(out, e.offset);
    WriteU32(out, e.size);
  }
  out.write("1234567", 7);
  return out.str();
}

class PackFixture : public ::testing::Test {
 protected:
  void SetUp() override { fs.AddDirectoryTree("GamePath", temp / "game", false); }
  PackFile* Mount(const std::string& name, const std::string& bytes) {
    WriteNative(temp / ("game/" + name), bytes);
    // The same file name is rewritten between mounts, so the GamePath trees drop their caches
    // before the new bytes are mounted.
    fs.ClearCacheOfGamePath();
    // The cast relies on AddPackFile returning the PackFile tree it created.
    return static_cast<PackFile*>(fs.AddPackFile("GameDataPath", TeskPath("GamePath", name)));
  }
  struct Fs : TestFileSystem {
    void ClearCacheOfGamePath() {
      for (FileTree* tree : *GetTreesForAlias(TeskPath("GamePath", ""))) tree->ClearCache();
    }
  };
  TempFolder temp;
  Fs fs;
};

TEST_F(PackFixture, WrittenPackReadsBack) {
  PackWriter writer;
  writer.AddFile("locale/strings/English.txt", "#A \"a\"");
  writer.AddFile("empty.bin", "");
  std::string bytes;
  ASSERT_TRUE(writer.Build(bytes));
  PackFile* pack = Mount("data.npk", bytes);
  EXPECT_EQ(pack->GetEntryCount(), 2u);
  // Lookups ignore case: the path is written with another case than the stored name.
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "LOCALE/strings/english.TXT")), "#A \"a\"");
  TeskFileBinary empty(TeskPath("GameDataPath", "empty.bin"), kOpenRead);
  ASSERT_TRUE(empty.IsOpen());
  EXPECT_EQ(empty.GetSize(), 0u);
  std::string text = "x";
  // Reading an empty entry succeeds and empties the string, so the "x" is gone.
  EXPECT_TRUE(empty.ReadAll(text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(pack->GetRootPath(), temp / "game/data.npk");
}

TEST_F(PackFixture, TextModeReadsCrLfAsLf) {
  PackWriter writer;
  writer.AddFile("Default.cfg", "a 1\r\nb 2\r\n\rc\r");
  std::string bytes;
  ASSERT_TRUE(writer.Build(bytes));
  Mount("data.npk", bytes);
  TeskFileText text(TeskPath("GameDataPath", "default.cfg"), kOpenRead);
  std::string got;
  ASSERT_TRUE(text.ReadAll(got));
  // Only CR LF pairs become LF; the lone CRs are kept, so 13 bytes read as 11 characters, and the
  // text-mode size matches the converted length.
  EXPECT_EQ(got, "a 1\nb 2\n\rc\r");
  EXPECT_EQ(text.GetSize(), got.size());
  // Reading through the alias in binary gives the bytes unchanged.
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "Default.cfg")), "a 1\r\nb 2\r\n\rc\r");
}

TEST_F(PackFixture, NonZeroHeaderWordMountsEmpty) {
  // A header word other than 0 gives an empty pack even though the index is valid.
  PackFile* pack = Mount("p.npk", RawPack(1, {{"a.txt", 16, 1}}, "x"));
  EXPECT_EQ(pack->GetEntryCount(), 0u);
  EXPECT_FALSE(fs.DoesFileExist(TeskPath("GameDataPath", "a.txt")));
  EXPECT_TRUE(fs.GetFileList(TeskPath("GameDataPath", ""), ".*", true, kListBoth).empty());
}

TEST_F(PackFixture, BackslashNamesAndCase) {
  // A leading backslash and backslash separators are read as folder separators, and lookups ignore
  // case.
  Mount("p.npk", RawPack(0, {{"\\Data\\Levels\\A.lvl", 16, 3}}, "lvl"));
  EXPECT_TRUE(fs.DoesFileExist(TeskPath("GameDataPath", "data/levels/a.LVL")));
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "data/levels/a.LVL")), "lvl");
}

TEST_F(PackFixture, DirectoriesAreImpliedByFiles) {
  PackFile* pack = Mount("p.npk", RawPack(0, {{"a/b/c.txt", 16, 1}}, "c"));
  auto dir = [&](const char* n) { return pack->DoesDirectoryExist(TeskPath("GameDataPath", n)); };
  auto file = [&](const char* n) { return pack->DoesFileExist(TeskPath("GameDataPath", n)); };
  EXPECT_TRUE(dir("a"));
  EXPECT_TRUE(dir("A/B"));
  // The root of the pack is not reported as a directory.
  EXPECT_FALSE(dir(""));
  EXPECT_TRUE(file("a/b/c.txt"));
  EXPECT_FALSE(file("a/b"));
  std::set<std::string> folders, files;
  pack->GetFileList(TeskPath("GameDataPath", "a"), &folders, &files);
  EXPECT_EQ(folders, (std::set<std::string>{"b"}));
  EXPECT_TRUE(files.empty());
  folders.clear();
  pack->GetFileList(TeskPath("GameDataPath", ""), &folders, &files);
  EXPECT_EQ(folders, (std::set<std::string>{"a"}));
  std::string out;
  // Reading or opening a directory path fails.
  EXPECT_FALSE(pack->ReadFile(TeskPath("GameDataPath", "a/b"), out));
  EXPECT_EQ(pack->Open(TeskPath("GameDataPath", "a/b"), kOpenRead), nullptr);
}

TEST_F(PackFixture, LaterEntryOfTheSameNameWins) {
  std::string data(200, '.');
  // Data starts at byte 16, so offset 100 is data index 84 and offset 200 is index 184.
  data.replace(100 - 16, 5, "first");
  data.replace(200 - 16, 6, "second");
  data += std::string(20, '.');
  // "X.TXT" is the same name as "x.txt" in another case, and the later entry wins.
  Mount("p.npk", RawPack(0, {{"x.txt", 100, 5}, {"X.TXT", 200, 6}}, data));
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "x.txt")), "second");
}

TEST_F(PackFixture, FileAndFolderOfOneName) {
  // "D" is at byte 16 and "F" at byte 17; "dir" is both a file and the folder holding f.txt.
  Mount("p.npk", RawPack(0, {{"dir", 16, 1}, {"dir/f.txt", 17, 1}}, "DF"));
  EXPECT_TRUE(fs.DoesFileExist(TeskPath("GameDataPath", "dir")));
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "dir")), "D");
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "dir/f.txt")), "F");
  auto listed = fs.GetFileList(TeskPath("GameDataPath", "dir"), ".*", false, kListFiles);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.begin()->GetRelativePath(), "dir/f.txt");
}

TEST_F(PackFixture, PackInsidePackReportsTheOuterFile) {
  // The inner pack's entry lies at offset 40 of the inner pack, which lies
  // at offset 5000 of the outer pack.
  std::string innerData(24, '-');
  // 24 dashes put "inner-file" at inner byte 40 (16 + 24).
  innerData += "inner-file";
  const std::string inner = RawPack(0, {{"deep.txt", 40, 10}}, innerData);
  ASSERT_EQ(inner.substr(40, 10), "inner-file");
  // 4,984 dots after the 16-byte header start the inner pack at outer byte 5000.
  std::string outerData(5000 - 16, '.');
  outerData += inner;
  Mount("outer.npk", RawPack(0, {{"inner.npk", 5000, static_cast<std::uint32_t>(inner.size())}},
                             outerData));
  // The inner pack is mounted from a path inside the alias it is added to.
  fs.AddPackFile("GameDataPath", TeskPath("GameDataPath", "inner.npk"));
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "deep.txt")), "inner-file");
  std::string name;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  ASSERT_TRUE(fs.GetRealFileLocation(TeskPath("GameDataPath", "deep.txt"), &name, &offset, &size));
  EXPECT_EQ(name, temp / "game/outer.npk");
  // The real location adds the offsets: 5000 + 40 = 5040 in the outer file.
  EXPECT_EQ(offset, 5040u);
  EXPECT_EQ(size, 10u);
}

TEST_F(PackFixture, PackHoldingItselfEndsTheLocationSearch) {
  // self.npk lists an entry "self.npk" covering its own bytes, and is
  // mounted from the alias it serves.
  std::string self = RawPack(0, {{"self.npk", 0, 0}}, "");
  self = RawPack(0, {{"self.npk", 0, static_cast<std::uint32_t>(self.size())}}, "");
  std::string outerData(100 - 16, '.');
  outerData += self;
  Mount("outer.npk", RawPack(0, {{"self.npk", 100, static_cast<std::uint32_t>(self.size())}},
                             outerData));
  fs.AddPackFile("GameDataPath", TeskPath("GameDataPath", "self.npk"));
  std::string name;
  std::uint64_t offset = 0;
  // The call must return even though self.npk lists an entry of its own name; its result is not
  // checked.
  fs.GetRealFileLocation(TeskPath("GameDataPath", "self.npk"), &name, &offset, nullptr);
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "self.npk")), self);
}

TEST_F(PackFixture, DamagedPacksMountEmptyWithoutLargeAllocations) {
  std::string hugePath;
  {
    std::ostringstream out;
    // Index offset 16, the 9 filler bytes, a count of 1, then a path length near 4 GiB followed by
    // only three bytes.
    out.write("HEADER!!", 8);
    WriteU32(out, 0);
    WriteU32(out, 16);
    out.write("123456789", 9);
    WriteU32(out, 1);
    WriteU32(out, 0xFFFFFF00u);  // path length
    out << "abc";
    hugePath = out.str();
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case claims more than the file holds: a count, a path length, an offset or a size past
  // the end, a path over 4,095 bytes, a header of 4 bytes, or a count of 2 in a pack cut to 50
  // bytes.
  const std::vector<Case> cases = {
      {"huge entry count", RawPack(0, {{"a", 16, 1}}, "x", 0x7FFFFFFFu)},
      {"huge path length", hugePath},
      {"path longer than 4095", RawPack(0, {{std::string(4096, 'p'), 16, 1}}, "x")},
      {"offset past the end", RawPack(0, {{"a", 0xFFFFFFF0u, 1}}, "x")},
      {"size past the end", RawPack(0, {{"a", 16, 0xFFFFFF}}, "x")},
      {"index offset past the end", std::string("HEADER!!\0\0\0\0\xff\xff\xff\x0f", 16)},
      {"header cut short", std::string("HEAD")},
      {"entries cut short", RawPack(0, {{"a", 16, 1}}, "x", 2).substr(0, 50)},
  };
  // The tracking itself sees a large block.
  g_largestAllocation = 0;
  g_trackAllocations = true;
  // A 2 MiB block must show up in the tracked maximum, so a small maximum below means the reader
  // truly allocated little.
  auto control = std::make_unique<std::vector<char>>(2u << 20);
  g_trackAllocations = false;
  ASSERT_GE(g_largestAllocation.load(), control->size());
  control.reset();
  for (const Case& c : cases) {
    LogCapture log;
    g_largestAllocation = 0;
    g_trackAllocations = true;
    PackFile* pack = Mount("bad.npk", c.bytes);
    g_trackAllocations = false;
    EXPECT_EQ(pack->GetEntryCount(), 0u) << c.name;
    EXPECT_FALSE(fs.DoesFileExist(TeskPath("GameDataPath", "a"))) << c.name;
    // No allocation while mounting a damaged pack reaches 1 MiB.
    EXPECT_LT(g_largestAllocation.load(), 1u << 20) << c.name;
    // The report names the pack by its alias path.
    EXPECT_TRUE(log.Contains("GamePath:/bad.npk")) << c.name;
    // Removing the trees gives each case an empty GameDataPath.
    fs.RemoveTreesForAlias("GameDataPath");
  }
}

// Every truncation and every single damaged byte of a small pack: the pack
// either mounts empty or serves each entry it lists whole.
TEST_F(PackFixture, CutOrDamagedPacksNeverServeBrokenEntries) {
  PackWriter writer;
  writer.AddFile("a.txt", "alpha");
  writer.AddFile("dir/b.txt", "bravo!");
  writer.AddFile("dir/sub/c.bin", std::string("\0c\0", 3));
  std::string good;
  ASSERT_TRUE(writer.Build(good));
  std::vector<std::string> variants;
  // Every prefix of the good pack, from empty up to one byte short.
  for (std::size_t n = 0; n < good.size(); ++n) variants.push_back(good.substr(0, n));
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string damaged = good;
    // XOR with 0xA5 changes four bits of one byte; every byte of the pack is damaged in turn.
    damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
    variants.push_back(damaged);
  }
  // Captures the reports the damaged variants produce.
  LogCapture quiet;
  for (std::size_t v = 0; v < variants.size(); ++v) {
    auto* pack = Mount("bad.npk", variants[v]);
    const auto listed = fs.GetFileList(TeskPath("GameDataPath", ""), ".*", true, kListFiles);
    // Every file listed must be an entry of the pack, and the two counts must agree.
    EXPECT_EQ(listed.size(), pack->GetEntryCount()) << "variant " << v;
    for (const TeskPath& path : listed) {
      const PackEntry* entry = pack->FindEntry(path);
      ASSERT_NE(entry, nullptr) << "variant " << v << " " << path.GetRelativePath();
      // Widening to 64 bits keeps offset + size from wrapping before it is compared with the file
      // length.
      EXPECT_LE(std::uint64_t{entry->offset} + entry->size, variants[v].size()) << "variant " << v;
      TeskFileBinary file(path, kOpenRead);
      std::string bytes;
      ASSERT_TRUE(file.IsOpen()) << "variant " << v;
      EXPECT_TRUE(file.ReadAll(bytes)) << "variant " << v;
      // Each listed entry reads back whole, at the size its index gives.
      EXPECT_EQ(bytes.size(), entry->size) << "variant " << v;
    }
    fs.RemoveTreesForAlias("GameDataPath");
  }
  // The undamaged pack itself serves all three.
  Mount("good.npk", good);
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "DIR/b.txt")), "bravo!");
  EXPECT_EQ(ReadThrough(TeskPath("GameDataPath", "dir/sub/c.bin")), std::string("\0c\0", 3));
}

TEST_F(PackFixture, UnreadablePackMountsEmpty) {
  LogCapture log;
  // A pack that cannot be opened still returns an empty tree and reports it.
  auto* pack = static_cast<PackFile*>(
      fs.AddPackFile("GameDataPath", TeskPath("GamePath", "missing.npk")));
  EXPECT_EQ(pack->GetEntryCount(), 0u);
  EXPECT_TRUE(log.Contains("could not be opened"));
  // A folder named like a pack also mounts empty.
  std::filesystem::create_directories(temp / "game/folder.npk");
  pack = static_cast<PackFile*>(fs.AddPackFile("GameDataPath", TeskPath("GamePath", "folder.npk")));
  EXPECT_EQ(pack->GetEntryCount(), 0u);
  ASSERT_NE(fs.GetTreesForAlias(TeskPath("GameDataPath", "")), nullptr);
  // Both empty trees stay mounted under GameDataPath.
  EXPECT_EQ(fs.GetTreesForAlias(TeskPath("GameDataPath", ""))->size(), 2u);
}

}  // namespace
}  // namespace tesk::filetests
