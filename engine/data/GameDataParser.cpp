/*
 * Converts data-file text into typed values and walks key/value files, sending each key either to
 * a bound block handler or to a bound value storage. Every ReadDataValue overload reports failure
 * as a thrown SyntaxErrorException, whatever the buffer's error mode; buffers that report errors
 * themselves are read through a throwing copy of their text. GameDataParser::Parse reads entries
 * until the text ends and then checks the required keys; ParseBlock does the same between braces
 * for a nested parser. Each error gets the file name and line, and is then either reported and
 * skipped or thrown on, depending on what Report does. The texture resolver is one shared
 * function, set and read under a mutex.
 */
#include "engine/data/GameDataParser.h"

#include <algorithm>
#include <cctype>

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/ThreadRunnable.h"
#include "engine/core/engineCommon.h"
#include "engine/data/ParseFile.h"

namespace tesk {
namespace {

// Size of the text copied for readers that do not take a whole line: the throwing copy sees at
// most 4096 bytes from the value's start.
constexpr std::size_t kValueWindow = 4096;

// Runs a reader so that its errors are SyntaxErrorExceptions whatever the
// buffer's error mode: buffers that report errors themselves lend a window
// of their text to a throwing buffer, whose progress is then taken over.
template <class Fn>
auto WithThrowingReader(ParseBuffer& buffer, bool wholeLine, Fn&& read) {
  // A throwing buffer already raises the wanted exception, so it is read in place and nothing is
  // copied.
  if (buffer.GetErrorMode() == ParseBuffer::kThrowSyntaxErrors) return read(buffer);
  buffer.SkipWhiteSpace();
  const int start = buffer.GetPosition();
  const std::string& text = buffer.GetText();
  std::size_t length = kValueWindow;
  if (wholeLine) {
    const std::size_t lineEnd = text.find('\n', static_cast<std::size_t>(start));
    // The window ends just after the newline: with start 10 and the newline at 25 the length is
    // 16. With no newline, npos takes the rest of the text.
    length = lineEnd == std::string::npos ? std::string::npos : lineEnd - start + 1;
  }
  ParseBuffer window(text.substr(static_cast<std::size_t>(start), length), "SetFromStream()",
                     ParseBuffer::kThrowSyntaxErrors);
  try {
    auto value = read(window);
    // Window positions count from the copy's start, so start is added to map them back into the
    // original buffer.
    buffer.SetPosition(start + window.GetPosition());
    return value;
  } catch (const SyntaxErrorException&) {
    // Progress is taken over on failure too, so ParseEntry can tell whether the reader consumed
    // anything before it failed.
    buffer.SetPosition(start + window.GetPosition());
    throw;
  }
}

// The text of a number at the position: sign, digits, and for fractional
// kinds a point, digits and an exponent. The position moves past it. A
// malformed number drops its token and throws.
std::string TakeNumber(ParseBuffer& buffer, bool fractional, bool allowMinus, const char* what) {
  buffer.SkipWhiteSpace();
  const std::string& text = buffer.GetText();
  const std::size_t start = static_cast<std::size_t>(buffer.GetPosition());
  std::size_t i = start;
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // A leading '+' is always taken, but '-' only for signed kinds; for unsigned values, "-3" stops
  // here with no digits and throws.
  if (at(i) == '+' || (allowMinus && at(i) == '-')) ++i;
  std::size_t digits = 0;
  while (isDigit(at(i))) ++i, ++digits;
  if (fractional && at(i) == '.') {
    ++i;
    while (isDigit(at(i))) ++i, ++digits;
  }
  // The exponent is consumed only when a digit follows it: in "1e" the 'e' is left in place, and
  // the word check below then rejects it.
  if (digits > 0 && fractional && (at(i) == 'e' || at(i) == 'E')) {
    std::size_t k = i + 1;
    if (at(k) == '+' || at(k) == '-') ++k;
    if (isDigit(at(k))) {
      while (isDigit(at(k))) ++k;
      i = k;
    }
  }
  // A lone sign or point, such as "+" or ".", has no digits.
  if (digits == 0) throw SyntaxErrorException(what);
  // A number runs into nothing that could continue a word: "1.5" is no
  // integer and "2x" no number.
  const char next = at(i);
  if (std::isalnum(static_cast<unsigned char>(next)) || next == '.' || next == '_') {
    throw SyntaxErrorException(what);
  }
  // The position moves only on success; a throw leaves it just past the skipped white space.
  buffer.SetPosition(static_cast<int>(i));
  return text.substr(start, i - start);
}

// Reads a number; a malformed or out-of-range one leaves the position where
// the number began.
template <class Convert>
auto ReadNumberValue(ParseBuffer& buffer, bool fractional, bool allowMinus, const char* what,
                     Convert convert) {
  buffer.SkipWhiteSpace();
  const int start = buffer.GetPosition();
  try {
    return convert(TakeNumber(buffer, fractional, allowMinus, what));
  } catch (const SyntaxErrorException&) {
    // Rewinds so ParseEntry sees no progress and drops the bad token.
    buffer.SetPosition(start);
    throw;
  }
}

// The offset of the next byte that is not white space (the size at the end).
int NextNonBlank(ParseBuffer& buffer) {
  const std::string& text = buffer.GetText();
  std::size_t i = static_cast<std::size_t>(buffer.GetPosition());
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return static_cast<int>(i);
}

constexpr const char* kIntegerError = "Couldn't find expected integer expression.";
constexpr const char* kUnsignedError = "Couldn't find expected unsigned integer expression.";
constexpr const char* kNumberError = "Couldn't find expected floating-point expression.";

long long ToInteger(const std::string& number, long long low, long long high) {
  const char* first = number.c_str();
  // std::from_chars does not accept a leading '+', so it is skipped here; TakeNumber has already
  // checked the rest of the text.
  if (*first == '+') ++first;
  long long value = 0;
  auto [end, error] = std::from_chars(first, number.c_str() + number.size(), value);
  // From_chars fails with result_out_of_range beyond long long; the caller's bounds catch values
  // that fit long long but not the target type.
  if (error != std::errc() || value < low || value > high) {
    throw SyntaxErrorException("Integer value '" + number + "' is out of range.");
  }
  return value;
}

double ToDouble(const std::string& number) {
  const char* first = number.c_str();
  if (*first == '+') ++first;
  double value = 0;
  auto [end, error] = std::from_chars(first, number.c_str() + number.size(), value);
  if (error != std::errc()) {
    throw SyntaxErrorException("Number '" + number + "' is out of range.");
  }
  return value;
}

// Extends a caught error's message and reports it; a declined report throws
// the error, with its own type, on to the caller.
template <class E>
void ReportOrThrow(const E& error) {
  // A Report that throws a TeskException declines the report; the original error is thrown
  // instead, as a copy of its static type E.
  try {
    error.Report();
  } catch (const TeskException&) {
    throw error;
  }
}

}  // namespace

void ReadDataValue(ParseBuffer& buffer, bool& value) {
  value = WithThrowingReader(buffer, false, [](ParseBuffer& b) { return b.ReadBool(); });
}

void ReadDataValue(ParseBuffer& buffer, int& value) {
  // Signed: minus allowed, limits INT_MIN..INT_MAX.
  value = ReadNumberValue(buffer, false, true, kIntegerError, [](const std::string& n) {
    return static_cast<int>(ToInteger(n, INT_MIN, INT_MAX));
  });
}

void ReadDataValue(ParseBuffer& buffer, unsigned int& value) {
  // Unsigned: no minus; limits 0..UINT_MAX, checked in long long, which holds both ends.
  value = ReadNumberValue(buffer, false, false, kUnsignedError, [](const std::string& n) {
    return static_cast<unsigned int>(ToInteger(n, 0, UINT_MAX));
  });
}

void ReadDataValue(ParseBuffer& buffer, float& value) {
  value = ReadNumberValue(buffer, true, true, kNumberError, [](const std::string& n) {
    // Beyond a float's range the value would become infinite, which no
    // data file can write back.
    const double number = ToDouble(n);
    // For example, 1e39 exceeds FLT_MAX (about 3.4e38) and is refused rather than turned into
    // infinity.
    if (std::fabs(number) > std::numeric_limits<float>::max()) {
      throw SyntaxErrorException("Number '" + n + "' is out of range.");
    }
    return static_cast<float>(number);
  });
}

void ReadDataValue(ParseBuffer& buffer, double& value) {
  value = ReadNumberValue(buffer, true, true, kNumberError,
                          [](const std::string& n) { return ToDouble(n); });
}

void ReadDataValue(ParseBuffer& buffer, std::string& value) {
  // Strings get the whole rest of the line as their window, not the fixed 4096 bytes.
  value = WithThrowingReader(buffer, true, [](ParseBuffer& b) { return b.ReadString(); });
}

void ReadDataValue(ParseBuffer& buffer, Vector2& value) {
  value = WithThrowingReader(buffer, false, [](ParseBuffer& b) { return b.ReadVector2(); });
}

void ReadDataValue(ParseBuffer& buffer, Rgba& value) {
  value = WithThrowingReader(buffer, false, [](ParseBuffer& b) { return b.ReadRgba(); });
}

void ReadDataValue(ParseBuffer& buffer, FloatInterval& value) {
  value = WithThrowingReader(buffer, false, [](ParseBuffer& b) { return b.ReadFloatInterval(); });
}

std::string DataListTooLongMessage() {
  return "The list holds more than " + std::to_string(kMaxDataListLength) + " entries, more than a data file may list.";
}

bool KeepDataListEntry(const ParseBuffer& buffer, std::size_t held, bool& tooLong) {
  // Held counts the entries already kept; at kMaxDataListLength each further entry is read but
  // dropped.
  if (held < kMaxDataListLength) return true;
  // The file is refused anyway: where errors throw, no need to read the rest.
  if (buffer.GetErrorMode() == ParseBuffer::kThrowSyntaxErrors) throw SyntaxErrorException(DataListTooLongMessage());
  // In reporting mode the rest of the list is still read, so the position ends after '}' before
  // the error is raised.
  tooLong = true;
  return false;
}

void ThrowIfDataListTooLong(bool tooLong) {
  if (tooLong) throw SyntaxErrorException(DataListTooLongMessage());
}

void ReadDataValue(ParseBuffer& buffer, std::vector<std::string>& value) {
  WithThrowingReader(buffer, false, [](ParseBuffer& b) { return b.ExpectChar('{'); });
  bool tooLong = false;
  // PeekChar's '\0' marks the end of the text, so an unclosed list stops here and the '}' check
  // below throws.
  for (char next = buffer.PeekChar(); next != '}' && next != '\0'; next = buffer.PeekChar()) {
    std::string entry = WithThrowingReader(buffer, true, [](ParseBuffer& b) { return b.ReadString(); });
    if (KeepDataListEntry(buffer, value.size(), tooLong)) value.push_back(std::move(entry));
  }
  WithThrowingReader(buffer, false, [](ParseBuffer& b) { return b.ExpectChar('}'); });
  // The too-long error is raised only after the closing brace is consumed.
  ThrowIfDataListTooLong(tooLong);
}

namespace {
std::mutex g_textureResolverLock;
std::function<Texture*(const TeskPath&)>& TextureResolver() {
  // A function-local static, so it exists before any caller sets it; it is empty until
  // SetDataTextureResolver runs.
  static std::function<Texture*(const TeskPath&)> resolver;
  return resolver;
}
}  // namespace

void SetDataTextureResolver(std::function<Texture*(const TeskPath& name)> resolver) {
  std::lock_guard<std::mutex> hold(g_textureResolverLock);
  TextureResolver() = std::move(resolver);
}

void ReadDataValue(ParseBuffer& buffer, Texture*& value) {
  const std::string name = WithThrowingReader(buffer, true, [](ParseBuffer& b) { return b.ReadString(); });
  std::function<Texture*(const TeskPath&)> resolver;
  {
    std::lock_guard<std::mutex> hold(g_textureResolverLock);
    // The resolver is copied under the lock and called outside it, so a slow or re-entrant
    // resolver does not hold the mutex.
    resolver = TextureResolver();
  }
  // With no resolver set, every texture value reads as nullptr.
  value = resolver ? resolver(TeskPath("GameDataPath", name)) : nullptr;
}

GameDataParser::GameDataParser(const TeskPath& path) {
  // Files opened by path use the throwing mode and are owned by this parser.
  auto* file = new ParseFile(path, ParseBuffer::kThrowSyntaxErrors, 1);
  m_parseBuffer = file;
  m_ownsBuffer = true;
  if (!m_parseBuffer->IsValid()) {
    delete file;
    m_parseBuffer = nullptr;
    // Cleared so the destructor does not delete the freed buffer.
    m_ownsBuffer = false;
    AssertionFailure(__LINE__, "GameDataParser", kAssertAllBuilds, "m_parseBuffer->IsValid()",
                     "Failed creating parsebuffer of file '%s', does it exist?",
                     path.GetRelativePath().c_str());
  }
}

// A borrowed buffer, such as a block handler's, is not deleted by this parser.
GameDataParser::GameDataParser(ParseBuffer& buffer) : m_parseBuffer(&buffer) {
  // A buffer read to its end (a block key that ends the file) is a syntax
  // error, which the enclosing parser reports with the file, line and key.
  if (!buffer.IsValid() && buffer.IsAtEnd()) {
    throw SyntaxErrorException("Unexpected end of the text.");
  }
  if (!buffer.IsValid()) {
    AssertionFailure(__LINE__, "GameDataParser", kAssertAllBuilds, "m_parseBuffer->IsValid()", "%s",
                     "");
  }
}

GameDataParser::~GameDataParser() {
  if (m_ownsBuffer) delete m_parseBuffer;
}

std::string GameDataParser::ToLowerKey(const std::string& key) { return ToLower(key); }

void GameDataParser::BindBlockHandler(const std::string& key, BlockHandler handler, bool required) {
  // Keys match without regard to case; binding a key again replaces its record, and the spelling
  // given is kept for the exact-key check.
  m_blocks[NoCaseString(key)] = BlockRecord{std::move(handler), required, false, key};
}

std::string GameDataParser::Where(const char* kind) const {
  int line = m_parseBuffer->GetLineNumber();
  // A negative line number means the position is at the end of the text.
  if (line < 0) {
    // At the end of the text: the line of the last thing read.
    const std::string& text = m_parseBuffer->GetText();
    std::size_t end = std::min(static_cast<std::size_t>(m_parseBuffer->GetPosition()), text.size());
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  }
  return std::string(kind) + " occured on line number " + std::to_string(line) + " in file '" +
         m_parseBuffer->GetName() + "'";
}

void GameDataParser::Parse() {
  while (!m_parseBuffer->IsAtEnd()) {
    // The stop request is checked only between entries, so an entry already started is read to its
    // end.
    if (ThreadRunnable::IsStopRequestedForCurrentThread()) {
      // The game is closing while a loader reads: it stops at this entry.
      LogSystem::Get().Log("%s: reading stopped at line %d, the loader was asked to stop.\n",
                           m_parseBuffer->GetName().c_str(), m_parseBuffer->GetLineNumber());
      return;
    }
    ParseEntry();
  }
  // A stopped read returns before this, so missing required keys are not reported for it.
  CheckRequiredKeys();
}

void GameDataParser::ParseBlock() {
  try {
    // Any syntax error in the block, including a nested one that was thrown on, leads to the whole
    // block being skipped.
    WithThrowingReader(*m_parseBuffer, false, [](ParseBuffer& b) { return b.ExpectChar('{'); });
    for (char next = m_parseBuffer->PeekChar(); next != '}' && next != '\0';
         next = m_parseBuffer->PeekChar()) {
      ParseEntry();
    }
    WithThrowingReader(*m_parseBuffer, false, [](ParseBuffer& b) { return b.ExpectChar('}'); });
  } catch (const SyntaxErrorException& error) {
    // The location is taken before skipping, so it names the line where reading failed.
    const std::string where = Where("Syntax error");
    m_parseBuffer->SkipBlock();
    ReportOrThrow(SyntaxErrorException(where + ": \n" + error.GetMessage()));
  }
  // Runs even after a skipped block, so required keys missing from it are reported as well.
  CheckRequiredKeys();
}

void GameDataParser::ParseEntry() {
  std::string key;
  try {
    key = WithThrowingReader(*m_parseBuffer, true, [](ParseBuffer& b) { return b.ReadString(); });
  } catch (const SyntaxErrorException& error) {
    ReportOrThrow(SyntaxErrorException(Where("Syntax error") + ": \n" + error.GetMessage()));
    // An unreadable key is reported and the rest of its line is dropped.
    m_parseBuffer->ReadLine();
    return;
  }
  // Taken before SetKeyValue so a failed value can be compared against where it began.
  const int valueStart = NextNonBlank(*m_parseBuffer);
  try {
    SetKeyValue(key);
  } catch (const ValidationError& error) {
    ReportOrThrow(ValidationError(Where("Validation error") + " on key '" + key + "': \n" +
                                  error.GetMessage()));
  } catch (const SyntaxErrorException& error) {
    const std::string where = Where("Syntax error");
    // Read before reporting, because the comparison must see the position the reader left.
    const bool noProgress = m_parseBuffer->GetPosition() == valueStart;
    ReportOrThrow(SyntaxErrorException(where + " on key '" + key + "': \n" + error.GetMessage()));
    // A value that could not be read at all (a malformed number) is dropped
    // whole, so that it is not taken for the next key.
    if (noProgress) m_parseBuffer->ReadToken();
  }
}

void GameDataParser::SetKeyValue(const std::string& key) {
  const NoCaseString name(key);
  auto block = m_blocks.find(name);
  // Block handlers win over value bindings for the same name; in exact mode the key's spelling
  // must also match the bound one.
  if (block != m_blocks.end() && (!m_exactKeys || block->second.key == key)) {
    block->second.set = true;
    // A block counts as set even with no handler bound.
    if (block->second.handler) block->second.handler(*m_parseBuffer);
    return;
  }
  auto binding = m_values.find(name);
  if (binding == m_values.end() || (m_exactKeys && binding->second->m_key != key)) {
    // The unknown key's value is consumed as the rest of the line and shown in the message.
    const std::string rest = m_parseBuffer->ReadLine();
    throw ValidationError("Unknown key '" + key + "' with value '" + rest + "'.");
  }
  ValueStorageBase& storage = *binding->second;
  // A repeated key keeps its first value; the line holding the second is skipped.
  if (storage.m_set) {
    m_parseBuffer->ReadLine();
    throw ValidationError("Tried to set key '" + key + "' more than once, ignoring.");
  }
  storage.ParseValue(*m_parseBuffer);
  // Marked set only after ParseValue returns, so a value that failed to parse leaves the key unset
  // and a later line may still set it.
  storage.m_set = true;
  storage.NotifyCallback();
}

void GameDataParser::CheckRequiredKeys() {
  auto check = [this](const std::string& key) {
    // Each missing key is reported on its own, with the line where reading ended; a declined
    // report throws at the first one.
    ReportOrThrow(ValidationError("Requirement check failure error occured on line number " +
                                  std::to_string(m_parseBuffer->GetLineNumber()) + " in file '" +
                                  m_parseBuffer->GetName() + "': \nRequired key '" + key +
                                  "' has not been set!"));
  };
  for (const auto& [key, storage] : m_values) {
    // Keys are reported by their stored NoCaseString text.
    if (storage->m_required && !storage->m_set) check(key.str());
  }
  for (const auto& [key, record] : m_blocks) {
    if (record.required && !record.set) check(key.str());
  }
}

}  // namespace tesk
