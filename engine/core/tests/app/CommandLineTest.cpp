/*
 * Tests ParseCommandLine and JoinCommandLine. ParseCommandLine turns a line into a flat list that
 * alternates command name and argument text, with an empty string when a command has no argument.
 * A malformed line throws a TeskException whose message quotes the whole line. JoinCommandLine
 * goes the other way, and each joined string is parsed again to check that the arguments come
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"

namespace tesk {
namespace {

using Commands = std::vector<std::string>;

TEST(ParseCommandLineTest, SplitsIntoNameAndArgumentPairs) {
  struct Case {
    const char* line;
    Commands expected;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"-exec Default", {"exec", "Default"}},
      {"-a 1 2 -b", {"a", "1 2", "b", ""}},
      {"-Echo \"two  spaces\" and more", {"Echo", "two  spaces and more"}},
      {"-bind F1 \"Echo hi\"", {"bind", "F1 Echo hi"}},
      {"-set a-b", {"set", "a", "b", ""}},                       // a hyphen starts a command
      {"-Echo \"a-b\"", {"Echo", "a-b"}},                         // ... except inside quotes
      {"-Echo \"say \\\"hi\\\"\"", {"Echo", "say \"hi\""}},       // \" is a quote
      {"-Echo \"\"", {"Echo", ""}},
      {"-Echo \"a\\\\b\\c\"", {"Echo", "a\\b\\c"}},   // \\ is a backslash; one alone stays
      {"-Echo C:\\dir", {"Echo", "C:\\dir"}},                // outside quotes nothing is escaped
      {"  -x   1\t2  ", {"x", "1 2"}},
      {"-SleepMSPerFrame 5 -Echo hi -Quit", {"SleepMSPerFrame", "5", "Echo", "hi", "Quit", ""}},
      {"-Echo hi // the rest is a comment -Quit", {"Echo", "hi"}},
      {"-Echo a /* skipped */ b", {"Echo", "a b"}},
      // Inside quotes comment markers are text, and line breaks are kept.
      {"-Echo \"a //b\" -Quit", {"Echo", "a //b", "Quit", ""}},
      {"-Echo \"/* x\" c */ d", {"Echo", "/* x c */ d"}},
      {"-Echo \"q\\\" //in\" //out", {"Echo", "q\" //in"}},
      {"-Echo \"one\ntwo\r\n\"", {"Echo", "one\ntwo\r\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.line), c.expected) << c.line;
}

// Each error case must throw with its listed fragment and with the line quoted in full; a null
// message marks a line that must parse. An unterminated quote also throws.
TEST(ParseCommandLineTest, MalformedLinesFailTheirAssertion) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"exec Default", "each command must begin with a hypen ('-') character."},
      {"- exec", "with no whitespace directly following the hyphen"},
      {"-\"exec\"", "command names may not be in quotes"},
      {"-Echo ok bad", nullptr},  // well formed: no error
  };
  for (const Case& c : cases) {
    if (!c.message) {
      EXPECT_NO_THROW(ParseCommandLine(c.line));
      continue;
    }
    try {
      ParseCommandLine(c.line);
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const TeskException& e) {
      EXPECT_NE(e.GetMessage().find(c.message), std::string::npos) << e.GetMessage();
      EXPECT_NE(e.GetMessage().find(std::string("\"") + c.line + "\" invalid"), std::string::npos)
          << "the message quotes the whole line: " << e.GetMessage();
    }
  }
  EXPECT_THROW(ParseCommandLine("-Echo \"never closed"), TeskException);
}

TEST(JoinCommandLineTest, ArgumentsSurviveTheRoundTrip) {
  struct Case {
    Commands arguments;
    const char* joined;
    Commands parsed;
  } cases[] = {
      {{"-bind", "F1", "Echo hi"}, "-bind F1 \"Echo hi\"", {"bind", "F1 Echo hi"}},
      {{"-Echo", "say \"hi\""}, "-Echo \"say \\\"hi\\\"\"", {"Echo", "say \"hi\""}},
      {{"-Echo", "well-known"}, "-Echo \"well-known\"", {"Echo", "well-known"}},
      {{"-SleepMSPerFrame", "5", "-Quit"}, "-SleepMSPerFrame 5 -Quit",
       {"SleepMSPerFrame", "5", "Quit", ""}},
      {{"-Echo", ""}, "-Echo \"\"", {"Echo", ""}},
      {{"-exec", "my dir\\"}, "-exec \"my dir\\\\\"", {"exec", "my dir\\"}},
      {{"-exec", "dir\\"}, "-exec dir\\", {"exec", "dir\\"}},  // bare: nothing is escaped
      {{"-Echo", "a\\\"b"}, "-Echo \"a\\\\\\\"b\"", {"Echo", "a\\\"b"}},
      // A command word keeps its inner hyphens, but white space further on
      // still needs the quotes.
      {{"-set-x", "1"}, "-set-x 1", {"set-x", "1"}},
      {{"-Echo", "-a-b c"}, "-Echo \"-a-b c\"", {"Echo", "-a-b c"}},
      // Comment markers and line breaks inside an argument.
      {{"-Echo", "a //b"}, "-Echo \"a //b\"", {"Echo", "a //b"}},
      {{"-Echo", "//b"}, "-Echo \"//b\"", {"Echo", "//b"}},
      {{"-Echo", "a/*b", "-Quit"}, "-Echo \"a/*b\" -Quit", {"Echo", "a/*b", "Quit", ""}},
      {{"-Echo", "x*/y/"}, "-Echo x*/y/", {"Echo", "x*/y/"}},
      {{"-Echo", "line\nbreak"}, "-Echo \"line\nbreak\"", {"Echo", "line\nbreak"}},
      {{"-Echo", "cr\r"}, "-Echo \"cr\r\"", {"Echo", "cr\r"}},
      {{"-Echo", "\"//\\", "-Quit"}, "-Echo \"\\\"//\\\\\" -Quit", {"Echo", "\"//\\", "Quit", ""}},
      {{}, "", {}},
  };
  for (const Case& c : cases) {
    std::string joined = JoinCommandLine(c.arguments);
    EXPECT_EQ(joined, c.joined);
    EXPECT_EQ(ParseCommandLine(joined), c.parsed) << joined;
  }
}

}  // namespace
}  // namespace tesk
