#pragma once
// ParseBuffer: the tokenizer behind every text the engine reads (data files,
// console lines, bindings, localized strings, the text forms of vectors,
// colours and intervals). It holds a named text and a read position and
// offers small readers that callers combine into their own grammars:
//
//   ParseBuffer buffer(text, "Screens.txt");
//   while (!buffer.IsAtEnd()) {
//     std::string key = buffer.ReadIdentifier();
//     buffer.ExpectChar('=');
//     Vector2 where = buffer.ReadVector2();       // "(1, 2)", "1 2", "1,2"
//   }
//
// Unless noted, each reader first skips white space (the C-locale set).
// A NUL byte ends the text for every reader, exactly like the real end.
// Numbers have no exponent ("1e5" reads 1 and leaves "e5"). Quoted strings
// use double quotes; the only escape is a backslash before a double quote.
//
// Errors: in error mode kThrowSyntaxErrors (1) a reader that fails throws
// SyntaxErrorException carrying the bare message (for callers that report
// errors themselves, such as the typed data-file reader and the text forms
// of values). In any other mode the error goes through the assertion handler
// with the buffer's name, the line number, the text from the error on and
// the whole line, and a TeskException leaves the reader. Bytes consumed
// before an error stay consumed.
//
// A buffer made over a caller's stream reads from the stream's position; when
// the buffer is destroyed the stream is left just after what was read (the
// stream must be seekable for that).

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>

#include "engine/core/TeskException.h"
#include "engine/core/UnicodeString.h"
#include "engine/core/math/FloatInterval.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace tesk {

// A tokenizer error reported to the caller as it stands (error mode 1).
class SyntaxErrorException : public TeskException {
 public:
  explicit SyntaxErrorException(std::string message);
  SyntaxErrorException(const SyntaxErrorException&) = default;
};

class ParseBuffer {
 public:
  // Error modes. Every value but kThrowSyntaxErrors reports through the
  // assertion handler.
  static constexpr int kReportSyntaxErrors = 0;
  static constexpr int kThrowSyntaxErrors = 1;

  // Over a copy of the text.
  ParseBuffer(const std::string& text, std::string name, int errorMode = kReportSyntaxErrors);
  // Over the caller's stream, from its current position. The stream is not
  // owned; it must outlive the buffer.
  ParseBuffer(std::istream& stream, std::string name, int errorMode = kReportSyntaxErrors);
  // No text yet; SetText supplies it.
  explicit ParseBuffer(std::string name, int errorMode = kReportSyntaxErrors);
  virtual ~ParseBuffer();

  ParseBuffer(const ParseBuffer&) = delete;
  ParseBuffer& operator=(const ParseBuffer&) = delete;

  // --- state -----------------------------------------------------------------
  // A text is present and no read has run into its real end.
  bool IsValid() const;
  // Replaces the text and rewinds.
  void SetText(const std::string& text);
  void Rewind();
  // The whole text, whatever the position. (Over a caller's stream: what the
  // stream held from where the buffer started.)
  const std::string& GetText() const { return m_text; }
  const std::string& GetName() const { return m_name; }
  int GetErrorMode() const { return m_errorMode; }
  // The read position as an offset from the start of the text.
  int GetPosition() const { return static_cast<int>(m_pos); }
  // Moves the read position (clamped to the text).
  void SetPosition(int offset);

