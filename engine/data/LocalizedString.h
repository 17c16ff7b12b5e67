#pragma once
// Localized strings: texts shown to the player are written in code and data
// as 8-bit text (UTF-8; a byte that is no part of a UTF-8 sequence shows as
// its Latin-1 letter) in which keys ("#" followed by letters, digits and
// "_") stand for wide texts of the language in use. The table is read once, on
// first use after the file system has started, from every file of
// "locale/strings" (under "GameDataPath") whose name is the language name
// followed by anything and ".txt" ("English.txt", "English_menus.txt"),
// in name order; later entries win. A file holds entries of a key with its
// "#" and a double-quoted UTF-8 text:
//
//   #Points "Points"
//   #Greeting "Hello [#Name]"      // [#Key] is replaced by that key's text
//
//   UnicodeString shown = ExpandLocalizedText("Score: #Points");
//   UnicodeString money = FormatLocalizedFloat(-12345.5, "%.1f");   // "-12,345.5"
//
// A missing key shows as its own name (and is added to the table as such).
// References expand through any depth up to kMaxReferenceDepth (a text
// reached that deep is finished as written, once, for every text that refers
// to it); a reference that would loop (a text referring to itself, directly
// or through others) stays as written. One text grows through its references
// to about 64 Ki characters at most, and the references of one load paste
// 16 Mi characters in all; past either, references stay as written (logged).
// Every operation is safe from any thread.

#include <map>
#include <string>

#include "engine/core/UnicodeString.h"
#include "engine/core/engineCommon.h"

namespace tesk {

// Wide text made from 8-bit text by expanding its keys.
class LocalizedString : public UnicodeString {
 public:
  LocalizedString() = default;
  explicit LocalizedString(const std::string& text);
  explicit LocalizedString(const char* text) : LocalizedString(std::string(text ? text : "")) {}
};

constexpr int kMaxReferenceDepth = 16;

// The language in use: "English".
const std::string& GetLanguageName();

// A copy of the table (loading it when that has not happened yet).
std::map<std::string, UnicodeString> GetLocalizedStringTable();
// Reads the language's string files under the alias into the table, then
// expands references. A malformed entry is logged with its file and line and
// skipped with the rest of its line; a listed file that cannot be read ends
// the loading (logged). Answers false after either; what was read stays.
bool LoadLocalizedStringFiles(const std::string& languageName, const std::string& alias);

UnicodeString LookupLocalizedString(const std::string& key);
UnicodeString ExpandLocalizedText(const std::string& text);
UnicodeString FormatLocalizedString(const char* format, ...) TESK_PRINTF_FORMAT(1, 2);

UnicodeString FormatLocalizedInt(int value, const char* format);
UnicodeString FormatLocalizedUnsigned(unsigned int value, const char* format);
UnicodeString FormatLocalizedFloat(double value, const char* format);
UnicodeString InsertThousandDelimiters(const std::string& digits, double value);
int CountThousandGroups(double value);

// Frees the table (at the end of the program); a later use loads it again.
void DeleteLocalizedStringTable();

}  // namespace tesk
