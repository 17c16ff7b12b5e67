#include "engine/core/console/GameVar.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/console/GameVarManager.h"

namespace tesk {

namespace {

std::vector<GameVar*>*& PendingList() {
  static std::vector<GameVar*>* list = nullptr;
  return list;
}

std::function<bool()>& CallbackGate() {
  static std::function<bool()> gate;
  return gate;
}

std::ostringstream MakeOut() {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  return out;
}

template <typename T>
void WriteValue(std::ostream& out, const T& v) {
  out << v;
}
void WriteValue(std::ostream& out, const IntVector2& v) { out << "( " << v.x << ", " << v.y << " )"; }

// Floating values are written in the shortest form that reads back as the
// very same value. Scalars are read back by the stream (which takes an
// exponent); vector components by the tokenizer, which knows no exponent
// and reads a double that is then narrowed: those are written in plain
// decimals, checked to read back exactly that way.
template <typename F>
std::string ShortestText(F f, std::chars_format format) {
  char text[512];
  const std::to_chars_result done = std::to_chars(text, text + sizeof text, f, format);
  return done.ec == std::errc() ? std::string(text, done.ptr) : std::string();
}
// Plain or exponent form, whichever is shorter.
template <typename F>
std::string ShortestText(F f) {
  char text[512];
  const std::to_chars_result done = std::to_chars(text, text + sizeof text, f);
  return done.ec == std::errc() ? std::string(text, done.ptr) : std::string();
}

std::string PlainFloat(float f) {
  if (!std::isfinite(f)) return f != f ? "nan" : (f < 0 ? "-inf" : "inf");
  std::string text = ShortestText(f, std::chars_format::fixed);
  if (static_cast<float>(std::strtod(text.c_str(), nullptr)) != f) {
    // Narrowing the double read back rounded twice: the double's own
    // digits always come back.
    text = ShortestText(static_cast<double>(f), std::chars_format::fixed);
  }
  return text;
}

void WriteValue(std::ostream& out, float v) { out << ShortestText(v); }
void WriteValue(std::ostream& out, double v) { out << ShortestText(v); }

void WriteValue(std::ostream& out, const Vector2& v) {
  out << "( " << PlainFloat(v.x) << ", " << PlainFloat(v.y) << " )";
}
void WriteValue(std::ostream& out, const Rgba& v) {
  out << "( " << int(v.r) << ", " << int(v.g) << ", " << int(v.b) << ", " << int(v.a) << " )";
}

template <typename T>
std::string ToText(const T& v) {
  std::ostringstream out = MakeOut();
  WriteValue(out, v);
  return out.str();
}

// True when only blanks are left in the stream.
bool RestIsBlank(std::istream& in) {
  for (int c = in.peek(); c != std::char_traits<char>::eof(); c = in.peek()) {
    if (!std::isspace(c)) return false;
    in.get();
  }
  return true;
}

// Numbers: the whole text is one number of the type as the "C" stream reads
// it; false when it is not (text left after the number among it).
template <typename T>
bool ReadValue(const std::string& text, T& out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T v{};
  in >> v;
  if (in.fail() || !RestIsBlank(in)) return false;
  out = v;
  return true;
}

// The stream would read "-1" into an unsigned int as 4294967295; a negative
// number is no unsigned value, so it is unreadable like any other text.
bool ReadValue(const std::string& text, unsigned int& out) {
  long long v = 0;
  if (!ReadValue(text, v) || v < 0 || v > static_cast<long long>(std::numeric_limits<unsigned int>::max())) {
    return false;
  }
  out = static_cast<unsigned int>(v);
  return true;
}

// Vectors: the tokenizer's form, then nothing but blanks. A syntax error
// inside the form leaves as SyntaxErrorException.
bool ReadValue(const std::string& text, Vector2& out) {
  std::istringstream in(text);
  Vector2 v = out;
  v.SetFromStream(in);
  if (!RestIsBlank(in)) return false;
  out = v;
  return true;
}

bool ReadValue(const std::string& text, IntVector2& out) {
  std::istringstream in(text);
  IntVector2 v = out;
  v.SetFromStream(in);
  if (!RestIsBlank(in)) return false;
  out = v;
  return true;
}

// Colours: the tokenizer's colour form (three or four whole numbers,
// parentheses and commas optional, alpha 255 when a closing parenthesis
// follows blue), each number from 0 to 255: the tokenizer itself would keep
// the low eight bits of 300 without a word.
bool ReadValue(const std::string& text, Rgba& out) {
  ParseBuffer buffer(text, "SetFromStream()", ParseBuffer::kThrowSyntaxErrors);
  const bool parenthesised = buffer.PeekChar() == '(';
  if (parenthesised) buffer.ExpectChar('(');
  int channels[4] = {0, 0, 0, 255};
  for (int i = 0; i < 4; ++i) {
    if (i == 3 && parenthesised && buffer.PeekChar() == ')') break;
    if (i > 0 && buffer.PeekChar() == ',') buffer.ExpectChar(',');
    channels[i] = buffer.ReadInt();
    if (channels[i] < 0 || channels[i] > 255) return false;
  }
  if (parenthesised) buffer.ExpectChar(')');
  if (!buffer.IsAtEnd()) return false;
  out = Rgba(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
             static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3]));
  return true;
}

}  // namespace

