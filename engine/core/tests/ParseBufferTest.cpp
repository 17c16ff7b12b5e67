/*
 * Checks ParseBuffer, a reader that walks a text by position and reads integers, numbers,
 * booleans, tokens, identifiers, quoted strings, vectors, intervals and colours, skips blocks,
 * strips comments, counts lines and splices buffers. In kThrowSyntaxErrors mode a failed read
 * throws a SyntaxErrorException holding just the message; in the default reporting mode it throws
 * a TeskException whose message also names the buffer, the line number, the rest of the line and
 * the whole line. A buffer may also read a borrowed stream, which it leaves just after what it
 * consumed.
 */
#include "engine/core/ParseBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/MessageBox.h"

namespace tesk {
namespace {

using namespace std::string_literals;

// What is left to read.
std::string Rest(const ParseBuffer& buffer) {
  // Slices the text from the reader's position, so a test can see exactly how much a read
  // consumed.
  return buffer.GetText().substr(static_cast<std::size_t>(buffer.GetPosition()));
}

// Runs a reader on a throwing buffer; answers the error message, or "" when
// the reader succeeded.
std::string ErrorOf(const std::string& text, const std::function<void(ParseBuffer&)>& read) {
  // Throwing mode keeps the message bare, so it can be compared word for word.
  ParseBuffer buffer(text, "test", ParseBuffer::kThrowSyntaxErrors);
  try {
    read(buffer);
  } catch (const SyntaxErrorException& e) {
    return e.what();
  }
  // An empty answer means the reader did not throw.
  return "";
}

const std::string kIntError = "Couldn't find expected integer expression.";
const std::string kNumberError = "Couldn't find expected floating-point expression.";

TEST(ParseBuffer, ReadIntTakesSignAndDigits) {
  // Leading blanks are skipped, and reading stops at the first non-digit.
  ParseBuffer buffer("  -12x +7 2147483648", "ints");
  EXPECT_EQ(buffer.ReadInt(), -12);
  EXPECT_EQ(Rest(buffer), "x +7 2147483648");
  // Consumes the "x" that the integer read left behind.
  buffer.ReadToken();
  EXPECT_EQ(buffer.ReadInt(), 7);
  // 2147483648 is one past the int range and is clamped to 2147483647.
  EXPECT_EQ(buffer.ReadInt(), 2147483647);  // held at the limit

  // A sign must be followed directly by a digit.
  ParseBuffer sign("- 12", "ints", ParseBuffer::kThrowSyntaxErrors);
  try {
    sign.ReadInt();
    FAIL() << "no error";
  } catch (const SyntaxErrorException& e) {
    EXPECT_EQ(std::string(e.what()), kIntError);
    EXPECT_EQ(sign.GetPosition(), 1);  // the sign stays consumed
  }
}

TEST(ParseBuffer, ReadNumberHasNoExponentAndNeedsOneDigit) {
  struct Case {
    std::string text;
    double value;
    std::string rest;
  };
  // No exponent is read, so "3.25e2" yields 3.25 and leaves "e2"; one digit on either side of the
  // point suffices, as in "-.5" and "1.".
  const Case cases[] = {
      {"3.25e2", 3.25, "e2"}, {"-.5", -0.5, ""},  {"1.", 1.0, ""},      {".5 x", 0.5, " x"},
      {"+3", 3.0, ""},        {"  42)", 42, ")"}, {"0.125,", 0.125, ","}, {"-0", -0.0, ""},
  };
  for (const Case& c : cases) {
    ParseBuffer buffer(c.text, "numbers");
    EXPECT_DOUBLE_EQ(buffer.ReadNumber(), c.value) << c.text;
    EXPECT_EQ(Rest(buffer), c.rest) << c.text;
  }
  // Each of these fails for lack of a digit: lone signs and points, blanks, an empty text, or a
  // letter first.
  for (const char* bad : {".", "-", "+.", "", "   ", "e5", "-x"}) {
    EXPECT_EQ(ErrorOf(bad, [](ParseBuffer& b) { b.ReadNumber(); }), kNumberError) << bad;
  }
}

TEST(ParseBuffer, ReadBoolAcceptsWordsAndDigitsIgnoringCase) {
  ParseBuffer buffer("TRUE False 1 0 tRuE", "bools");
  EXPECT_TRUE(buffer.ReadBool());
  EXPECT_FALSE(buffer.ReadBool());
  EXPECT_TRUE(buffer.ReadBool());
  EXPECT_FALSE(buffer.ReadBool());
  EXPECT_TRUE(buffer.ReadBool());
  // "truer" fails because the word must end after "true"; this message starts in lower case,
  // unlike the other readers'.
  for (const char* bad : {"yes", "2", "truer", ""}) {
    EXPECT_EQ(ErrorOf(bad, [](ParseBuffer& b) { b.ReadBool(); }),
              "couldn't find expected boolean expression")
        << bad;
  }
}

TEST(ParseBuffer, TokensAndIdentifiers) {
  // Tokens end only at blanks, so the brace stays in "key}".
  ParseBuffer buffer("  key}  \"a b\"\tname_1-x", "tokens");
  EXPECT_EQ(buffer.ReadToken(), "key}");
  EXPECT_EQ(buffer.ReadToken(), "\"a");  // a quote is an ordinary byte in a token
  EXPECT_EQ(buffer.ReadToken(), "b\"");
  // An identifier stops at the hyphen; a second read finds none and leaves the position alone, as
  // Rest shows.
  EXPECT_EQ(buffer.ReadIdentifier(), "name_1");
  EXPECT_EQ(buffer.ReadIdentifier(), "");
  EXPECT_EQ(Rest(buffer), "-x");
  EXPECT_EQ(buffer.ReadToken(), "-x");
  // At the end a token read answers an empty string.
  EXPECT_EQ(buffer.ReadToken(), "");
  EXPECT_TRUE(buffer.IsAtEnd());
}

TEST(ParseBuffer, QuotedStrings) {
  ParseBuffer buffer("\"a b\" c \"x\\\"y\" \"back\\slash\" \"\" \"multi\nline\"", "strings");
  EXPECT_EQ(buffer.ReadString(), "a b");
  EXPECT_EQ(Rest(buffer), " c \"x\\\"y\" \"back\\slash\" \"\" \"multi\nline\"");
  // Without a leading quote ReadString reads a plain token.
  EXPECT_EQ(buffer.ReadString(), "c");
  // A backslash before a quote escapes it; one before any other byte is kept, as in the next
  // string.
  EXPECT_EQ(buffer.ReadString(), "x\"y");
  EXPECT_EQ(buffer.ReadString(), "back\\slash");
  EXPECT_EQ(buffer.ReadString(), "");
  // Passing true lets a line feed stand inside the quotes.
  EXPECT_EQ(buffer.ReadQuotedString(true), "multi\nline");
  EXPECT_EQ(buffer.ReadString(), "");  // at the end

  // An escaped backslash stands for one backslash, so a text may end in one.
  ParseBuffer escaped("\"dir\\\\\" \"a\\\\\\\"b\"", "escapes");
  EXPECT_EQ(escaped.ReadString(), "dir\\");
  // Escapes pair up left to right: an escaped backslash, then an escaped quote, giving one of
  // each.
  EXPECT_EQ(escaped.ReadString(), "a\\\"b");
  ParseBuffer wide("\"dir\\\\\"", "escapes");
  EXPECT_EQ(wide.ReadWideQuotedString(), u"dir\\");

  struct Case {
    std::string text;
    bool allowLineBreaks;
    std::string error;
  };
  // A carriage return counts as a line end; a backslash before the last quote leaves the string
  // open until the end of the text; a text not starting with a quote fails as a missing quote
  // word.
  const Case errors[] = {
      {"\"abc\nmore\"", false, "Illegal EOL found inside quoted string."},
      {"\"abc\r\n\"", false, "Illegal EOL found inside quoted string."},
      {"\"abc", true, "Illegal EOF found inside quoted string."},
      {"\"ends with \\\"", true, "Illegal EOF found inside quoted string."},
      {"abc\"", false, "Couldn't find expected token-word \"\"\"."},
  };
  for (const Case& c : errors) {
    EXPECT_EQ(ErrorOf(c.text, [&](ParseBuffer& b) { b.ReadQuotedString(c.allowLineBreaks); }),
              c.error)
        << c.text;
  }
}

TEST(ParseBuffer, VectorsTakeOptionalParenthesesAndCommas) {
  // Parentheses and commas are each optional, and blanks around them are skipped.
  for (const char* text : {"(1, 2)", "1 2", "1,2", "(1 2)", "  ( 1 ,2 ) "}) {
    ParseBuffer buffer(text, "vectors");
    EXPECT_EQ(buffer.ReadVector2(), Vector2(1, 2)) << text;
  }
  ParseBuffer three("(1 2 3) 4,5,6,7", "vectors");
  EXPECT_EQ(three.ReadVector3(), Vector3(1, 2, 3));
  // Four values come back as a plain float array.
  EXPECT_EQ(three.ReadVector4(), (std::array<float, 4>{4, 5, 6, 7}));

  EXPECT_EQ(ErrorOf("(1, 2", [](ParseBuffer& b) { b.ReadVector2(); }),
            "Couldn't find expected ')' character.");
  // A doubled comma leaves no number between the commas.
  EXPECT_EQ(ErrorOf("(1,,2)", [](ParseBuffer& b) { b.ReadVector2(); }), kNumberError);
  // The ')' is met where the third number should be.
  EXPECT_EQ(ErrorOf("(1 2)", [](ParseBuffer& b) { b.ReadVector3(); }), kNumberError);
}

TEST(ParseBuffer, FloatIntervalsAreOneNumberOrABracketedPair) {
  // The bracketed pair is put in order, so [5, 2] becomes 2..5; a bare number gives an interval
  // from it to itself.
  ParseBuffer buffer("[5, 2] 4 [ -1.5 , 0.5 ]", "intervals");
  EXPECT_EQ(buffer.ReadFloatInterval(), FloatInterval(2, 5));
  EXPECT_EQ(buffer.ReadFloatInterval(), FloatInterval(4, 4));
  EXPECT_EQ(buffer.ReadFloatInterval(), FloatInterval(-1.5f, 0.5f));
  EXPECT_EQ(ErrorOf("[1 2]", [](ParseBuffer& b) { b.ReadFloatInterval(); }),
            "Couldn't find expected ',' character.");
  EXPECT_EQ(ErrorOf("[1, 2", [](ParseBuffer& b) { b.ReadFloatInterval(); }),
            "Couldn't find expected ']' character.");
}

TEST(ParseBuffer, ColoursTakeThreeOrFourIntegersKeepingTheLowByte) {
  struct Case {
    std::string text;
    Rgba colour;
  };
  // Only the low byte of each integer is kept: 300 - 256 = 44, -1 becomes 255 and 256 becomes 0.
  const Case cases[] = {
      {"(10, 20, 30)", Rgba(10, 20, 30, 255)}, {"(10 20 30 40)", Rgba(10, 20, 30, 40)},
      {"300 0 0 0", Rgba(44, 0, 0, 0)},        {"-1,256,2,3", Rgba(255, 0, 2, 3)},
      {"( 1,2,3,4 )", Rgba(1, 2, 3, 4)},
  };
  for (const Case& c : cases) {
    ParseBuffer buffer(c.text, "colours");
    EXPECT_EQ(buffer.ReadRgba(), c.colour) << c.text;
  }
  // Without parentheses alpha is never omitted.
  EXPECT_EQ(ErrorOf("255 0 0", [](ParseBuffer& b) { b.ReadRgba(); }), kIntError);
  // A non-number where alpha belongs fails the same way.
  EXPECT_EQ(ErrorOf("255 0 0 x", [](ParseBuffer& b) { b.ReadRgba(); }), kIntError);
  EXPECT_EQ(ErrorOf("(1 2 3 4", [](ParseBuffer& b) { b.ReadRgba(); }),
            "Couldn't find expected ')' character.");
}

TEST(ParseBuffer, ExpectedCharactersAndWords) {
  ParseBuffer buffer("#INCLUDE #Include Scaled = x", "words");
  buffer.ExpectWord("#include");
  buffer.ExpectWord("#include");
  // A word matches the start of a token: "Scale" takes the front of "Scaled" and leaves "d".
  buffer.ExpectWord("Scale");
  EXPECT_EQ(Rest(buffer), "d = x");
  buffer.ExpectWord("");
  buffer.ReadToken();
  EXPECT_EQ(buffer.ExpectChar('='), '=');

  // A differing byte or a text shorter than the word both fail with the same message.
  EXPECT_EQ(ErrorOf("Scalp", [](ParseBuffer& b) { b.ExpectWord("scale"); }),
            "Couldn't find expected token-word \"scale\".");
  EXPECT_EQ(ErrorOf("Sca", [](ParseBuffer& b) { b.ExpectWord("scale"); }),
            "Couldn't find expected token-word \"scale\".");
  EXPECT_EQ(ErrorOf(" : ", [](ParseBuffer& b) { b.ExpectChar('='); }),
            "Couldn't find expected '=' character.");
}

TEST(ParseBuffer, ANulByteEndsTheTextForEveryReader) {
  // The ""s literal keeps the NUL and the bytes after it in the std::string; the readers then
  // ignore them.
  const std::string text = "ab \"c\0d\" ef"s;
  ParseBuffer buffer(text, "nul");
  EXPECT_EQ(buffer.ReadToken(), "ab");
  // The token stops at the NUL, before any closing quote.
  EXPECT_EQ(buffer.ReadToken(), "\"c");
  EXPECT_TRUE(buffer.IsAtEnd());
  EXPECT_EQ(buffer.PeekChar(), '\0');
  EXPECT_EQ(buffer.ReadString(), "");
  EXPECT_EQ(buffer.ReadLine(), "");
  // At the end of the text the line number is -1.
  EXPECT_EQ(buffer.GetLineNumber(), -1);
  EXPECT_EQ(buffer.ReadUtf8Char(), u'\0');

  ParseBuffer quoted("\"c\0d\""s, "nul", ParseBuffer::kThrowSyntaxErrors);
  // The NUL inside the quotes makes the read fail.
  EXPECT_THROW(quoted.ReadQuotedString(), SyntaxErrorException);
  ParseBuffer find("x\0needle"s, "nul");
  EXPECT_EQ(find.FindText("needle"), -1);
  // With no "e" before the NUL, the count runs to the end: one byte, the "x".
  EXPECT_EQ(find.CountUntilAny("e"), 1);
}

TEST(ParseBuffer, LinesAndSearching) {
  ParseBuffer buffer("a\n\n  b   \t  \nlast  ", "lines");
  buffer.ReadToken();
  EXPECT_EQ(buffer.GetLineNumber(), 3);
  EXPECT_EQ(Rest(buffer), "b   \t  \nlast  ");
  EXPECT_EQ(buffer.ReadLine(), "b   \t");  // trailing blanks only; tabs stay
  EXPECT_EQ(buffer.ReadLine(), "last");
  // At the end ReadLine answers an empty string.
  EXPECT_EQ(buffer.ReadLine(), "");
  EXPECT_EQ(buffer.GetLineNumber(), -1);

  ParseBuffer search("key = value; next", "search");
  // CountUntilAny counts the four bytes of "key " before the first '=' or ';' and does not move.
  EXPECT_EQ(search.CountUntilAny(";="), 4);
  EXPECT_EQ(search.GetPosition(), 0);
  // ReadUntilAny stops before the delimiter, leaving '=' for ExpectChar.
  EXPECT_EQ(search.ReadUntilAny(";="), "key ");
  EXPECT_EQ(search.ExpectChar('='), '=');
  EXPECT_EQ(search.ReadUntilAny(";", true), " value");
  EXPECT_EQ(search.FindText("Next"), -1);  // case matters
  // The failed search leaves the position at 11, the ';'.
  EXPECT_EQ(search.GetPosition(), 11);
  // A found search answers the offset and moves there.
  EXPECT_EQ(search.FindText("next"), 13);
  EXPECT_EQ(Rest(search), "next");
  // A pattern longer than the rest of the text is not found.
  EXPECT_EQ(search.FindText("next!"), -1);
}

// Line numbers are counted on from the last position asked about; whatever
// order the positions come in, each answer is the line the byte stands on.
TEST(ParseBuffer, LineNumbersFollowTheReaderForwardsBackwardsAndAfterANewText) {
  const std::string text = "one\n\n\ntwo three\n\nfour\nfive";
  auto lineOf = [&text](int offset) {
    // The expected line is one plus the line feeds before the offset.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
  };
  ParseBuffer buffer(text, "lines");
  const int size = static_cast<int>(text.size());
  // Forwards, backwards, jumps both ways, the very ends and beyond them.
  const int offsets[] = {0, 3, 4, 6, 9, 10, 27, 5, 0, 26, 14, 15, 2, -7, size, size + 40, 1};
  for (int offset : offsets) {
    // Offsets below 0 or past the size are expected to answer as at the nearest end.
    const int clamped = std::clamp(offset, 0, size);
    EXPECT_EQ(buffer.GetLineAt(offset), lineOf(clamped)) << "offset " << offset;
  }
  // GetLineNumber keeps its meaning: the next non-blank byte's line.
  buffer.SetPosition(3);
  EXPECT_EQ(buffer.GetLineNumber(), 4);
  buffer.SetPosition(0);
  EXPECT_EQ(buffer.GetLineNumber(), 1);
  buffer.SetPosition(19);
  EXPECT_EQ(buffer.GetLineNumber(), 6);
  // A new text (and a text rewritten by comment removal) starts counting
  // again from its own start.
  buffer.SetText("x\ny");
  EXPECT_EQ(buffer.GetLineAt(3), 2);
  buffer.SetText("\n\n\n\nz");
  // The first non-blank byte, "z", follows four line feeds.
  EXPECT_EQ(buffer.GetLineNumber(), 5);
  ParseBuffer commented("/* a\nb */ c // d\n\ne", "commented");
  EXPECT_EQ(commented.GetLineAt(15), 2);  // counted up to "d" before the text changes
  commented.StripComments();
  EXPECT_EQ(commented.GetLineNumber(), 2);
  EXPECT_EQ(commented.ReadToken(), "c");
  EXPECT_EQ(commented.GetLineNumber(), 4);
}

TEST(ParseBuffer, SkipBlockCountsBracesOnlyWhereAnItemBegins) {
  ParseBuffer buffer("{ a { b } \"}\" c } d", "blocks");
  // The "}" inside quotes does not stand at the start of an item, so only the nested pair and the
  // outer closing brace count.
  buffer.SkipBlock();
  EXPECT_EQ(Rest(buffer), " d");

  ParseBuffer inToken("{ a} b } rest", "blocks");
  // "a}" is one token, so its brace does not close the block; the bare "}" after "b" does.
  inToken.SkipBlock();
  EXPECT_EQ(Rest(inToken), " rest");

  ParseBuffer none("  x { }", "blocks");
  // Without an opening brace only the leading blanks are skipped.
  none.SkipBlock();
  EXPECT_EQ(Rest(none), "x { }");

  ParseBuffer open("{ a { b ", "blocks");  // unclosed: ends at the end
  open.SkipBlock();
  EXPECT_TRUE(open.IsAtEnd());
}

TEST(ParseBuffer, StripCommentsKeepsLineBreaksAndIgnoresQuotes) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  // Line comments go up to but not including the line break; block comments leave only their line
  // feeds; "//" inside quotes is still a comment; a lone slash stays; an unclosed block keeps its
  // line feeds to the end; the NUL cuts off the rest.
  const Case cases[] = {
      {"a // x\r\nb /* y\nz */ c", "a \r\nb \n c"},
      {"\"a//b\" c\nd", "\"a\nd"},
      {"a / b", "a / b"},
      {"x /* open\nto the end", "x \n"},
      {"p/**/q//\n/", "pq\n/"},
      {"keep\0dropped // x"s, "keep"},
  };
  for (const Case& c : cases) {
    ParseBuffer buffer(c.text, "comments");
    buffer.StripComments();
    EXPECT_EQ(buffer.GetText(), c.stripped) << c.text;
    EXPECT_EQ(buffer.GetPosition(), 0);
  }
  ParseBuffer lines("a /* 1\n2\n3 */ b\nc", "comments");
  lines.StripComments();
  lines.ReadToken();
  lines.ReadToken();
  EXPECT_EQ(lines.GetLineNumber(), 4);  // "c" stays on its line
}

TEST(ParseBuffer, ReplaceSpanSplicesAnotherBufferAndRewinds) {
  ParseBuffer buffer("one #include \"x\" three", "outer");
  ParseBuffer other("two", "inner");
  buffer.ReadToken();
  // FindText answers 4, the offset of "#include", and moves there.
  const int start = buffer.FindText("#include");
  buffer.ExpectWord("#include");
  buffer.ReadQuotedString();
  // The span from "#include" to just after the closing quote of "x" is replaced by "two".
  buffer.ReplaceSpan(other, start, buffer.GetPosition() - start);
  EXPECT_EQ(buffer.GetText(), "one two three");
  EXPECT_EQ(buffer.GetPosition(), 0);

  // Spans beyond the text are held to it.
  ParseBuffer edge("abc", "edge");
  // A length past the end stops at the end: "ab" plus "two".
  edge.ReplaceSpan(other, 2, 100);
  EXPECT_EQ(edge.GetText(), "abtwo");
  // A start past the end appends.
  edge.ReplaceSpan(other, 50, 1);
  EXPECT_EQ(edge.GetText(), "abtwotwo");
}

TEST(ParseBuffer, ReportedSyntaxErrorsNameBufferLineAndTheWholeLine) {
  std::string text;
  for (int i = 1; i < 40; ++i) text += "key" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
  text += "broken = (1, 2, x) // tail\r\nafter\n";
  ParseBuffer buffer(text, "Data/Screens.txt");  // reporting mode
  for (int i = 1; i < 40; ++i) {
    buffer.ReadToken();
    buffer.ExpectChar('=');
    buffer.ReadInt();
  }
  buffer.ReadToken();
  buffer.ExpectChar('=');
  try {
    // The third component is "x", so the integer read fails there.
    buffer.ReadRgba();
    FAIL() << "no error";
  } catch (const SyntaxErrorException&) {
    FAIL() << "reporting mode must not throw the bare error";
  } catch (const TeskException& e) {
    const std::string message = e.GetMessage();
    // Only the line feed ends a line, so the carriage return shows inside both quoted excerpts.
    EXPECT_NE(message.find("Syntax error on line 40 of buffer \"Data/Screens.txt\":\n\n"
                           "ERROR: Couldn't find expected integer expression.\n\n"
                           "OCCURRED AT: \"x) // tail\r\"\n\n"
                           "LINE WAS: \"broken = (1, 2, x) // tail\r\""),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("ParseBuffer"), std::string::npos);
  }

  // An error at the end of the text reports line -1 and empty excerpts.
  ParseBuffer atEnd("x   \n  ", "tail");
  atEnd.ReadToken();
  try {
    atEnd.ReadInt();
    FAIL() << "no error";
  } catch (const TeskException& e) {
    EXPECT_NE(std::string(e.GetMessage()).find("on line -1 of buffer \"tail\":\n\nERROR: "
                                               "Couldn't find expected integer expression.\n\n"
                                               "OCCURRED AT: \"\"\n\nLINE WAS: \"\""),
              std::string::npos);
  }
}

TEST(ParseBuffer, AReportedDataFileErrorIsLoggedInRedAndAsksWhetherToContinue) {
  MessageBoxRequest asked;
  // The handler stands in for the dialog and answers Yes, so Report returns; the previous handler
  // is kept to restore later.
  const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& request) {
    asked = request;
    return MessageBoxResult::Yes;
  });
  ParseBuffer buffer("Speed 10\nColor (1, 2)\n", "GameDataPath:/Balls.txt");
  buffer.ReadToken();
  buffer.ReadInt();
  buffer.ReadToken();
  try {
    buffer.ReadRgba();
    ADD_FAILURE() << "no error";
  } catch (const TeskException& e) {
    e.Report();  // answered Yes: returns
  }
  // Restores the handler so later tests get the earlier behaviour.
  SetMessageBoxHandler(previous);

  EXPECT_NE(asked.text.find("Syntax error on line 2 of buffer \"GameDataPath:/Balls.txt\""),
            std::string::npos);
  EXPECT_NE(asked.text.find("Would you like to continue?"), std::string::npos);
  LogSystem& log = LogSystem::Get();
  // The report goes to the process-wide log; its lock is held while lines are read, and the view
  // is reset to the newest line so the line numbers read the stored lines unshifted.
  ScopedLock lock(log.GetConsoleLock());
  log.ScrollConsoleToNewest();
  bool foundRed = false;
  const std::string reported = "Syntax error on line 2 of buffer \"GameDataPath:/Balls.txt\"";
  const int last = log.GetLastConsoleLine();
  // Only the newest 40 lines are searched, and only the newest match decides.
  for (int line = last; line >= log.GetFirstConsoleLine() && line > last - 40; --line) {
    if (log.GetConsoleLineText(line).find(reported) != std::string::npos) {
      foundRed = log.GetConsoleLineColor(line) == Rgba::kRed;
      break;
    }
  }
  EXPECT_TRUE(foundRed);
}

