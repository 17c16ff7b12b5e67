// Localized strings: loading, key expansion, references and number formats.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <thread>

#include "engine/core/StringHelpers.h"
#include "engine/data/LocalizedString.h"
#include "platform/win32/tests/files/FileTestSupport.h"

namespace tesk::filetests {
namespace {

// Each test starts from a freshly written set of string files under a temporary data folder and an
// emptied table, so the first lookup in a test reads these files and no table left by an earlier
// test.
class LocalizedFixture : public ::testing::Test {
 protected:
  LocalizedFixture() {
    // English.txt holds the two delimiters, the keys the cases use, a key given twice (#Twice),
    // references to itself and to each other (#Self, #Ping and #Pong), a three-step chain that
    // ends in a key no file holds, and an entry whose text is a two-byte UTF-8 sequence.
    Write("English.txt",
          "#ThousandDelimiter \",\"\n#DecimalDelimiter \".\"\n#Points \"Punkte\"\n"
          "#A \"a\" #B \"b\"\n#A_b9 \"ab9\"\n"
          "#Greeting \"Hello [#Name]\" // comment\n#Name \"Kim\"\n"
          "#Twice \"first\"\n#Twice \"second\"\n#Quote \"say \\\"hi\\\"\"\n"
          "#Self \"me [#Self]\"\n#Ping \"ping [#Pong]\"\n#Pong \"pong [#Ping]\"\n"
          "#Deep0 \"0[#Deep1]\"\n#Deep1 \"1[#Deep2]\"\n#Deep2 \"2[#Missing]\"\n"
          "#Umlaut \"\xC3\xBC\"\n");
    // The cases expect #Twice to read "menus", so this file's entry wins over both #Twice lines of
    // English.txt, and they expect #Menu to read "Start", so neither French.txt nor Englishx.dat
    // supplies the text shown.
    Write("English_menus.txt", "#Menu \"Start\"\n#Twice \"menus\"\n");
    Write("French.txt", "#Menu \"Commencer\"\n");
    Write("Englishx.dat", "#Menu \"wrong\"\n");
    fs.AddDirectoryTree("GameDataPath", temp / "data", false);
    fs.SetReady(true);
    // Emptying the table after the tree is mounted and marked ready means the next lookup loads
    // from this test's folder.
    DeleteLocalizedStringTable();
  }
  // Emptying the table again keeps this fixture's strings from reaching any later test.
  ~LocalizedFixture() override { DeleteLocalizedStringTable(); }
  void Write(const std::string& name, const std::string& text) {
    // Strings are read from locale/strings under GameDataPath; the log report checked later names
    // the file by that relative path.
    WriteNative(temp / ("data/locale/strings/" + name), text);
  }