void GameVar::ReportRefusedValue(const std::string& text, const std::string& why) const {
  // The value in force stays; the console says what was refused and why.
  LogSystem::Get().LogColored(Rgba::kRed, "%s stays %s: \"%s\" was refused, %s.\n", m_name.str().c_str(),
                              GetValueString().c_str(), text.c_str(), why.c_str());
}

// ---------------------------------------------------------------------------

GameVar::GameVar(const NoCaseString& name, const std::string& help,
                 std::function<void()> onChange, bool saved)
    : m_name(name), m_help(help), m_onChange(std::move(onChange)), m_saved(saved) {
  if (GameVarManager* registry = GameVarManager::Get()) {
    registry->RegisterGameVar(this);
  } else {
    AddPending(this);
  }
}

GameVar::~GameVar() {
  // No registry keeps it, running or not (one that ends hands its variables
  // on), and one that goes away before a registry took it over must not be
  // handed to one later.
  GameVarManager::ForgetEverywhere(this);
  if (std::vector<GameVar*>* pending = PendingList()) std::erase(*pending, this);
}

std::string GameVar::Describe() const {
  return m_name.str() + " " + GetValueString() + " " + m_help;
}

void GameVar::AddPending(GameVar* var) {
  if (!var) return;
  std::vector<GameVar*>*& list = PendingList();
  if (!list) list = new std::vector<GameVar*>();
  list->push_back(var);
}

std::vector<GameVar*> GameVar::TakePending() {
  std::vector<GameVar*>*& list = PendingList();
  std::vector<GameVar*> taken;
  if (list) {
    taken = std::move(*list);
    delete list;
    list = nullptr;
  }
  return taken;
}

void GameVar::SetChangeCallbackGate(std::function<bool()> gate) { CallbackGate() = std::move(gate); }

void GameVar::NotifyChanged() const {
  if (!m_onChange) return;
  const std::function<bool()>& gate = CallbackGate();
  if (gate && gate()) m_onChange();
}

// ---------------------------------------------------------------------------

GameVarBool::GameVarBool(const NoCaseString& name, bool initial, bool saved,
                         const std::string& help, std::function<void()> onChange)
    : GameVar(name, help, std::move(onChange), saved), value(initial) {}

void GameVarBool::SetFromString(const std::string& text) {
  bool parsed = false;
  bool readable = false;
  try {
    ParseBuffer buffer(text, "", ParseBuffer::kThrowSyntaxErrors);
    parsed = buffer.ReadBool();
    readable = buffer.IsAtEnd();
  } catch (SyntaxErrorException&) {
    readable = false;
  }
  if (!readable) {
    ReportRefusedValue(text, "it takes true, false, 1 or 0");
    return;
  }
  value = parsed;
  NotifyChanged();
}

std::string GameVarBool::GetValueString() const { return value ? "true" : "false"; }

// ---------------------------------------------------------------------------

std::string QuoteConsoleString(const std::string& text) {
  // Inside a quoted string the tokenizer reads \" as a double quote and a
  // doubled backslash as one backslash; any other backslash stands for itself. So a backslash
  // needs its escape only before a backslash, a double quote or the closing
  // quote, and a path such as C:\Games\data keeps its look.
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool last = i + 1 == text.size();
    if (c == '"' || (c == '\\' && (last || text[i + 1] == '\\' || text[i + 1] == '"'))) {
      out += '\\';
    }
    out += c;
  }
  out += '"';
  return out;
}

GameVarString::GameVarString(const NoCaseString& name, const std::string& initial, bool saved,
                             const std::string& help, std::function<void()> onChange)
    : GameVar(name, help, std::move(onChange), saved), value(initial) {}