TEST(ParseBuffer, ThrowingModeGivesTheBareMessageUnderItsOwnTitle) {
  ParseBuffer buffer("x", "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
  try {
    buffer.ReadInt();
    FAIL() << "no error";
  } catch (const SyntaxErrorException& e) {
    EXPECT_EQ(e.GetMessage(), kIntError);
    // The title is "Syntax Error" whatever the buffer is named.
    EXPECT_EQ(e.GetTitle(), "Syntax Error");
    // A rethrown copy is a plain engine exception.
    try {
      // Rethrow throws a copy of the base type, which the two handlers below tell apart.
      e.Rethrow();
    } catch (const SyntaxErrorException&) {
      FAIL() << "rethrow kept the derived type";
    } catch (const TeskException& copy) {
      EXPECT_EQ(copy.GetMessage(), kIntError);
    }
  }
}

TEST(ParseBuffer, WideStringsDecodeUtf8) {
  // e-acute (2 bytes), euro (3 bytes), U+1F600 (4 bytes, keeps its low 16 bits).
  ParseBuffer buffer("\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \\\"q\\\"\" \"\"", "wide");
  // The escaped quotes inside become plain quotes.
  EXPECT_EQ(buffer.ReadWideQuotedString(), u"\u00E9\u20AC\uF600 \"q\"");
  EXPECT_EQ(buffer.ReadWideQuotedString(), u"");
  EXPECT_TRUE(buffer.IsAtEnd());

  ParseBuffer lines("\"a\nb\"", "wide", ParseBuffer::kThrowSyntaxErrors);
  EXPECT_THROW(lines.ReadWideQuotedString(false), SyntaxErrorException);
  // Rewind resets the position after the failed read, so the same text can be read again with line
  // breaks allowed.
  lines.Rewind();
  EXPECT_EQ(lines.ReadWideQuotedString(true), u"a\nb");
}

TEST(ParseBuffer, Utf8CutOffAtTheEndStopsThere) {
  // Truncated sequences, one also broken by a NUL, each yield one U+FFFD and leave the reader at
  // the end, where the next read gives 0.
  for (const std::string& text : {"\xE2\x82"s, "\xF0\x9F\x98"s, "\xC3"s, "\xE2\0\x82"s}) {
    ParseBuffer buffer(text, "cut");
    EXPECT_EQ(buffer.ReadUtf8Char(), u'\xFFFD');
    EXPECT_TRUE(buffer.IsAtEnd(true));
    EXPECT_EQ(buffer.ReadUtf8Char(), u'\0');
  }
  // Inside a quoted string the cut-off sequence ends in the EOF error.
  EXPECT_EQ(ErrorOf("\"ab\xE2\x82", [](ParseBuffer& b) { b.ReadWideQuotedString(); }),
            "Illegal EOF found inside quoted string.");
  // Also over a caller's stream, which holds exactly those bytes.
  std::istringstream stream("\"\xF0\x9F");
  // A buffer built over a stream fails the same way.
  ParseBuffer overStream(stream, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
  EXPECT_THROW(overStream.ReadWideQuotedString(), SyntaxErrorException);
}

TEST(ParseBuffer, Utf8CutOffByAByteThatCannotContinueItLeavesThatByte) {
  // A lead byte whose sequence is broken off must not swallow the closing
  // quote, a line feed (and with it the next line's entry) or plain text.
  struct Case {
    std::string text;
    bool allowLineBreaks;
    std::u16string value;  // when read
    std::string rest;      // after the read
    std::string error;     // when the read fails
  };
  // Each broken sequence yields one U+FFFD, and the byte that broke it is read normally, so a
  // quote still closes and text still follows. In the last case the line feed is not allowed, so
  // the read fails.
  const Case cases[] = {
      {"\"a\xC3\" next", false, u"a\uFFFD", " next", ""},
      {"\"\xE2\x82\" x", false, u"\uFFFD", " x", ""},
      {"\"\xF0\x9Fz\"", false, u"\uFFFDz", "", ""},
      {"\"\xC3\xA9\xE2\" \"b\"", false, u"\u00E9\uFFFD", " \"b\"", ""},
      {"\"a\xC3\nb\"", true, u"a\uFFFD\nb", "", ""},
      {"\"ab\xC3\nkey \"next\"", false, u"", "", "Illegal EOL found inside quoted string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParseBuffer buffer(c.text, "Strings.txt", ParseBuffer::kThrowSyntaxErrors);
    try {
      const UnicodeString value = buffer.ReadWideQuotedString(c.allowLineBreaks);
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(Rest(buffer), c.rest);
    } catch (const SyntaxErrorException& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
  // The two adjacent literals keep "A" from being read as a further hex digit of the escape.
  ParseBuffer single("\xC3" "A", "chars");
  EXPECT_EQ(single.ReadUtf8Char(), u'\xFFFD');
  EXPECT_EQ(single.ReadUtf8Char(), u'A');
}

TEST(ParseBuffer, ABadLeadByteIsASyntaxErrorInEitherMode) {
  // Each of these is rejected as a lead byte; the message gives it in decimal and names the
  // buffer, 'test' from ErrorOf.
  for (unsigned char lead : {0x80, 0xBF, 0xC0, 0xC1, 0xF5, 0xFF}) {
    const std::string text = "\""s + static_cast<char>(lead) + "\"";
    const std::string expected = "Invalid character code #" + std::to_string(lead) +
                                 " encountered; please make sure buffer 'test' uses UTF-8 encoding";
    EXPECT_EQ(ErrorOf(text, [](ParseBuffer& b) { b.ReadWideQuotedString(); }), expected);

    ParseBuffer reporting("x\n" + text, "Latin1.txt");
    reporting.ReadToken();
    try {
      reporting.ReadWideQuotedString();
      FAIL() << "no error";
    } catch (const TeskException& e) {
      EXPECT_NE(std::string(e.GetMessage()).find("Syntax error on line 2 of buffer \"Latin1.txt\""),
                std::string::npos);
      EXPECT_NE(std::string(e.GetMessage()).find("Invalid character code #" + std::to_string(lead)),
                std::string::npos);
    }
  }
}

TEST(ParseBuffer, ABorrowedStreamIsLeftJustAfterWhatWasRead) {
  std::istringstream stream("prefix (1, 2) rest 5");
  std::string word;
  // The caller reads "prefix" first, so the buffer starts at the stream's current position.
  stream >> word;
  {
    ParseBuffer buffer(stream, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
    EXPECT_EQ(buffer.ReadVector2(), Vector2(1, 2));
  }
  // Destroying the buffer leaves the stream just after "(1, 2)" and still good.
  EXPECT_TRUE(stream.good());
  stream >> word;
  EXPECT_EQ(word, "rest");
  {
    ParseBuffer buffer(stream, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
    EXPECT_EQ(buffer.ReadInt(), 5);  // ran into the end, as reading the stream would
    // Reading ran into the end, so the buffer no longer counts as valid and the stream is at eof.
    EXPECT_FALSE(buffer.IsValid());
  }
  EXPECT_TRUE(stream.eof());

  // An error leaves the stream where the reading stopped, too.
  std::istringstream bad("12 x 7");
  try {
    ParseBuffer buffer(bad, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
    buffer.ReadRgba();
    FAIL() << "no error";
  } catch (const SyntaxErrorException&) {
  }
  bad.clear();
  bad >> word;
  // The stream resumes at "x", where the colour read stopped.
  EXPECT_EQ(word, "x");

  // A failed stream offers nothing and keeps its state.
  std::istringstream failed("1 2");
  failed.setstate(std::ios::failbit);
  {
    ParseBuffer buffer(failed, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
    // A stream that has already failed gives the buffer no text.
    EXPECT_FALSE(buffer.IsValid());
    EXPECT_TRUE(buffer.IsAtEnd());
    EXPECT_THROW(buffer.ReadVector2(), SyntaxErrorException);
  }
  EXPECT_TRUE(failed.fail());
  failed.clear();
  int first = 0;
  failed >> first;
  // Its contents were never consumed: after clearing, "1" is still first.
  EXPECT_EQ(first, 1);
}

TEST(ParseBuffer, StateAndRewind) {
  // Built with only a name, the buffer has no text: it is invalid and already at the end.
  ParseBuffer empty("ParseFile");
  EXPECT_FALSE(empty.IsValid());
  EXPECT_TRUE(empty.IsAtEnd());
  empty.SetText("a b");
  EXPECT_TRUE(empty.IsValid());
  EXPECT_EQ(empty.ReadToken(), "a");
  EXPECT_EQ(empty.ReadToken(), "b");
  // Rewind returns to the start without changing the text.
  empty.Rewind();
  EXPECT_EQ(empty.ReadToken(), "a");
  EXPECT_EQ(empty.GetText(), "a b");
}

}  // namespace
}  // namespace tesk
