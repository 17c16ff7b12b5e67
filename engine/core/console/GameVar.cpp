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

// Numbers: the longest prefix that forms a number of the type; false when
// none can be read.
template <typename T>
bool ReadValue(const std::string& text, T& out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T v{};
  in >> v;
  if (in.fail()) return false;
  out = v;
  return true;
}

// The stream would read "-1" into an unsigned int as 4294967295; a negative
// number is no unsigned value, so it is unreadable like any other text.
bool ReadValue(const std::string& text, unsigned int& out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  long long v = 0;
  in >> v;
  if (in.fail() || v < 0 || v > static_cast<long long>(std::numeric_limits<unsigned int>::max())) {
    return false;
  }
  out = static_cast<unsigned int>(v);
  return true;
}

bool ReadValue(const std::string& text, Vector2& out) {
  std::istringstream in(text);
  out.SetFromStream(in);
  return true;
}

bool ReadValue(const std::string& text, IntVector2& out) {
  out.SetFromString(text);
  return true;
}

bool ReadValue(const std::string& text, Rgba& out) {
  std::istringstream in(text);
  out.SetFromStream(in);
  return true;
}

// What a number variable takes, for the line that refuses a value.
std::string WhatItTakes(int) { return "it takes a whole number"; }
std::string WhatItTakes(unsigned int) {
  return "it takes a whole number from 0 to " + std::to_string(std::numeric_limits<unsigned int>::max());
}
std::string WhatItTakes(float) { return "it takes a number"; }
std::string WhatItTakes(double) { return "it takes a number"; }
template <typename T>
std::string WhatItTakes(const T&) {
  return "it cannot be read";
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
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  bool parsed = false;
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text[0]))) {
    in >> std::boolalpha >> parsed;
  } else {
    in >> parsed;
  }
  if (in.fail()) {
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
void GameVarStreamableType<T>::Store(T parsed) {
  if (!IsFinite(parsed)) throw ValidationException("The value is not a finite number: " + ToText(parsed));
  if (m_validator) m_validator(parsed);
  value = parsed;
}

template <typename T>
void GameVarStreamableType<T>::SetFromString(const std::string& text) {
  try {
    T parsed = value;
    if (ReadValue(text, parsed)) {
      Store(parsed);
    } else {
      ReportRefusedValue(text, WhatItTakes(value));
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