void GameVarString::SetFromString(const std::string& text) {
  try {
    ParseBuffer buffer(text, "", 1);
    const bool quoted = buffer.PeekChar() == '"';
    std::string parsed = buffer.ReadString();
    // Quoted parts that touch ("a/""/b") make one text: the saved-variables
    // file splits a value where a script reader would take it apart.
    const std::string& source = buffer.GetText();
    while (quoted && static_cast<std::size_t>(buffer.GetPosition()) < source.size() &&
           source[static_cast<std::size_t>(buffer.GetPosition())] == '"') {
      parsed += buffer.ReadQuotedString(false);
    }
    if (m_validator) m_validator(parsed);
    if (!GameVarManager::SavedVariablesFitWith(*this, QuoteConsoleString(parsed))) {
      // Saved, the file would be too long for the next start to read: every
      // saved setting would be back to its default.
      LogSystem::Get().LogColored(
          Rgba::kRed,
          "%s stays as it was: a value of %zu characters was refused, with it the saved variables would pass "
          "the %ju bytes the next start reads.\n",
          GetName().c_str(), parsed.size(), kMaxUserScriptSize);
      return;
    }
    value = std::move(parsed);
  } catch (TeskException& e) {
    TeskException report("Tried to set string game var '" + GetName().str() + "' using input '" + text +
                             "', failed with error: \n" + e.GetMessage(),
                         e.GetTitle());
    report.Report();
    return;
  }
  NotifyChanged();
}

std::string GameVarString::GetValueString() const {
  return QuoteConsoleString(value);
}

// ---------------------------------------------------------------------------

template <typename T>
GameVarStreamableType<T>::GameVarStreamableType(const NoCaseString& name, T initial, bool saved,
                                                const std::string& help)
    : GameVar(name, help, {}, saved), value(initial), m_default(initial) {}

template <typename T>
GameVarStreamableType<T>::GameVarStreamableType(const NoCaseString& name, T initial, bool saved,
                                                const std::string& help, T min, T max)
  requires std::is_arithmetic_v<T>
    : GameVar(name, help, {}, saved), value(initial), m_default(initial), m_ranged(true), m_min(min), m_max(max) {}

template <typename T>
std::string GameVarStreamableType<T>::Describe() const {
  return GetName().str() + " " + GetValueString() + " Default " + GetDefaultValueString() + " " +
         GetHelp();
}

template <typename T>
std::string GameVarStreamableType<T>::GetValueString() const {
  return ToText(value);
}

template <typename T>
std::string GameVarStreamableType<T>::GetDefaultValueString() const {
  return ToText(m_default);
}

namespace {
// A value that is no finite number (a vector component that overflowed a
// float) would be saved as text no reader takes back: it is refused.
bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(double v) { return std::isfinite(v); }
bool IsFinite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
template <typename T>
bool IsFinite(const T&) {
  return true;
}
}  // namespace

template <typename T>
bool GameVarStreamableType<T>::InRange(const T& parsed) const {
  if constexpr (std::is_arithmetic_v<T>) {
    return !m_ranged || (parsed >= m_min && parsed <= m_max);
  } else {
    return true;
  }
}

template <typename T>
std::string GameVarStreamableType<T>::WhatItTakes() const {
  if constexpr (std::is_integral_v<T>) {
    const T min = m_ranged ? m_min : std::numeric_limits<T>::lowest();
    const T max = m_ranged ? m_max : std::numeric_limits<T>::max();
    return "it takes a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!m_ranged) return "it takes a number";
    return "it takes a number from " + ToText(m_min) + " to " + ToText(m_max);
  } else if constexpr (std::is_same_v<T, Rgba>) {
    return "it takes three or four whole numbers from 0 to 255, as in ( 255, 128, 0 )";
  } else {
    return "it takes two numbers, as in ( 3, 4 )";
  }
}

template <typename T>
void GameVarStreamableType<T>::Store(T parsed) {
  if (!IsFinite(parsed)) throw ValidationException("The value is not a finite number: " + ToText(parsed));
  if (m_validator) m_validator(parsed);
  value = parsed;
}

template <typename T>
void GameVarStreamableType<T>::SetFromString(const std::string& text) {
  try {
    T parsed = value;
    if (ReadValue(text, parsed) && InRange(parsed)) {
      Store(parsed);
    } else {
      ReportRefusedValue(text, WhatItTakes());
    }
  } catch (SyntaxErrorException& e) {
    TeskException report("Syntax error setting gamevar '" + GetName().str() + "':\n" + e.GetMessage(),
                         e.GetTitle());
    report.Report();
  } catch (ValidationException& e) {
    TeskException report(
        "Validation error setting gamevar '" + GetName().str() + "':\n" + e.GetMessage(),
        e.GetTitle());
    report.Report();
  }
}

template class GameVarStreamableType<int>;
template class GameVarStreamableType<unsigned int>;
template class GameVarStreamableType<float>;
template class GameVarStreamableType<double>;
template class GameVarStreamableType<IntVector2>;
template class GameVarStreamableType<Vector2>;
template class GameVarStreamableType<Rgba>;

}  // namespace tesk
