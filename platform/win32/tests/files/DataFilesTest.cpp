// Data files with includes and the typed data-file parser.

#include <gtest/gtest.h>

#include "engine/core/TeskException.h"
#include "engine/core/Thread.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/data/GameDataParser.h"
#include "engine/data/ParseFile.h"
#include "engine/files/MemoryFileTree.h"
#include "platform/win32/tests/files/FileTestSupport.h"

namespace tesk::filetests {
namespace {

// Sets the message-box policy environment variable for as long as the object lives, then puts back
// whatever was there before. The tests below set "yes" when Parse should log an error and carry
// on, and "no" when they expect the error to leave Parse as an exception.
class ScopedMessageBoxPolicy {
 public:
  explicit ScopedMessageBoxPolicy(const char* policy) {
    // The old value is saved before it is overwritten, and m_had records that the variable existed
    // at all, so the destructor can tell "was never set" (unset it again) from "was set" (restore
    // the saved text).
    if (const char* old = std::getenv("ZEMTI_MSGBOX_POLICY")) m_old = old, m_had = true;
    setenv("ZEMTI_MSGBOX_POLICY", policy, 1);
  }
  ~ScopedMessageBoxPolicy() {
    if (m_had) {
      setenv("ZEMTI_MSGBOX_POLICY", m_old.c_str(), 1);
    } else {
      unsetenv("ZEMTI_MSGBOX_POLICY");
    }
  }

 private:
  std::string m_old;
  bool m_had = false;
};

// Maps the root "GameDataPath" onto the data folder of a fresh temporary directory and marks the
// file system ready. Every TeskPath("GameDataPath", x) in these tests then resolves to a file that
// Write created under temp/data.
class DataFixture : public ::testing::Test {
 protected:
  DataFixture() {
    fs.AddDirectoryTree("GameDataPath", temp / "data", false);
    fs.SetReady(true);
  }
  void Write(const std::string& relative, const std::string& text) {
    WriteNative(temp / ("data/" + relative), text);
  }
  // Opens the file with syntax errors reported rather than thrown; expand 0 returns the text
  // exactly as written, with comments and directives left in. A top-level file that cannot be
  // found does not throw here: IsValid is false and the caller sees "<invalid>".
  std::string Expanded(const std::string& relative, int expand = 1) {
    ParseFile file(TeskPath("GameDataPath", relative), ParseBuffer::kReportSyntaxErrors, expand);
    return file.IsValid() ? file.GetText() : "<invalid>";
  }
  // Returns the message of the TeskException that opening and expanding the file throws, or "<no
  // failure>" if it opens cleanly; the ParseFile itself is discarded.
  std::string FailureOf(const std::string& relative) {
    try {
      ParseFile file(TeskPath("GameDataPath", relative), ParseBuffer::kReportSyntaxErrors, 1);
    } catch (const TeskException& e) {
      return e.GetMessage();
    }
    return "<no failure>";
  }