  TempFolder temp;
  TestFileSystem fs;
};

TEST_F(LocalizedFixture, KeysExpandInsideText) {
  struct Case {
    const char* text;
    std::u16string expected;
  };
  // Traces: "#A_b9." matches the whole key "#A_b9" and stops at the dot; a "#" with nothing after
  // it ("100#") and an unknown key ("#Nope!") stay as written; "#Self" expands once and its inner
  // reference stays; "#Deep0" gives "0" + "1" + "2" and then "[#Missing]" as written.
  const std::vector<Case> cases = {
      {"Score: #Points pts", u"Score: Punkte pts"},
      {"#A#B", u"ab"},
      {"#A_b9.", u"ab9."},
      {"100#", u"100#"},
      {"#Nope!", u"#Nope!"},
      {"#Greeting", u"Hello Kim"},
      {"#Twice", u"menus"},
      {"#Quote", u"say \"hi\""},
      {"#Menu", u"Start"},
      {"#Umlaut", u"\u00FC"},
      {"#Self", u"me [#Self]"},
      {"#Deep0", u"012[#Missing]"},
      // Text around the keys is UTF-8, as the level editor and the data
      // files write it; a byte that is no part of a whole UTF-8 sequence
      // shows as its Latin-1 letter, as 8-bit text always did.
      {"Caf\xC3\xA9 ok", u"Caf\u00E9 ok"},
      {"\xE2\x82\xAC#Points\xC3\xBC", u"\u20ACPunkte\u00FC"},
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
      {"Caf\xE9 ok", u"Caf\u00E9 ok"},
      {"cut \xC3", u"cut \u00C3"},
      {"\xC3#Points", u"\u00C3Punkte"},
      {"over-long \xC0\xAF", u"over-long \u00C0\u00AF"},
      {"surrogate \xED\xA0\x80", u"surrogate \u00ED\u00A0\u0080"},
  };
  // Streaming the input text names the failing case in the report.
  for (const Case& c : cases) EXPECT_EQ(ExpandLocalizedText(c.text), c.expected) << c.text;
  EXPECT_EQ(LocalizedString("#Points"), u"Punkte");
  const UnicodeString ping = LookupLocalizedString("#Ping");
  // A reference back to an entry that is already being expanded stays as written: #Ping pastes
  // #Pong, whose "[#Ping]" is left, giving "ping pong [#Ping]".
  EXPECT_EQ(ping, u"ping pong [#Ping]");
  EXPECT_EQ(LookupLocalizedString("#Pong"), u"pong ping [#Pong]");
}

TEST_F(LocalizedFixture, NumbersUseTheLocalizedDelimiters) {
  // Digits are grouped by threes from the right with the file's "," and the sign stays in front,
  // so -1234567 gives "-1,234,567"; 999 and 0 have no group and get no delimiter.
  EXPECT_EQ(FormatLocalizedInt(-1234567, "%d"), u"-1,234,567");
  EXPECT_EQ(FormatLocalizedInt(999, "%d"), u"999");
  EXPECT_EQ(FormatLocalizedInt(0, "%d"), u"0");
  // For floats only the integer part is grouped and the "." delimiter comes from the file: 1234.5
  // gives "1,234.5".
  EXPECT_EQ(FormatLocalizedFloat(1234.5, "%.1f"), u"1,234.5");
  EXPECT_EQ(FormatLocalizedFloat(-12345.5, "%.1f"), u"-12,345.5");
  EXPECT_EQ(FormatLocalizedUnsigned(1000u, "%u"), u"1,000");
  EXPECT_EQ(FormatLocalizedUnsigned(4000000000u, "%u"), u"4,000,000,000");
  // The number is formatted and the keys in the format are expanded, giving "3 Punkte".
  EXPECT_EQ(FormatLocalizedString("%d #Points", 3), u"3 Punkte");
  // The count goes by magnitude: 999.9 has no full group, -1000 has one, 1e6 has two.
  EXPECT_EQ(CountThousandGroups(999.9), 0);
  EXPECT_EQ(CountThousandGroups(-1000), 1);
  EXPECT_EQ(CountThousandGroups(1e6), 2);
}

TEST_F(LocalizedFixture, MalformedEntriesAreReportedAndSkipped) {
  // Written after the fixture's constructor but before the first lookup, so it is read along with
  // the other files.
  Write("English_broken.txt",
        "#Before \"ok\"\n#Bad no-quote\n#After \"fine\"\n#Open \"runs off\n#Utf \"\xFF\"\n"
        "#Last \"last\"\n");
  LogCapture log;
  // Entries before and after a bad line still load, and #Menu shows that the other files are still
  // read.
  EXPECT_EQ(ExpandLocalizedText("#Before #After #Last #Menu"), u"ok fine last Start");
  for (const char* key : {"#Bad", "#Open", "#Utf"}) {
    // A skipped entry is not in the table, so its key shows as its own name.
    EXPECT_EQ(LookupLocalizedString(key), WidenString(key)) << key;
  }
  // The three reports: the line with no quoted text, by line number and file; the quoted text that
  // runs off its line; and the 0xFF byte, which is no valid UTF-8.
  for (const char* report : {"line 2 of buffer \"locale/strings/English_broken.txt\"",
                             "Illegal EOL found inside quoted string.",
                             "Invalid character code #255"}) {
    EXPECT_TRUE(log.Contains(report)) << report;
  }
}

TEST_F(LocalizedFixture, ReferencesThatMultiplyStopAtALengthLimit) {
  // Each level refers to the next ten times: fully expanded, #Fan0 would be
  // 10^12 characters long.
  std::string file;
  // Levels 0 to 11 each hold ten references to the next level; #Fan12 is a single "x", so #Fan11
  // is 10 characters and each level above it multiplies by ten.
  for (int level = 0; level < 12; ++level) {
    file += "#Fan" + std::to_string(level) + " \"";
    for (int k = 0; k < 10; ++k) file += "[#Fan" + std::to_string(level + 1) + "]";
    file += "\"\n";
  }
  // 100,000 '[' with no key after them must stay as they are: the check below expects the same
  // length back.
  file += "#Fan12 \"x\"\n#Brackets \"" + std::string(100000, '[') + "\"\n";
  Write("English_fan.txt", file);
  LogCapture log;
  const UnicodeString fan = LookupLocalizedString("#Fan0");
  // The text is cut between 65,536 and 1,048,576 characters instead of growing to 10^12.
  EXPECT_GT(fan.size(), 1u << 16);
  EXPECT_LT(fan.size(), 1u << 20);
  EXPECT_EQ(fan.substr(0, 3), u"xxx");
  EXPECT_TRUE(log.Contains("Localized text '#Fan0' grows too long"));
  // #Fan11 is ten copies of "x", far under the limit, so it expands in full.
  EXPECT_EQ(LookupLocalizedString("#Fan11"), UnicodeString(10, u'x'));
  EXPECT_EQ(LookupLocalizedString("#Brackets").size(), 100000u);
}

TEST_F(LocalizedFixture, ManyTextsPastingOneLongTextStayWithinATotal) {
  // #T3 expands to 70,000 characters; 12,000 entries paste it. In full that
  // would be 840 million characters: the pasting stops at a total, the
  // later references stay as written, and the table stays small.
  std::string file = "#T0 \"" + std::string(100, 'x') + "\"\n";
  // Sizes: #T0 is 100 characters, #T1 ten of them is 1,000, #T2 is 10,000, and #T3 seven copies of
  // #T2 is 70,000.
  file += "#T1 \"" + std::string() + "[#T0][#T0][#T0][#T0][#T0][#T0][#T0][#T0][#T0][#T0]\"\n";
  file += "#T2 \"[#T1][#T1][#T1][#T1][#T1][#T1][#T1][#T1][#T1][#T1]\"\n";
  file += "#T3 \"[#T2][#T2][#T2][#T2][#T2][#T2][#T2]\"\n";
  for (int n = 0; n < 12000; ++n) {
    char key[16];
    // Zero-padded keys run from "#E00000" to "#E11999", the names the checks below use.
    std::snprintf(key, sizeof key, "#E%05d", n);
    file += std::string(key) + " \"[#T3]\"\n";
  }
  // Each "#Ennnnn" line is 16 bytes, so 12,000 of them alone make 192,000; this confirms the file
  // was built as planned.
  ASSERT_GT(file.size(), 190000u);
  Write("English_many.txt", file);
  LogCapture log;
  const std::map<std::string, UnicodeString> table = GetLocalizedStringTable();
  std::size_t total = 0;
  for (const auto& [key, text] : table) total += text.size();
  // 40 << 20 is 41,943,040 characters, far below the 840 million of a full expansion.
  EXPECT_LT(total, std::size_t{40} << 20);
  EXPECT_EQ(table.at("#T3").size(), 70000u);
  EXPECT_EQ(table.at("#E00000").size(), 70000u) << "the first texts are pasted in full";
  EXPECT_EQ(table.at("#E11999"), u"[#T3]") << "the last ones are left as written";
  EXPECT_TRUE(log.Contains("the remaining references are left as written")) << log.All();
}

TEST_F(LocalizedFixture, ChainDeeperThanTheLimitIsFinishedOnceForEveryReference) {
  // #C00 -> #C01 -> ... -> #C17: one level deeper than references expand.
  // The text at the limit is finished as written, once, and every entry
  // referring into the chain pastes the same finished texts.
  std::string file;
  for (int n = 0; n <= 17; ++n) {
    char line[64];
    // For n = 12 this writes #C12 "2[#C13]"; #C17 refers to #C18, which no line defines.
    std::snprintf(line, sizeof line, "#C%02d \"%d[#C%02d]\"\n", n, n % 10, n + 1);
    file += line;
  }
  for (int n = 0; n < 2500; ++n) {
    // The entries refer to #C00, #C01 and #C02 in turn.
    file += "#R" + std::to_string(n) + " \"[#C0" + std::to_string(n % 3) + "]\"\n";
  }
  ASSERT_GT(file.size(), 38000u);
  Write("English_chain.txt", file);
  const std::map<std::string, UnicodeString> table = GetLocalizedStringTable();
  // Sixteen levels are pasted in full (digits 0 to 5 repeat after 9), and #C16 is pasted as
  // written, so "[#C17]" is left at the end.
  EXPECT_EQ(table.at("#C00"), u"0123456789012345" u"6[#C17]");
  EXPECT_EQ(table.at("#C16"), u"6[#C17]") << "finished as written when the chain reached it";
  EXPECT_EQ(table.at("#C17"), u"7[#C18]");
  for (int n = 0; n < 2500; ++n) {
    const std::string target = "#C0" + std::to_string(n % 3);
    EXPECT_EQ(table.at("#R" + std::to_string(n)), table.at(target)) << n;
  }
}

TEST_F(LocalizedFixture, FirstUseFromManyThreadsLoadsOnce) {
  std::vector<std::thread> threads;
  std::vector<UnicodeString> results(8);
  for (int i = 0; i < 8; ++i) {
    // Each thread writes only its own slot of results, so the threads share nothing but the string
    // table.
    threads.emplace_back([&results, i] {
      for (int k = 0; k < 200; ++k) {
        results[i] = LookupLocalizedString("#Points");
        // A different missing key on every call makes the threads add to the table while others
        // read it.
        LookupLocalizedString("#Missing" + std::to_string(i * 1000 + k));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const UnicodeString& r : results) EXPECT_EQ(r, u"Punkte");
  // 7 * 1000 + 199 is the last key of the last thread; its presence shows that a missing key that
  // was looked up is kept in the table.
  EXPECT_EQ(GetLocalizedStringTable().count("#Missing7199"), 1u);
}

TEST_F(LocalizedFixture, LookupsBeforeTheFileSystemRunsDoNotFreezeAnEmptyTable) {
  // While the file system is not ready, the lookup returns the key as written; the next lookup
  // after it is ready must still read the files.
  fs.SetReady(false);
  EXPECT_EQ(LookupLocalizedString("#Points"), u"#Points");
  fs.SetReady(true);
  EXPECT_EQ(LookupLocalizedString("#Points"), u"Punkte");
}

// A key no file holds shows as its own name and is told of in the log once,
// whether it was first asked for before the files were read or after; keys
// the files hold, and a "#" alone, are not.
TEST_F(LocalizedFixture, AMissingKeyIsLoggedOnceWhenItShowsAsItsName) {
  const std::string early = "Localized string '#Early' is missing";
  const std::string absent = "Localized string '#Absent' is missing";
  LogCapture log;
  // Lookups before the files are read must not report a key as missing, since #Points would turn
  // out to exist.
  fs.SetReady(false);
  EXPECT_EQ(LookupLocalizedString("#Early"), u"#Early");
  EXPECT_EQ(LookupLocalizedString("#Points"), u"#Points");
  EXPECT_FALSE(log.Contains(early)) << "the files are not read yet";
  fs.SetReady(true);
  // #Absent and #Early are asked for again after this line, so each is looked up more than once
  // but must be reported a single time; "#Points" and the bare "#" are never reported.
  EXPECT_EQ(ExpandLocalizedText("#Points, #Absent, #Early and 100#"), u"Punkte, #Absent, #Early and 100#");
  EXPECT_EQ(LookupLocalizedString("#Absent"), u"#Absent");
  EXPECT_EQ(LookupLocalizedString("#Early"), u"#Early");
  std::size_t absentLines = 0, earlyLines = 0, otherLines = 0;
  // Any other "Localized string '" report fails the test and is printed.
  for (const std::string& line : log.Lines()) {
    if (line.find(absent) != std::string::npos) {
      ++absentLines;
    } else if (line.find(early) != std::string::npos) {
      ++earlyLines;
    } else if (line.find("Localized string '") != std::string::npos) {
      ++otherLines;
      ADD_FAILURE() << line;
    }
  }
  EXPECT_EQ(absentLines, 1u);
  EXPECT_EQ(earlyLines, 1u);
  EXPECT_EQ(otherLines, 0u);
}

}  // namespace
}  // namespace tesk::filetests

namespace tesk::filetests {
namespace {

// The shipped sample data formats numbers as the game shows them.
TEST(ShippedStringsTest, SampleDataHasTheDelimiters) {
  // The source root comes from ZEMTI_SOURCE_DIR when it is set; otherwise five parent_path steps
  // go from this file to the folder that holds "platform".
  const char* source = std::getenv("ZEMTI_SOURCE_DIR");
  const std::string root =
      source ? std::string(source)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path()
                   .parent_path().parent_path().string();
  TestFileSystem fs;
  fs.AddDirectoryTree("GameDataPath", root + "/data", false);
  fs.SetReady(true);
  // Emptying the table before and after makes this test read the shipped data and leaves none of
  // it for later tests.
  DeleteLocalizedStringTable();
  EXPECT_EQ(FormatLocalizedFloat(-12345.5, "%.1f"), u"-12,345.5");
  EXPECT_EQ(FormatLocalizedInt(1234567, "%d"), u"1,234,567");
  DeleteLocalizedStringTable();
}

}  // namespace
}  // namespace tesk::filetests
