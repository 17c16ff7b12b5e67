// The command line: split into console commands, and rebuilt from program
// arguments.

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"

namespace tesk {

namespace {

// "//" starts a line comment and "/*" a block comment (closed by "*/");
// line breaks inside comments are kept so that line numbers stay. Inside a
// double-quoted argument they are plain text: the program's arguments are
// joined into quoted ones (JoinCommandLine), and every argument must come
// back as it was given.
std::string StripComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      // Up to and including the closing quote; a backslash takes the byte
      // after it along, so an escaped quote does not close the argument.
      out += c;
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) out += text[i++];
        out += text[i++];
      }
      if (i < text.size()) out += text[i++];
      continue;
    }
    if (c != '/' || i + 1 >= text.size() || (text[i + 1] != '/' && text[i + 1] != '*')) {
      out += c;
      ++i;
      continue;
    }
    if (text[i + 1] == '/') {
      i += 2;
      while (i < text.size() && text[i] != '\n') {
        if (text[i] == '\r') out += '\r';
        ++i;
      }
    } else {
      i += 2;
      while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
        if (text[i] == '\r' || text[i] == '\n') out += text[i];
        ++i;
      }
      if (i < text.size()) i += 2;
    }
  }
  return out;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

class CommandLineReader {
 public:
  CommandLineReader(const std::string& original)
      : m_original(original), m_text(StripComments(original)) {}

  std::vector<std::string> Read() {
    std::vector<std::string> result;
    while (true) {
      SkipBlanks();
      if (AtEnd()) break;
      if (Peek() != '-') {
        AssertionFailure(249, "engineCommon", kAssertAllBuilds, "token == '-'",
                         "Command line arguments \"%s\" invalid; each command must begin with "
                         "a hypen ('-') character.",
                         m_original.c_str());
      }
      ++m_pos;
      if (!AtEnd() && IsBlank(Peek())) {
        AssertionFailure(256, "engineCommon", kAssertAllBuilds, "!std::isspace( token )",
                         "Command line arguments \"%s\" invalid; commands must begin with a "
                         "hypen ('-') character, with no whitespace directly following the "
                         "hyphen (e.g. \"-command\", not \"- command\").",
                         m_original.c_str());
      }
      if (!AtEnd() && Peek() == '"') {
        AssertionFailure(257, "engineCommon", kAssertAllBuilds, "token != '\\\"'",
                         "Command line arguments \"%s\" invalid; commands must begin with a "
                         "hypen ('-') character, and command names may not be in quotes (e.g. "
                         "-command, not -\"command\").",
                         m_original.c_str());
      }
      std::string name;
      while (!AtEnd() && !IsBlank(Peek())) name += m_text[m_pos++];

      std::string arguments;
      auto append = [&arguments](const std::string& piece) {
        if (piece.empty()) return;
        if (!arguments.empty()) arguments += ' ';
        arguments += piece;
      };
      while (true) {
        SkipBlanks();
        std::string piece;
        while (!AtEnd() && !IsBlank(Peek()) && Peek() != '"' && Peek() != '-') {
          piece += m_text[m_pos++];
        }
        append(piece);
        SkipBlanks();
        if (AtEnd() || Peek() == '-') break;
        if (Peek() == '"') append(ReadQuotedString());
      }
      result.push_back(std::move(name));
      result.push_back(std::move(arguments));
    }
    return result;
  }

 private:
  bool AtEnd() const { return m_pos >= m_text.size(); }
  char Peek() const { return m_text[m_pos]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++m_pos;
  }

  int LineNumber() const {
    int line = 1;
    for (std::size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
      if (m_text[i] == '\n') ++line;
    }
    return line;
  }

  [[noreturn]] void SyntaxError(const char* message) const {
    throw TeskException("unnamed(" + std::to_string(LineNumber()) + "): " + message,
                        "Syntax Error");
  }

  // At an opening double quote: the content up to the closing one, where a
  // backslash before a double quote or a backslash yields that character.
  // Line breaks are part of the content: a program argument may hold them.
  std::string ReadQuotedString() {
    ++m_pos;
    std::string content;
    while (true) {
      if (AtEnd()) SyntaxError("Illegal EOF found inside quoted string.");
      char c = Peek();
      if (c == '"') {
        ++m_pos;
        return content;
      }
      ++m_pos;
      if (c == '\\' && !AtEnd() && (Peek() == '"' || Peek() == '\\')) {
        content += Peek();
        ++m_pos;
      } else {
        content += c;
      }
    }
  }

  const std::string& m_original;
  std::string m_text;
  std::size_t m_pos = 0;
};

// White space (line breaks too), a double quote, a comment marker ("//",
// "/*") or an empty argument always need quotes; a hyphen inside an
// argument that is not itself a command ("-name") would start the next
// command, so it needs them too.
bool NeedsQuotes(const std::string& argument) {
  if (argument.empty()) return true;
  bool innerHyphen = false;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    char c = argument[i];
    if (IsBlank(c) || c == '"') return true;
    if (c == '/' && i + 1 < argument.size() && (argument[i + 1] == '/' || argument[i + 1] == '*')) return true;
    if (c == '-' && i > 0) innerHyphen = true;
  }
  return innerHyphen && argument[0] != '-';
}

}  // namespace

std::vector<std::string> ParseCommandLine(const std::string& commandLine) {
  if (commandLine.empty()) return {};
  return CommandLineReader(commandLine).Read();
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    if (!NeedsQuotes(argument)) {
      line += argument;
      continue;
    }
    line += '"';
    for (char c : argument) {
      if (c == '"' || c == '\\') line += '\\';
      line += c;
    }
    line += '"';
  }
  return line;
}

}  // namespace tesk
