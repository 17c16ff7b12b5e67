#pragma once
// GameDataParser: reads the key-value data files of the engine and the game.
// The caller binds each key it accepts to a variable of a fixed type (or to
// a handler for a nested brace block), marks keys required or optional, and
// parses. Keys match ignoring case; entries are separated by white space.
//
//   float speed = 1.0f;
//   std::vector<std::string> names;
//   GameDataParser parser(TeskPath("GameDataPath", "shooter.txt"));
//   parser.AddRequiredKey("Speed", speed);
//   parser.AddOptionalKey("Names", names);                 // { a "b c" d }
//   parser.AddBlockHandler("Effect", [](ParseBuffer& buffer) {
//     GameDataParser block(buffer);
//     ...
//     block.ParseBlock();                                   // { key value ... }
//   });
//   parser.Parse();
//
// Unknown, repeated and missing keys and malformed values are reported on
// the spot with the file name, the line and the key (logged in red, and a
// box asks "Would you like to continue?"). Continuing skips the entry and
// reading goes on; declining raises the error to the code that started the
// parse. A malformed number is a syntax error like any other. Readers whose
// files spell keys exactly switch on SetExactKeys.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NoCaseString.h"
#include "engine/core/ParseBuffer.h"
#include "engine/core/TeskException.h"
#include "engine/core/math/FloatInterval.h"
#include "engine/core/math/Rgba.h"
#include "engine/core/math/Vector2.h"
#include "engine/files/TeskPath.h"

namespace tesk {

// Readers of one value of each kind a key may be bound to. Errors are
// SyntaxErrorExceptions whatever the buffer's error mode.
void ReadDataValue(ParseBuffer& buffer, bool& value);
void ReadDataValue(ParseBuffer& buffer, int& value);
void ReadDataValue(ParseBuffer& buffer, unsigned int& value);
void ReadDataValue(ParseBuffer& buffer, float& value);
void ReadDataValue(ParseBuffer& buffer, double& value);
void ReadDataValue(ParseBuffer& buffer, std::string& value);
void ReadDataValue(ParseBuffer& buffer, Vector2& value);
void ReadDataValue(ParseBuffer& buffer, Rgba& value);
void ReadDataValue(ParseBuffer& buffer, FloatInterval& value);
// The most entries a braced list of a data file may hold.
constexpr std::size_t kMaxDataListLength = 4096;
// "{", texts, "}": appended to the list. A list longer than
// kMaxDataListLength is a syntax error: a buffer that throws its errors
// throws at the first entry too many; one that reports them keeps the first
// entries, reads past the rest and then throws.
void ReadDataValue(ParseBuffer& buffer, std::vector<std::string>& value);
// The error a list longer than kMaxDataListLength raises.
std::string DataListTooLongMessage();
// For readers of braced lists: whether a list holding `held` entries keeps
// the next one. One too many throws at once from a buffer that throws its
// errors; from one that reports them, `tooLong` is set and the reader reads
// past the rest, then calls ThrowIfDataListTooLong after the closing brace.
bool KeepDataListEntry(const ParseBuffer& buffer, std::size_t held, bool& tooLong);
void ThrowIfDataListTooLong(bool tooLong);

class Texture;
// A texture's name without extension, relative to "GameDataPath"; the
// texture registry's answer for it is stored (null when it has none). The
// registry installs the resolver when it starts; before that every texture
// value reads as null.
void ReadDataValue(ParseBuffer& buffer, Texture*& value);
void SetDataTextureResolver(std::function<Texture*(const TeskPath& name)> resolver);

class GameDataParser {
 public:
  class ValidationError : public TeskException {
   public:
    explicit ValidationError(std::string message)
        : TeskException(std::move(message), "Validation Error") {}
    ValidationError(const ValidationError&) = default;
    [[noreturn]] void Rethrow() const override { throw ValidationError(*this); }
  };

  class ValueStorageBase {
   public:
    explicit ValueStorageBase(bool required) : m_required(required) {}
    virtual ~ValueStorageBase() = default;
    virtual void NotifyCallback() = 0;
    virtual void ParseValue(ParseBuffer& buffer) = 0;
    bool m_set = false;
    bool m_required;
    std::string m_key;  // as bound
  };

  template <class T>
  class ValueStorage : public ValueStorageBase {
   public:
    ValueStorage(T& variable, std::function<void(const T&)> callback, bool required)
        : ValueStorageBase(required), m_variable(&variable), m_callback(std::move(callback)) {}
    void NotifyCallback() override {
      if (m_callback) m_callback(*m_variable);
    }
    void ParseValue(ParseBuffer& buffer) override { ReadDataValue(buffer, *m_variable); }

   private:
    T* m_variable;
    std::function<void(const T&)> m_callback;
  };

  using BlockHandler = std::function<void(ParseBuffer& buffer)>;

  // Reads a file (includes expanded); a file that cannot be read is an
  // assertion failure ("Failed creating parsebuffer of file '%s', does it exist?").
  explicit GameDataParser(const TeskPath& path);
  // Reads the caller's buffer from its position; the buffer is not owned.
  // A buffer already read to its end throws SyntaxErrorException.
  explicit GameDataParser(ParseBuffer& buffer);
  ~GameDataParser();
  GameDataParser(const GameDataParser&) = delete;
  GameDataParser& operator=(const GameDataParser&) = delete;

  template <class T>
  void AddKey(const std::string& key, T& variable, std::function<void(const T&)> callback,
              bool required) {
    auto storage = std::make_unique<ValueStorage<T>>(variable, std::move(callback), required);
    storage->m_key = key;
    m_values[NoCaseString(ToLowerKey(key))] = std::move(storage);
  }
  template <class T>
  void AddRequiredKey(const std::string& key, T& variable,
                      std::function<void(const T&)> callback = {}) {
    AddKey(key, variable, std::move(callback), true);
  }
  template <class T>
  void AddOptionalKey(const std::string& key, T& variable,
                      std::function<void(const T&)> callback = {}) {
    AddKey(key, variable, std::move(callback), false);
  }
  void BindBlockHandler(const std::string& key, BlockHandler handler, bool required);
  void AddRequiredBlockHandler(const std::string& key, BlockHandler handler) {
    BindBlockHandler(key, std::move(handler), true);
  }
  void AddBlockHandler(const std::string& key, BlockHandler handler) {
    BindBlockHandler(key, std::move(handler), false);
  }

  // With exact keys on, a key matches only when written exactly as bound
  // (case included); any other spelling is an unknown key. Off by default.
  void SetExactKeys(bool exact) { m_exactKeys = exact; }

  // Entries up to the end of the buffer, then the required-key check.
  void Parse();
  // One brace block of entries, then the required-key check.
  void ParseBlock();
  void ParseEntry();
  void SetKeyValue(const std::string& key);
  void CheckRequiredKeys();

  ParseBuffer& GetBuffer() { return *m_parseBuffer; }

 private:
  struct BlockRecord {
    BlockHandler handler;
    bool required = false;
    bool set = false;
    std::string key;  // as bound
  };
  static std::string ToLowerKey(const std::string& key);
  std::string Where(const char* kind) const;

  ParseBuffer* m_parseBuffer = nullptr;
  std::map<NoCaseString, std::unique_ptr<ValueStorageBase>> m_values;
  std::map<NoCaseString, BlockRecord> m_blocks;
  bool m_ownsBuffer = false;
  bool m_exactKeys = false;
};

}  // namespace tesk
