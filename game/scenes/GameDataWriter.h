#pragma once
// Writers of named values in the data-file syntax that the tokenizer and
// GameDataParser read back. A GameDataList collects entries and writes them
// one after the other; each entry writes its key, a blank and its value
// followed by a blank, texts in double quotes (a double quote or backslash
// inside is escaped so that it reads back unchanged):
//
//   GameDataList list;
//   list.AddString("MapPath", "maps/vale");                  // MapPath "maps/vale"
//   list.AddStringList("LevelMusic", {"a", "b"});            // LevelMusic { "a" "b" }
//   list.AddNumber("NumTrainsToSpawn", 3u);                  // NumTrainsToSpawn 3
//   GameDataList& level = list.AddBlock("Level 2");          // Level 2 { ... }
//   list.Write(stream);
//
// Level data writes itself through these for the level editor.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tesk {

class GameDataBase {
 public:
  virtual ~GameDataBase() = default;
  virtual void Write(std::ostream& out) const = 0;
  virtual std::unique_ptr<GameDataBase> Clone() const = 0;
};

template <class T>
class GameData;

template <>
class GameData<std::string> : public GameDataBase {
 public:
  GameData(std::string key, std::string value) : m_key(std::move(key)), m_value(std::move(value)) {}
  void Write(std::ostream& out) const override;
  std::unique_ptr<GameDataBase> Clone() const override {
    return std::make_unique<GameData>(*this);
  }

 private:
  std::string m_key;
  std::string m_value;
};

template <>
class GameData<std::vector<std::string>> : public GameDataBase {
 public:
  GameData(std::string key, std::vector<std::string> values)
      : m_key(std::move(key)), m_values(std::move(values)) {}
  void Write(std::ostream& out) const override;
  std::unique_ptr<GameDataBase> Clone() const override {
    return std::make_unique<GameData>(*this);
  }

 private:
  std::string m_key;
  std::vector<std::string> m_values;
};

class GameDataList {
 public:
  GameDataList() = default;
  GameDataList(const GameDataList& other);
  GameDataList& operator=(const GameDataList& other);
  virtual ~GameDataList() = default;

  // Each entry in order, nothing between them.
  virtual void Write(std::ostream& out) const;

  void Add(std::unique_ptr<GameDataBase> entry) { m_entries.push_back(std::move(entry)); }
  void AddString(const std::string& key, const std::string& value);
  void AddStringList(const std::string& key, const std::vector<std::string>& values);
  // A number written so that it reads back as the same value.
  void AddNumber(const std::string& key, int value);
  void AddNumber(const std::string& key, unsigned int value);
  void AddNumber(const std::string& key, float value);
  void AddNumber(const std::string& key, double value);
  // A nested block: the head words (written as given), then "{ ", the
  // block's entries and "} ". The returned list is filled by the caller.
  GameDataList& AddBlock(const std::string& head);

  std::size_t GetCount() const { return m_entries.size(); }

 private:
  std::vector<std::unique_ptr<GameDataBase>> m_entries;
};

// The text in double quotes, escaped for the tokenizer's quoted strings.
std::string QuoteDataString(const std::string& text);

// Why `text`, written by QuoteDataString as a value of a data file, would
// not read back as written, in words for whoever typed it ("\"//\" starts a
// comment where the game reads the file, ..."); nothing when it reads back.
// Data files lose their comments before their quotes are read and take an
// "#include" wherever it stands, so no escape keeps "//", "/*" or
// "#include" in a value; nor can a quoted value hold a line break or a NUL.
std::optional<std::string> WhyDataStringWouldNotReadBack(const std::string& text);

}  // namespace tesk