  TempFolder temp;
  TestFileSystem fs;
};

// Expansion rules shown by the cases below: a UTF-8 byte-order mark is dropped, a line comment is
// cut but the space before it stays ("b // note" becomes "b "), only the lower-case directive is
// recognised, and text after the quoted name is kept. A path is resolved from the including file's
// folder (levels/main.txt reaches levels/sub/x.txt as "sub/x.txt"), the directive and its name may
// sit on different lines, and an empty or comment-only file expands to nothing.
TEST_F(DataFixture, IncludesExpandInPlace) {
  Write("plain.txt", "a\nb // note\n");
  Write("bom.txt", "\xEF\xBB\xBF" "a\nb // note\n");
  Write("incbom.txt", "#include \"bom.txt\"");
  Write("raw.txt", "x // c\n#include \"plain.txt\"\n");
  Write("upper.txt", "#INCLUDE \"plain.txt\"\n");
  Write("quoted.txt", "key \"#include \"plain.txt\"\"\n");
  Write("after.txt", "#include \"one.txt\" tail\n");
  Write("one.txt", "1");
  Write("levels/main.txt", "#include \"sub/x.txt\"\n");
  Write("levels/sub/x.txt", "inner");
  Write("root.txt", "#include \"levels/sub/x.txt\"");
  Write("n1.txt", "<#include \"n2.txt\">");
  Write("n2.txt", "[#include \"n3.txt\"]");
  Write("n3.txt", "(#include \"one.txt\")");
  Write("nextline.txt", "#include\n  \"one.txt\" tail\n");
  Write("empty.txt", "");
  Write("comment.txt", "// nothing but a note");
  Write("incempty.txt", "<#include \"empty.txt\"><#include \"comment.txt\">");
  struct Case {
    const char* file;
    int expand;
    std::string expected;
  };
  // Worked case: after.txt holds '#include "one.txt" tail\n'; the directive and its quoted name
  // are replaced by "1" and the rest of the line stays, giving "1 tail\n". In quoted.txt the
  // directive inside a quoted value is still expanded.
  const std::vector<Case> cases = {
      {"plain.txt", 1, "a\nb \n"},
      {"bom.txt", 1, "a\nb \n"},
      {"incbom.txt", 1, "a\nb \n"},
      {"raw.txt", 0, "x // c\n#include \"plain.txt\"\n"},
      {"upper.txt", 1, "#INCLUDE \"plain.txt\"\n"},
      {"quoted.txt", 1, "key \"a\nb \n\"\n"},
      {"after.txt", 1, "1 tail\n"},
      {"levels/main.txt", 1, "inner\n"},
      {"root.txt", 1, "inner"},
      {"n1.txt", 1, "<[(1)]>"},
      {"nextline.txt", 1, "1 tail\n"},
      {"empty.txt", 1, ""},
      {"comment.txt", 1, ""},
      {"incempty.txt", 1, "<><>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(c.file, c.expand), c.expected) << c.file;
  EXPECT_EQ(Expanded("missing.txt"), "<invalid>");
}

TEST_F(DataFixture, LineNumbersCountTheExpandedText) {
  Write("three.txt", "one\ntwo\nthree\n");
  Write("main.txt", "#include \"three.txt\"\nafter\n");
  ParseFile file(TeskPath("GameDataPath", "main.txt"), ParseBuffer::kReportSyntaxErrors, 1);
  // FindText returns -1 when the text is absent; asserting first keeps GetLineNumber from being
  // read at an unknown position.
  ASSERT_NE(file.FindText("after"), -1);
  EXPECT_EQ(file.GetLineNumber(), 5);  // the directive's own line feed stays
}

// A missing include differs from a missing top-level file: it is both logged, naming the including
// file, and raised as a TeskException.
TEST_F(DataFixture, MissingIncludeIsLoggedAndRaised) {
  Write("main.txt", "#include \"gone.txt\"\n");
  LogCapture log;
  const std::string failure = FailureOf("main.txt");
  EXPECT_NE(failure.find("Failed to include file gone.txt while parsing."), std::string::npos);
  EXPECT_TRUE(log.Contains("Could not find included file 'gone.txt' in file 'main.txt'."));
}

// The exception message spells out the chain of includes that closed the loop, starting from the
// file that was opened.
TEST_F(DataFixture, IncludeCyclesAreRefusedWithTheirChain) {
  Write("self.txt", "#include \"self.txt\"\n");
  Write("d.txt", "#include \"sub/e.txt\"\n");
  Write("sub/e.txt", "#include \"f.txt\"\n");
  Write("sub/f.txt", "#include \"../D.txt\"\n");
  EXPECT_NE(FailureOf("self.txt").find("self.txt -> self.txt"), std::string::npos);
  // "../D.txt" leaves sub/; the tree refuses it, so that chain ends as a
  // missing file. Within one folder a differently cased name is a cycle.
  Write("g.txt", "#include \"h.txt\"\n");
  // "G.TXT" names g.txt in the same folder, so the chain g -> h -> G.TXT is reported as a cycle
  // rather than as a missing file.
  Write("h.txt", "#include \"G.TXT\"\n");
  const std::string chain = FailureOf("g.txt");
  EXPECT_NE(chain.find("g.txt -> h.txt -> G.TXT"), std::string::npos) << chain;
}

// The limit counts every directive below the file that was read. l0 alone would reach 10 + 100 +
// ... + 1,000,000 directives, far past 1000, so the read is refused.
TEST_F(DataFixture, IncludesThatMultiplyStopAtALimit) {
  // Each level includes the next ten times: a million directives in all.
  for (int level = 0; level < 6; ++level) {
    std::string text;
    // Level n has ten directives for level n+1; l6.txt is the only leaf.
    for (int k = 0; k < 10; ++k) text += "#include \"l" + std::to_string(level + 1) + ".txt\"\n";
    Write("l" + std::to_string(level) + ".txt", text);
  }
  Write("l6.txt", "leaf");
  // Each l4 include brings 10 l5 files and 100 l6 files: 111 directives, 100 leaves. Two of them
  // make 222 directives and 200 leaves.
  Write("wide.txt", "#include \"l4.txt\"\n#include \"l4.txt\"\n");
  LogCapture log;
  EXPECT_NE(FailureOf("l0.txt").find("more than 1000 includes in all, below l0.txt"),
            std::string::npos);
  EXPECT_TRUE(log.Contains("Too many includes while reading 'l0.txt'."));
  // 2 x 111 directives fit, and the limit starts afresh for each file read.
  for (int reading = 0; reading < 2; ++reading) {
    const std::string text = Expanded("wide.txt");
    std::size_t leaves = 0;
    // Counts every occurrence of "leaf", resuming one character past each match so adjacent hits
    // are all found.
    for (std::size_t at = text.find("leaf"); at != std::string::npos; at = text.find("leaf", at + 1)) {
      ++leaves;
    }
    EXPECT_EQ(leaves, 200u);
  }
}

TEST_F(DataFixture, ManyIncludesExpandInOnePassWithinASizeLimit) {
  // A 25 KB file of 1000 directives, each including 8 KB of blanks: every
  // directive is replaced once and the search never starts over.
  Write("a.txt", std::string(8 * 1024 - 1, ' ') + "a");
  std::string main;
  // Each line is 25 characters, so 1000 of them make exactly 25,000 bytes.
  for (int n = 0; n < 1000; ++n) main += "#include \"a.txt\" // 8 KB\n";
  ASSERT_EQ(main.size(), 25000u);
  Write("many.txt", main);
  {
    ParseFile file(TeskPath("GameDataPath", "many.txt"), ParseBuffer::kReportSyntaxErrors, 1);
    ASSERT_TRUE(file.IsValid());
    // Each line becomes the 8192 bytes of a.txt, then the space left before the cut comment, then
    // the line feed: 8192 + 2 bytes per line.
    EXPECT_EQ(file.GetText().size(), 1000u * (8 * 1024 + 2));
    EXPECT_EQ(file.GetText().find("#include"), std::string::npos);
    ASSERT_EQ(file.FindText("a \n"), 8 * 1024 - 1);
    EXPECT_EQ(file.GetLineNumber(), 1);
  }

  // 1000 directives of 80 KB would make 80 MB: refused with a clear error
  // before the text grows past the limit.
  Write("big.txt", std::string(80 * 1024, 'b'));
  std::string huge;
  for (int n = 0; n < 1000; ++n) huge += "#include \"big.txt\"\n";
  Write("huge.txt", huge);
  LogCapture log;
  const std::string failure = FailureOf("huge.txt");
  EXPECT_NE(failure.find("the expanded text grows past 64 MiB, below huge.txt"), std::string::npos)
      << failure;
  EXPECT_TRUE(log.Contains("The text of 'huge.txt' grows past 64 MiB through its includes."));

  // Nested includes count at every level.
  std::string half;
  // One half.txt expands to 500 x 81,920 = 40,960,000 bytes, which fits alone. Two of them under
  // twohalves.txt make 81,920,000, so the size is added up across nesting levels.
  for (int n = 0; n < 500; ++n) half += "#include \"big.txt\"\n";
  Write("half.txt", half);
  Write("twohalves.txt", "#include \"half.txt\"\n#include \"half.txt\"\n");
  EXPECT_NE(FailureOf("twohalves.txt").find("grows past 64 MiB"), std::string::npos);
  // 500 copies of big.txt, each followed by its directive's line feed.
  EXPECT_EQ(Expanded("half.txt").size(), 500u * 80 * 1024 + 500u);

  // An included file longer than the expansion may grow is refused before
  // it is read (a sparse file: a gigabyte that takes no room on disk).
  Write("small.txt", "#include \"sparse.txt\"\n");
  Write("sparse.txt", "");
  // Grows the empty file to 2^30 bytes without writing data. The refusal in the message is decided
  // from the file's length alone.
  std::filesystem::resize_file(temp / "data/sparse.txt", std::uintmax_t{1} << 30);
  log.Mark();
  const std::string refused = FailureOf("small.txt");
  EXPECT_NE(refused.find("sparse.txt (1073741824 bytes long: the expanded text grows past 64 MiB, below "
                         "small.txt)"),
            std::string::npos)
      << refused;
  EXPECT_TRUE(log.Contains("The included file 'sparse.txt' in file 'small.txt' is 1073741824 bytes long, more "
                           "than the 67108864 bytes the expanded text may still grow; it is not read."))
      << ::testing::PrintToString(log.Texts());
}

// Under a bound of its own (the player's script files) the whole expanded
// text keeps within it, the file's own lines after its last include too.
TEST_F(DataFixture, ABoundCoversTheWholeExpandedText) {
  Write("part.txt", std::string(600, 'p'));
  Write("two.txt", "#include \"part.txt\"\n#include \"part.txt\"\n");
  Write("tail.txt", "#include \"part.txt\"\n" + std::string(600, 't'));
  Write("one.txt", "#include \"part.txt\"\n");
  // While this bound object exists, it replaces the 64 MiB limit with 1000 bytes for the reads
  // below.
  ParseFile::ExpansionBound bound(1000);
  LogCapture log;
  // two.txt: 600 + 1 line feed, then the second 600-byte include would reach 1201, so part.txt is
  // refused by its length.
  EXPECT_NE(FailureOf("two.txt").find("part.txt (600 bytes long: the expanded text grows past 1000 bytes, "
                                      "below two.txt)"),
            std::string::npos);
  // tail.txt: its include fits (601 bytes), but its own 600 trailing bytes push the total past
  // 1000. The error names tail.txt itself and gives no length.
  EXPECT_NE(FailureOf("tail.txt").find("tail.txt (the expanded text grows past 1000 bytes, below tail.txt)"),
            std::string::npos);
  // 600 bytes plus the directive's line feed is 601, within the bound.
  EXPECT_EQ(Expanded("one.txt"), std::string(600, 'p') + "\n");
  Write("long.txt", std::string(1001, 'l'));
  Write("includeslong.txt", "#include \"long.txt\"\n");
  // A single file of 1001 bytes already exceeds the bound and is refused by its length.
  EXPECT_NE(FailureOf("includeslong.txt").find("long.txt (1001 bytes long"), std::string::npos);
}

// An include that names no file at all, where the file system answers for
// that name (an entry of a pack without a name): its text growing past the
// bound is refused in words as any other's.
TEST(IncludeBoundTest, AnIncludeOfNoNameThatGrowsPastTheBoundIsRefusedInWords) {
  MemoryFileSystem files;
  MemoryFileTree& data = files.AddMemoryTree("GameDataPath");
  // The tree answers for the empty name with 600 bytes; a.txt's 601 bytes before the directive
  // plus those 600 pass 1000.
  data.SetFile("", std::string(600, 'e'));
  data.SetFile("a.txt", std::string(600, 'a') + "\n#include \"\"\n");
  ParseFile::ExpansionBound bound(1000);
  // With expand 0 the constructor leaves the directive in place. ExpandIncludes then runs
  // separately, returns false and writes the failed include and the reason into its argument.
  ParseFile file(TeskPath("GameDataPath", "a.txt"), ParseBuffer::kReportSyntaxErrors, 0);
  ASSERT_TRUE(file.IsValid());
  std::string failed;
  EXPECT_FALSE(file.ExpandIncludes(failed));
  EXPECT_EQ(failed, " (the expanded text grows past 1000 bytes, below a.txt)");
}

// --- typed parser -------------------------------------------------------------

struct Parsed {
  // Each field starts at a sentinel, so a test can tell a key that was never set from one that
  // was. The list starts with "old" to show that a list key appends to what is already there.
  std::string name = "unset";
  int count = -1;
  float speed = -1;
  std::vector<std::string> list{"old"};
  int blockCalls = 0;
  int inner = -1;
  std::string failure;  // message of what left Parse, if anything
  std::string failureType;
};

// Parses text from a buffer that throws syntax errors and records any exception instead of letting
// it escape. Name is required or optional on request, and Block registers a handler that counts
// its calls and reads an "inner" key from the nested block through its own parser.
Parsed ParseText(const std::string& text, bool requireName = false, bool requireBlock = false) {
  Parsed out;
  ParseBuffer buffer(text, "test.txt", ParseBuffer::kThrowSyntaxErrors);
  GameDataParser parser(buffer);
  if (requireName) {
    parser.AddRequiredKey("Name", out.name);
  } else {
    parser.AddOptionalKey("Name", out.name);
  }
  parser.AddOptionalKey("Count", out.count);
  parser.AddOptionalKey("Speed", out.speed);
  parser.AddOptionalKey("List", out.list);
  auto block = [&out](ParseBuffer& b) {
    ++out.blockCalls;
    GameDataParser inner(b);
    inner.AddOptionalKey("inner", out.inner);
    inner.ParseBlock();
  };
  if (requireBlock) {
    parser.AddRequiredBlockHandler("Block", block);
  } else {
    parser.AddBlockHandler("Block", block);
  }
  // Catch clauses are tried in order, so failureType is set by the first clause whose type matches
  // the thrown exception.
  try {
    parser.Parse();
  } catch (const GameDataParser::ValidationError& e) {
    out.failure = e.GetMessage();
    out.failureType = "validation";
  } catch (const SyntaxErrorException& e) {
    out.failure = e.GetMessage();
    out.failureType = "syntax";
  } catch (const TeskException& e) {
    out.failure = e.GetMessage();
    out.failureType = "plain";
  }
  return out;
}

TEST(GameDataParserTest, WellFormedEntries) {
  ScopedMessageBoxPolicy policy("no");
  // Key names are matched regardless of case, a value may follow its key on the next line, 2.5e1
  // reads as 25, a quoted list entry keeps its inner space, and list entries are appended after
  // "old".
  Parsed p = ParseText("NAME kim count 3\nspeed\n2.5e1 list { a \"b c\" d } block { inner 7 }");
  EXPECT_EQ(p.failure, "");
  EXPECT_EQ(p.name, "kim");
  EXPECT_EQ(p.count, 3);
  EXPECT_FLOAT_EQ(p.speed, 25.0f);
  EXPECT_EQ(p.list, (std::vector<std::string>{"old", "a", "b c", "d"}));
  EXPECT_EQ(p.blockCalls, 1);
  EXPECT_EQ(p.inner, 7);
}

// Each case is parsed twice: once under "yes", where Parse must return with the values checked and
// the error logged, and once under "no", where the error must leave Parse with the expected kind
// and every listed piece of message.
TEST(GameDataParserTest, ReportedErrorsUnderBothAnswers) {
  struct Case {
    const char* name;
    std::string text;
    bool requireName, requireBlock;
    // With "yes": what the variables end as.
    std::function<void(const Parsed&)> checkContinued;
    // With "no": the message and kind of what leaves Parse.
    std::vector<std::string> declinedMessage;
    const char* declinedType;
  };
  const std::vector<Case> cases = {
      {"repeated key keeps the first value",
       "count 1\ncount 2 speed 9\nspeed 3", false, false,
       [](const Parsed& p) {
         EXPECT_EQ(p.count, 1);
         EXPECT_FLOAT_EQ(p.speed, 3.0f);
       },
       {"Validation error occured on line number 3 in file 'test.txt' on key 'count'",
        "Tried to set key 'count' more than once, ignoring."},
       "validation"},
      {"missing required key is named in lower case", "count 1", true, false,
       [](const Parsed& p) { EXPECT_EQ(p.count, 1); },
       {"Requirement check failure error occured on line number -1 in file 'test.txt'",
        "Required key 'name' has not been set!"},
       "validation"},
      {"unknown key before a block drops only its line", "bogus 1 2 {\ninner 5\n}\ncount 4",
       false, false,
       [](const Parsed& p) {
         EXPECT_EQ(p.count, 4);
         EXPECT_EQ(p.blockCalls, 0);
       },
       {"on key 'bogus'", "Unknown key 'bogus' with value ' 1 2 {'."}, "validation"},
      {"required block never met", "count 1", false, true, [](const Parsed&) {},
       {"Required key 'Block' has not been set!"}, "validation"},
      {"malformed number names key and line", "count 1\nspeed fast\ncount 2\nname kim", false,
       false,
       [](const Parsed& p) {
         EXPECT_EQ(p.name, "kim");
         EXPECT_FLOAT_EQ(p.speed, -1.0f);
       },
       {"Syntax error occured on line number 2 in file 'test.txt' on key 'speed'",
        "Couldn't find expected floating-point expression."},
       "syntax"},
      {"fraction for an integer", "count 1.5 speed 2\nname kim", false, false,
       [](const Parsed& p) {
         // The bad count leaves the sentinel -1 untouched, and parsing resumes at the next key,
         // "speed 2".
         EXPECT_EQ(p.count, -1);
         EXPECT_FLOAT_EQ(p.speed, 2.0f);
         EXPECT_EQ(p.name, "kim");
       },
       {"Syntax error occured on line number 1 in file 'test.txt' on key 'count'",
        "Couldn't find expected integer expression."},
       "syntax"},
      {"number running into letters", "speed 2x\ncount 3", false, false,
       [](const Parsed& p) {
         EXPECT_FLOAT_EQ(p.speed, -1.0f);
         EXPECT_EQ(p.count, 3);
       },
       {"on key 'speed'", "Couldn't find expected floating-point expression."}, "syntax"},
      {"block key ending the file", "count 1\nblock", false, false,
       [](const Parsed& p) {
         EXPECT_EQ(p.count, 1);
         EXPECT_EQ(p.blockCalls, 1);
       },
       {"Syntax error occured on line number", "in file 'test.txt' on key 'block'",
        "Unexpected end of the text."},
       "syntax"},
      {"integer overflow", "count 99999999999\nname kim", false, false,
       [](const Parsed& p) {
         EXPECT_EQ(p.count, -1);
         EXPECT_EQ(p.name, "kim");
       },
       {"on key 'count'", "out of range"}, "syntax"},
      // A number beyond a float's range would be kept as infinite, and the
      // file written from it could not be read again.
      {"number beyond a float", "speed 1e39\nname kim", false, false,
       [](const Parsed& p) {
         EXPECT_FLOAT_EQ(p.speed, -1.0f);
         EXPECT_EQ(p.name, "kim");
       },
       {"on line number 1 in file 'test.txt' on key 'speed'", "Number '1e39' is out of range."}, "syntax"},
      {"syntax error in a block value", "block {\ninner x\n\n}\nname kim", false, false,
       [](const Parsed& p) {
         EXPECT_EQ(p.blockCalls, 1);
         EXPECT_EQ(p.name, "kim");
       },
       {"on line number 2", "on key 'inner'", "Couldn't find expected integer expression."},
       "syntax"},
  };
  for (const Case& c : cases) {
    {
      ScopedMessageBoxPolicy policy("yes");
      LogCapture log;
      Parsed p = ParseText(c.text, c.requireName, c.requireBlock);
      EXPECT_EQ(p.failure, "") << c.name;
      c.checkContinued(p);
      bool logged = false;
      for (const std::string& line : log.Lines()) {
        // Only the last piece of the expected message, the error's own text, is looked for in the
        // log.
        if (line.find(c.declinedMessage.back()) != std::string::npos) logged = true;
      }
      EXPECT_TRUE(logged) << c.name;
    }
    {
      ScopedMessageBoxPolicy policy("no");
      Parsed p = ParseText(c.text, c.requireName, c.requireBlock);
      EXPECT_EQ(p.failureType, c.declinedType) << c.name;
      for (const std::string& piece : c.declinedMessage) {
        EXPECT_NE(p.failure.find(piece), std::string::npos) << c.name << ": " << p.failure;
      }
    }
  }
}

// With a buffer that reports syntax errors, a bad value leaves its variable unchanged and reading
// goes on. The quoted string broken by a line end loses only the name, and "speed 2" after it is
// still read.
TEST(GameDataParserTest, ValueErrorsInAReportingBufferAreReportedNotAsserted) {
  ScopedMessageBoxPolicy policy("yes");
  ParseBuffer buffer("count abc\nname \"open\nspeed 2", "m0.txt", ParseBuffer::kReportSyntaxErrors);
  int count = 5;
  std::string name = "unset";
  float speed = 0;
  GameDataParser parser(buffer);
  parser.AddOptionalKey("count", count);
  parser.AddOptionalKey("name", name);
  parser.AddOptionalKey("speed", speed);
  LogCapture log;
  EXPECT_NO_THROW(parser.Parse());
  EXPECT_EQ(count, 5);
  EXPECT_EQ(name, "unset");
  EXPECT_FLOAT_EQ(speed, 2.0f);
  EXPECT_TRUE(log.Contains("Illegal EOL found inside quoted string."));
}

// A list longer than a data file may hold: a file that throws its errors
// is refused at the first entry too many, naming the file, the line and the
// key; one that reports them keeps the first entries and reads on after
// the list.
TEST(GameDataParserTest, ListsLongerThanTheLimitAreReportedWithFileAndLine) {
  // 5000 entries against a limit of 4096, with a count key after the list to show where reading
  // resumes.
  std::string text = "list {\n";
  for (int i = 0; i < 5000; ++i) text += "Red\n";
  text += "}\ncount 4\n";
  {
    ScopedMessageBoxPolicy policy("no");
    Parsed p = ParseText(text);
    EXPECT_EQ(p.failureType, "syntax");
    EXPECT_NE(p.failure.find("line number 409"), std::string::npos) << p.failure;
    EXPECT_NE(p.failure.find("in file 'test.txt' on key 'list'"), std::string::npos) << p.failure;
    EXPECT_NE(p.failure.find("more than 4096 entries"), std::string::npos) << p.failure;
  }
  {
    ScopedMessageBoxPolicy policy("yes");
    ParseBuffer buffer(text, "m0.txt", ParseBuffer::kReportSyntaxErrors);
    std::vector<std::string> list;
    int count = 0;
    GameDataParser parser(buffer);
    parser.AddOptionalKey("list", list);
    parser.AddOptionalKey("count", count);
    LogCapture log;
    EXPECT_NO_THROW(parser.Parse());
    // In reporting mode the list keeps exactly the first kMaxDataListLength entries, and the count
    // after the list is still read.
    EXPECT_EQ(list.size(), kMaxDataListLength);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(log.Contains("more than 4096 entries")) << log.All();
    EXPECT_TRUE(log.Contains("'m0.txt'")) << log.All();
  }
}

// ParseBlock consumes the opening brace, the keys and the closing brace, and no more, so the
// caller's next token is the one after the block.
TEST(GameDataParserTest, BlockParserLeavesTheBufferAfterItsBrace) {
  ParseBuffer buffer("{ inner 3 } rest", "b.txt", ParseBuffer::kThrowSyntaxErrors);
  int inner = 0;
  GameDataParser parser(buffer);
  parser.AddRequiredKey("inner", inner);
  parser.ParseBlock();
  EXPECT_EQ(inner, 3);
  EXPECT_EQ(buffer.ReadToken(), "rest");
}

// A loader asked to stop (the game closing while it reads) stops at the
// next entry of the file it reads, with a line saying where; on a thread
// not asked to stop, the same file is read whole.
TEST(GameDataParserTest, AReaderOnALoaderAskedToStopStopsAtTheNextEntry) {
  // Parses three empty blocks on its own thread. When asked, it calls RequestStop after the first
  // block is handled, and the parser then ends before the second.
  class Reader : public ThreadRunnable {
   public:
    explicit Reader(bool stopAfterFirst) : m_stopAfterFirst(stopAfterFirst) {}
    void Run() override {
      ParseBuffer buffer("Block { }\nBlock { }\nBlock { }\n", "many.txt", ParseBuffer::kThrowSyntaxErrors);
      GameDataParser parser(buffer);
      parser.AddRequiredBlockHandler("Block", [this](ParseBuffer& block) {
        GameDataParser inner(block);
        inner.ParseBlock();
        ++blocks;
        if (m_stopAfterFirst) RequestStop();
      });
      parser.Parse();
    }
    int blocks = 0;

   private:
    bool m_stopAfterFirst;
  };
  // Each run waits for the thread to finish before checking how many blocks the handler counted.
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "asked to stop" : "not asked");
    Reader reader(stop);
    Thread thread(&reader, false, {}, "Reader");
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.Wait(-1));
    EXPECT_EQ(reader.blocks, stop ? 1 : 3);
  }
}

// Built from a path, the parser opens the file, expands its includes and drops comments, so keys
// can come from common.txt. A required key's callback is called once, with the value that was
// read.
TEST_F(DataFixture, ParserOfAFileNamesItAndReadsIncludes) {
  Write("shooter.txt", "#include \"common.txt\"\nSpeed 2 // fast\n");
  Write("common.txt", "Name \"big gun\"\n");
  std::string name;
  float speed = 0;
  std::vector<std::string> notified;
  GameDataParser parser(TeskPath("GameDataPath", "shooter.txt"));
  parser.AddRequiredKey<std::string>("name", name,
                                     [&](const std::string& v) { notified.push_back(v); });
  parser.AddRequiredKey("speed", speed);
  parser.Parse();
  EXPECT_EQ(name, "big gun");
  EXPECT_FLOAT_EQ(speed, 2.0f);
  EXPECT_EQ(notified, (std::vector<std::string>{"big gun"}));
  // A file that cannot be opened already makes the path constructor throw, before any key is
  // added.
  try {
    GameDataParser missing(TeskPath("GameDataPath", "nope.txt"));
    FAIL() << "no exception";
  } catch (const TeskException& e) {
    EXPECT_NE(e.GetMessage().find("Failed creating parsebuffer of file 'nope.txt', does it exist?"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tesk::filetests
