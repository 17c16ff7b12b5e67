#include "engine/core/console/GameVar.h"

#include <cctype>
#include <locale>
#include <sstream>
#include <utility>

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
void WriteValue(std::ostream& out, const Vector2& v) { out << "( " << v.x << ", " << v.y << " )"; }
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

bool ReadValue(const std::string& text, Vector2& out) {
  std::istringstream in(text);
  ParseBuffer buffer(in, "SetFromStream()", 1);
  out = buffer.ReadVector2();
  return true;
}

bool ReadValue(const std::string& text, IntVector2& out) {
  std::istringstream in(text);
  ParseBuffer buffer(in, "SetFromString()", 1);
  const Vector2 v = buffer.ReadVector2();
  out = IntVector2(static_cast<int>(v.x), static_cast<int>(v.y));
  return true;
}

bool ReadValue(const std::string& text, Rgba& out) {
  std::istringstream in(text);
  ParseBuffer buffer(in, "SetFromStream()", 1);
  out = buffer.ReadRgba();
  return true;
}

}  // namespace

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
  if (GameVarManager* registry = GameVarManager::Get()) {
    registry->UnregisterGameVar(this);
  } else if (std::vector<GameVar*>* pending = PendingList()) {
    // A variable that goes away before the registry took it over must not
    // be handed to it later.
    std::erase(*pending, this);
  }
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
  if (!in.fail()) value = parsed;
  NotifyChanged();
}

std::string GameVarBool::GetValueString() const { return value ? "true" : "false"; }

// ---------------------------------------------------------------------------

std::string QuoteConsoleString(const std::string& text) {
  // The tokenizer reads \" as a double quote and \\ as a backslash inside a
  // quoted string, so every text reads back exactly as written.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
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
    std::string parsed = buffer.ReadString();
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

template <typename T>
void GameVarStreamableType<T>::Store(T parsed) {
  if (m_validator) m_validator(parsed);
  value = parsed;
}

template <typename T>
void GameVarStreamableType<T>::SetFromString(const std::string& text) {
  try {
    T parsed = value;
    if (ReadValue(text, parsed)) Store(parsed);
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