  // --- readers ---------------------------------------------------------------
  void SkipWhiteSpace();
  // True at the end of the text (or at a NUL); skips white space first unless
  // noSkip is set.
  bool IsAtEnd(bool noSkip = false);
  // The next byte after white space, 0 at the end. Consumes only the blanks.
  char PeekChar();
  // The run of bytes up to the next white space (may be empty).
  std::string ReadToken();
  // The run of ASCII letters, digits and '_' (may be empty).
  std::string ReadIdentifier();
  // The rest of the current line, without skipping; the line feed is
  // consumed and not returned; trailing blanks (' ' only) are removed.
  std::string ReadLine();
  // The bytes before the first byte of `stops` (or the end); the stop byte
  // is not consumed.
  std::string ReadUntilAny(const std::string& stops, bool noSkip = false);
  // How many bytes lie before the first byte of `stops` (or the end); no
  // skipping, the position does not move.
  int CountUntilAny(const std::string& stops);
  // The offset (from the start of the text) of the first occurrence of
  // `text` at or after the position, which moves there; -1 when there is
  // none (the position does not move). Case matters.
  int FindText(const std::string& text);
  // 1-based line of the next non-blank byte; -1 at the end.
  int GetLineNumber();
  // 1-based line of the byte at offset (clamped to the text). Line breaks
  // are counted on from the offset asked about last, so a reader that asks
  // as it goes, a line at a time, pays for each line break once.
  int GetLineAt(int offset);

  int ReadInt();
  double ReadNumber();
  float ReadFloat() { return static_cast<float>(ReadNumber()); }
  // "true"/"1" or "false"/"0", ignoring case.
  bool ReadBool();
  // Consumes the byte c (after white space) or fails.
  char ExpectChar(char c);
  // Consumes the bytes of word (ASCII case ignored) or fails; nothing is
  // required of the byte after the word.
  void ExpectWord(const std::string& word);
  std::string ReadQuotedString(bool allowLineBreaks = false);
  // As ReadQuotedString, decoding UTF-8.
  UnicodeString ReadWideQuotedString(bool allowLineBreaks = false);
  // A quoted string when a double quote is next, else a token; "" at the end.
  std::string ReadString();
  // One UTF-8 character, without skipping; 0 at the end. A sequence cut off
  // by the end or by a byte that is not a continuation byte gives U+FFFD and
  // leaves that byte unread; a byte that cannot start a sequence is a syntax
  // error. Characters above U+FFFF keep their low 16 bits.
  UnicodeChar ReadUtf8Char();

  // "(x, y)", parentheses and commas optional.
  Vector2 ReadVector2();
  Vector3 ReadVector3();
  std::array<float, 4> ReadVector4();
  // One number, or "[a, b]" (comma required), stored as (smaller, larger).
  FloatInterval ReadFloatInterval();
  // Three or four integers, parentheses and commas optional; alpha 255 when
  // a closing parenthesis follows blue. Each keeps its low eight bits.
  Rgba ReadRgba();

  // Skips a brace block when one follows (after white space); braces count
  // only where an item begins, never inside quoted strings or tokens.
  void SkipBlock();

  // --- text replacement (rewind) --------------------------------------------
  // Removes "//" line comments and "/* */" block comments from the position
  // on, keeping every line break so line numbers stay; the text before the
  // position is dropped. Double quotes are not looked at.
  void StripComments();
  // Replaces `length` bytes at `start` with the whole text of `other`.
  void ReplaceSpan(const ParseBuffer& other, int start, int length);

  [[noreturn]] void ThrowSyntaxError(const std::string& message);

 private:
  bool AtEnd() {
    if (m_pos < m_end) return false;
    if (m_pos >= m_text.size()) m_hitEnd = true;
    return true;
  }
  // The next byte, 0 at the end; no skipping.
  char Next() { return AtEnd() ? '\0' : m_text[m_pos]; }
  template <int N>
  void ReadFloats(float* out);
  void Install(std::string text);
  void SyncStream();

  std::string m_name;
  std::string m_text;
  std::size_t m_pos = 0;
  std::size_t m_end = 0;   // the first NUL, or the size
  int m_errorMode;
  bool m_hasText = false;
  bool m_hitEnd = false;
  std::istream* m_stream = nullptr;  // borrowed
  long long m_streamBase = -1;
  // The line of m_lineMark, the offset whose line was asked about last.
  std::size_t m_lineMark = 0;
  int m_lineOfMark = 1;
};

}  // namespace tesk
