#pragma once
// Console variables: named, typed, global tuning values. Each variable is a
// static object declared beside the code that reads it; that code reads and
// writes the typed value directly, while the console, configuration scripts,
// the command line and the saved-variables file change it by name through
// its text form (SetFromString / GetValueString).
//
//   GameVarStreamableType<int> SleepMSPerFrame("SleepMSPerFrame", 0, false, "(No description)");
//   GameVarBool Developer("Developer", false, false, "", &OnDeveloperChanged);
//   if (Developer) ...;  Sleep(SleepMSPerFrame.value);
//
// Kinds: GameVarBool and GameVarString (no default kept; the only kinds with
// an optional change callback) and GameVarStreamableType<T> for int,
// unsigned int, float, double, IntVector2, Vector2 and Rgba (keep their
// default). A variable registers itself with the registry (GameVarManager)
// when it is built: at once when the registry runs, else on the pending list
// the registry takes over when it starts.

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/TeskException.h"
#include "engine/core/math/IntVector2.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"

namespace tesk {

class GameVar {
 public:
  // Thrown by a validator to refuse a value; SetFromString reports it and
  // keeps the previous value.
  class ValidationException : public TeskException {
   public:
    explicit ValidationException(const std::string& message)
        : TeskException(message, "Validation Error") {}
  };

  GameVar(const NoCaseString& name, const std::string& help, std::function<void()> onChange,
          bool saved);
  GameVar(const GameVar&) = delete;
  GameVar& operator=(const GameVar&) = delete;
  virtual ~GameVar();

  // name, " ", GetValueString(), " ", help text.
  virtual std::string Describe() const;
  // Parses the text into the value; failures are handled by the variable.
  virtual void SetFromString(const std::string& text) = 0;
  // The value's text form, as typed at the console.
  virtual std::string GetValueString() const = 0;

  const NoCaseString& GetName() const { return m_name; }
  const std::string& GetHelp() const { return m_help; }
  bool IsSaved() const { return m_saved; }

  // Set by the registry just before it applies a value given on the command
  // line; owners read it so stored settings do not replace that value.
  bool m_setFromCommandLine = false;

  // Appends a non-null variable to the pending list (variables built before
  // the registry runs).
  static void AddPending(GameVar* var);
  // Hands the pending list over (in construction order) and empties it.
  static std::vector<GameVar*> TakePending();

  // Change callbacks of GameVarBool and GameVarString run only while this
  // gate answers true: the configuration-script loader installs a gate that
  // answers whether it exists and has finished starting, so values set by
  // the start-up scripts call no callback. Without a gate no callback runs.
  static void SetChangeCallbackGate(std::function<bool()> gate);

 protected:
  // Calls the change callback when one is set and the gate is open.
  void NotifyChanged() const;
  // Logs, in red, that `text` was refused (and `why`) and that the value in
  // force stays.
  void ReportRefusedValue(const std::string& text, const std::string& why) const;

 private:
  NoCaseString m_name;
  std::string m_help;
  std::function<void()> m_onChange;
  bool m_saved;
};

class GameVarBool : public GameVar {
 public:
  GameVarBool(const NoCaseString& name, bool initial, bool saved,
              const std::string& help = "(No description)",
              std::function<void()> onChange = {});

  // As the tokenizer reads a truth value everywhere else: "true" or "false"
  // in any case, or 1 or 0, with blanks around it allowed. Anything else
  // keeps the value and is refused in the log. Calls the change callback
  // after a value is taken.
  void SetFromString(const std::string& text) override;
  std::string GetValueString() const override;  // "true" / "false"

  operator bool() const { return value; }
  GameVarBool& operator=(bool v) { value = v; return *this; }

  bool value;
};

class GameVarString : public GameVar {
 public:
  using Validator = std::function<void(std::string&)>;

  GameVarString(const NoCaseString& name, const std::string& initial, bool saved,
                const std::string& help = "(No description)",
                std::function<void()> onChange = {});

  // A double-quoted string (quoted parts that touch, as in "a""b", are
  // joined) or a bare token; an empty text gives "".
  void SetFromString(const std::string& text) override;
  // The text in double quotes, written by QuoteConsoleString so that the
  // form reads back as the same text.
  std::string GetValueString() const override;

  virtual const std::string& Get() const { return value; }
  void SetValidator(Validator validator) { m_validator = std::move(validator); }
  GameVarString& operator=(const std::string& v) { value = v; return *this; }

  std::string value;

 private:
  Validator m_validator;
};

// Typed variables with a default; T is int, unsigned int, float, double,
// IntVector2, Vector2 or Rgba.
template <typename T>
class GameVarStreamableType : public GameVar {
 public:
  using Validator = std::function<void(T&)>;

  GameVarStreamableType(const NoCaseString& name, T initial, bool saved,
                        const std::string& help = "(No description)");
  // A number that takes only values from `min` to `max`:
  //   GameVarStreamableType<int> Step("Step", 4, true, "(No description)", 1, 1000);
  GameVarStreamableType(const NoCaseString& name, T initial, bool saved, const std::string& help, T min,
                        T max)
    requires std::is_arithmetic_v<T>;

  // name, " ", value, " Default ", default, " ", help text.
  std::string Describe() const override;
  // The whole text (blanks around it allowed) must be one value of the
  // kind: numbers as the "C" stream reads them (whole numbers without a
  // fraction or an exponent), vectors and colours in the tokenizer's forms,
  // "(3, 4)", "3 4", "(255, 128, 0)". A number outside the variable's range
  // (its type's range unless it was given one), a colour component outside
  // 0 to 255 and text left after the value keep the value in force and are
  // refused in red, naming what the variable takes. A syntax error inside a
  // vector or a colour, or a refusing validator, is reported and keeps the
  // value.
  void SetFromString(const std::string& text) override;
  // Floating numbers in the shortest form that reads back as the same
  // value; "( x, y )" for vectors (numbers in plain decimals, never in
  // exponent form, so that the tokenizer reads them back), "( r, g, b, a )"
  // for colours. A value that is not a finite number (a vector component
  // past the float range) is refused when set, as a validator refuses.
  std::string GetValueString() const override;
  virtual std::string GetDefaultValueString() const;

  const T& Get() const { return value; }
  const T& GetDefault() const { return m_default; }
  operator const T&() const { return value; }
  GameVarStreamableType& operator=(const T& v) { value = v; return *this; }
  void SetValidator(Validator validator) { m_validator = std::move(validator); }

  T value;

 private:
  void Store(T parsed);
  bool InRange(const T& parsed) const;
  // What the variable takes, for the line that refuses a value.
  std::string WhatItTakes() const;

  T m_default;
  Validator m_validator;
  bool m_ranged = false;
  T m_min{};
  T m_max{};
};

extern template class GameVarStreamableType<int>;
extern template class GameVarStreamableType<unsigned int>;
extern template class GameVarStreamableType<float>;
extern template class GameVarStreamableType<double>;
extern template class GameVarStreamableType<IntVector2>;
extern template class GameVarStreamableType<Vector2>;
extern template class GameVarStreamableType<Rgba>;

// The text wrapped in double quotes so that the tokenizer's quoted-string
// reader gives the same text back: a double quote inside is written \", a
// backslash before a backslash, before a double quote or at the end is
// written \\, every other backslash stands as it is ("C:\Games\data").
std::string QuoteConsoleString(const std::string& text);

}  // namespace tesk
