/*
 * Implements the writer's entry types: numbers become RawGameData written bare, texts and text
 * lists are quoted by QuoteDataString, and a block nests a whole GameDataList under its head. A
 * GameDataList owns its entries through unique pointers, so copying it clones each entry through
 * Clone. WhyDataStringWouldNotReadBack checks a text against the reader's rules before it is
 * written.
 */
#include "game/scenes/GameDataWriter.h"

#include <cstdio>

#include "engine/core/ParseBuffer.h"
#include "engine/core/console/GameVar.h"

namespace tesk {
namespace {

// A key and a value written as it stands (numbers).
class RawGameData : public GameDataBase {
 public:
  RawGameData(std::string key, std::string value) : m_key(std::move(key)), m_value(std::move(value)) {}
  // The value is written unquoted, and the trailing blank keeps it apart from the next entry's
  // key.
  void Write(std::ostream& out) const override { out << m_key << ' ' << m_value << ' '; }
  std::unique_ptr<GameDataBase> Clone() const override {
    return std::make_unique<RawGameData>(*this);
  }

 private:
  std::string m_key;
  std::string m_value;
};

class BlockGameData : public GameDataBase {
 public:
  explicit BlockGameData(std::string head) : m_head(std::move(head)) {}
  void Write(std::ostream& out) const override {
    out << m_head << " { ";
    m_list.Write(out);
    out << "} ";
  }
  std::unique_ptr<GameDataBase> Clone() const override {
    return std::make_unique<BlockGameData>(*this);
  }
  // AddBlock returns this list after moving the block into its owner; the block lives on the heap,
  // so the reference survives growth of the outer vector.
  GameDataList& List() { return m_list; }

 private:
  std::string m_head;
  GameDataList m_list;
};

// The "%.9g" and "%.17g" texts are far shorter than 64 characters; snprintf would cut anything
// longer.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string QuoteDataString(const std::string& text) { return QuoteConsoleString(text); }

std::optional<std::string> WhyDataStringWouldNotReadBack(const std::string& text) {
  // The known failures are checked first so that each gets its own message; the round trip below
  // catches the rest.
  if (text.find('\0') != std::string::npos) return "a NUL character ends the text where the game reads the file";
  if (text.find_first_of("\r\n") != std::string::npos) return "a quoted value cannot hold a line break";
  for (const char* comment : {"//", "/*"}) {
    if (text.find(comment) != std::string::npos) {
      return "\"" + std::string(comment) +
             "\" starts a comment where the game reads the file, even inside quotes, so the rest of the "
             "value would be lost";
    }
  }
  if (text.find("#include") != std::string::npos) {
    return "\"#include\" is taken for an include of another file where the game reads the file, even "
           "inside quotes";
  }
  // Whatever else would not survive: read it back as the game does.
  ParseBuffer buffer(QuoteDataString(text), "value", ParseBuffer::kThrowSyntaxErrors);
  buffer.StripComments();
  try {
    if (buffer.ReadQuotedString(false) == text && buffer.IsAtEnd()) return std::nullopt;
  } catch (const SyntaxErrorException&) {
  }
  return "it would not read back as written";
}

void GameData<std::string>::Write(std::ostream& out) const {
  out << m_key << ' ' << QuoteDataString(m_value) << ' ';
}

void GameData<std::vector<std::string>>::Write(std::ostream& out) const {
  out << m_key << " { ";
  for (const std::string& value : m_values) out << QuoteDataString(value) << ' ';
  out << "} ";
}

GameDataList::GameDataList(const GameDataList& other) { *this = other; }

GameDataList& GameDataList::operator=(const GameDataList& other) {
  // Without this guard, clear() would empty the source before it is copied.
  if (this == &other) return *this;
  m_entries.clear();
  for (const auto& entry : other.m_entries) m_entries.push_back(entry->Clone());
  return *this;
}

void GameDataList::Write(std::ostream& out) const {
  for (const auto& entry : m_entries) entry->Write(out);
}

void GameDataList::AddString(const std::string& key, const std::string& value) {
  Add(std::make_unique<GameData<std::string>>(key, value));
}

void GameDataList::AddStringList(const std::string& key, const std::vector<std::string>& values) {
  Add(std::make_unique<GameData<std::vector<std::string>>>(key, values));
}

void GameDataList::AddNumber(const std::string& key, int value) {
  Add(std::make_unique<RawGameData>(key, std::to_string(value)));
}

void GameDataList::AddNumber(const std::string& key, unsigned int value) {
  Add(std::make_unique<RawGameData>(key, std::to_string(value)));
}

void GameDataList::AddNumber(const std::string& key, float value) {
  // 9 significant digits bring any float back unchanged, and 17 do the same for a double; for
  // example, 0.1f is written as "0.100000001".
  Add(std::make_unique<RawGameData>(key, Format("%.9g", value)));
}

void GameDataList::AddNumber(const std::string& key, double value) {
  Add(std::make_unique<RawGameData>(key, Format("%.17g", value)));
}

// The reference stays tied to this block only: a copy of the outer list clones the block, and the
// caller's reference does not follow the copy.
GameDataList& GameDataList::AddBlock(const std::string& head) {
  auto block = std::make_unique<BlockGameData>(head);
  GameDataList& list = block->List();
  Add(std::move(block));
  return list;
}

}  // namespace tesk
