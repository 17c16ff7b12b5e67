#include "engine/data/LocalizedString.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/StringHelpers.h"
#include "engine/core/TeskException.h"
#include "engine/core/app/Application.h"
#include "engine/data/ParseFile.h"
#include "engine/core/math/Rgba.h"
#include "engine/files/PlatformFileSystem.h"

namespace tesk {
namespace {

struct StringTable {
  std::shared_mutex lock;
  std::map<std::string, UnicodeString> entries;
  // Keys that no string file holds, entered as their own names; those of
  // them already written to the log.
  std::set<std::string> missing, reported;
  bool loaded = false;
  std::mutex loadLock;  // one loader at a time
};

StringTable& Table() {
  static StringTable* table = new StringTable;  // lives until the process ends
  return *table;
}

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string EscapeRegex(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// The longest text reference expansion builds; past it the rest of a text
// stays as written (texts referring to others many times over, level after
// level, would otherwise grow without bound).
constexpr std::size_t kMaxExpandedLength = 1 << 16;
// The characters references may paste into the texts of one load in all;
// once they are spent every further reference stays as written, so that
// many texts referring to one long text cannot take memory without bound.
constexpr std::size_t kMaxTotalExpandedLength = std::size_t{1} << 24;

// Expands the [#Key] references of the texts. Every finished expansion is
// kept and reused, so each text is expanded once: a text reached
// kMaxReferenceDepth references deep is finished as written (its own
// references stay), and so it stays when its own turn comes. A reference
// that would loop (to a text being expanded on the way here) stays as
// written; an expansion that met such a loop depends on the way it was
// reached and is not kept, but what it pastes counts against the total
// like everything else.
class ReferenceExpander {
 public:
  explicit ReferenceExpander(const std::map<std::string, UnicodeString>& raw) : m_raw(raw) {}

  // `cut` is set when the length limit stopped the expansion.
  UnicodeString ExpandKey(const std::string& key, bool& cut) {
    bool looped = false;
    m_cut = false;
    UnicodeString out = Expand(key, 0, looped);
    cut = m_cut;
    return out;
  }
  // True once the total was spent.
  bool OverBudget() const { return m_overBudget; }

 private:
  // Charges `size` pasted characters; false (references then stay as
  // written) when the total would be passed.
  bool Charge(std::size_t size) {
    if (m_overBudget || size > m_budgetLeft) {
      m_overBudget = true;
      return false;
    }
    m_budgetLeft -= size;
    return true;
  }

  UnicodeString Expand(const std::string& key, int depth, bool& looped) {
    if (auto done = m_done.find(key); done != m_done.end()) {
      if (done->second.cut) m_cut = true;
      return done->second.text;
    }
    const UnicodeString& text = m_raw.at(key);
    if (depth >= kMaxReferenceDepth) {
      m_done.emplace(key, Done{text, false});
      return text;
    }
    m_visiting.insert(key);
    bool mine = false;  // a loop met below this text
    bool cut = false;
    UnicodeString out;
    std::size_t i = 0;
    while (i < text.size()) {
      if (out.size() > kMaxExpandedLength) {
        out.append(text, i, UnicodeString::npos);
        cut = true;
        break;
      }
      if (text[i] == u'[') {
        const std::size_t close = text.find(u']', i + 1);
        if (close == UnicodeString::npos) {  // no reference can follow
          out.append(text, i, UnicodeString::npos);
          break;
        }
        const UnicodeString inside = text.substr(i + 1, close - i - 1);
        const std::string name = NarrowString(inside);
        if (!m_overBudget && WidenString(name) == inside && m_raw.count(name)) {
          if (m_visiting.count(name)) {
            mine = true;  // a loop: left as written
          } else {
            bool childLooped = false;
            UnicodeString pasted = Expand(name, depth + 1, childLooped);
            mine = mine || childLooped;
            if (Charge(std::max<std::size_t>(pasted.size(), 1))) {
              out += pasted;
              i = close + 1;
              continue;
            }
          }
        }
      }
      out += text[i++];
    }
    m_visiting.erase(key);
    if (cut) m_cut = true;
    if (mine) {
      looped = true;
    } else {
      m_done.emplace(key, Done{out, cut});
    }
    return out;
  }

  struct Done {
    UnicodeString text;
    bool cut;
  };
  const std::map<std::string, UnicodeString>& m_raw;
  std::map<std::string, Done> m_done;
  std::set<std::string> m_visiting;
  bool m_cut = false;
  std::size_t m_budgetLeft = kMaxTotalExpandedLength;
  bool m_overBudget = false;
};

// Loads the table once a file system is running; until then lookups answer
// from what the table holds (missing keys as their own names).
void EnsureLoaded() {
  StringTable& table = Table();
  {
    std::shared_lock<std::shared_mutex> read(table.lock);
    if (table.loaded) return;
  }
  PlatformFileSystem* fileSystem = GetFileSystem();
  if (!fileSystem || !fileSystem->IsReady()) return;
  std::lock_guard<std::mutex> loading(table.loadLock);
  {
    std::shared_lock<std::shared_mutex> read(table.lock);
    if (table.loaded) return;
  }
  LoadLocalizedStringFiles(GetLanguageName(), "GameDataPath");
}

}  // namespace

LocalizedString::LocalizedString(const std::string& text) : UnicodeString(ExpandLocalizedText(text)) {}

const std::string& GetLanguageName() {
  static const std::string name = "English";
  return name;
}

std::map<std::string, UnicodeString> GetLocalizedStringTable() {
  EnsureLoaded();
  StringTable& table = Table();
  std::shared_lock<std::shared_mutex> read(table.lock);
  return table.entries;
}

bool LoadLocalizedStringFiles(const std::string& languageName, const std::string& alias) {
  // The table outlives the subsystems that fill it; the application frees
  // it at the end of its shutdown.
  Application::CallAtShutdown(&DeleteLocalizedStringTable);
  std::map<std::string, UnicodeString> raw;
  bool ok = true;
  if (PlatformFileSystem* fileSystem = GetFileSystem()) {
    const std::set<TeskPath> files =
        fileSystem->GetFileList(TeskPath(alias, "locale/strings"),
                                "(?i:" + EscapeRegex(languageName) + ".*\\.txt)", false, kListFiles);
    for (const TeskPath& path : files) {
      std::unique_ptr<ParseFile> file;
      try {
        file = std::make_unique<ParseFile>(path, ParseBuffer::kReportSyntaxErrors, 1);
      } catch (const TeskException& error) {  // a failed include
        LogSystem::Get().LogColored(Rgba::kRed, "%s", error.GetMessage().c_str());
      }
      if (!file || !file->IsValid()) {
        LogSystem::Get().LogColored(Rgba::kRed, "Could not read the string file '%s'.",
                                    path.ToString().c_str());
        ok = false;
        break;
      }
      while (file->PeekChar() != '\0') {
        file->SkipWhiteSpace();
        const int entryStart = file->GetPosition();
        try {
          const std::string key = file->ReadToken();
          UnicodeString text = file->ReadWideQuotedString(false);
          raw[key] = std::move(text);
        } catch (const TeskException& error) {
          // The report names the file and the line; the entry is skipped
          // with the rest of its line and reading goes on.
          LogSystem::Get().LogColored(Rgba::kRed, "%s", error.GetMessage().c_str());
          ok = false;
          const std::string& text = file->GetText();
          const std::size_t lineEnd = text.find('\n', static_cast<std::size_t>(entryStart));
          const int nextLine =
              lineEnd == std::string::npos ? static_cast<int>(text.size()) : static_cast<int>(lineEnd + 1);
          file->SetPosition(std::max(file->GetPosition(), nextLine));
        }
      }
    }
  }

  std::map<std::string, UnicodeString> expanded;
  ReferenceExpander expander(raw);
  for (const auto& [key, text] : raw) {
    bool cut = false;
    expanded[key] = expander.ExpandKey(key, cut);
    if (cut) {
      LogSystem::Get().LogColored(Rgba::kRed,
                                  "Localized text '%s' grows too long through its references; "
                                  "the rest of it is left as written.",
                                  key.c_str());
      ok = false;
    }
  }

  if (expander.OverBudget()) {
    LogSystem::Get().LogColored(Rgba::kRed,
                                "Localized texts paste more than %zu characters through their "
                                "references; the remaining references are left as written.",
                                kMaxTotalExpandedLength);
    ok = false;
  }

  StringTable& table = Table();
  std::unique_lock<std::shared_mutex> write(table.lock);
  // Keys looked up before loading were added as their own names; the files'
  // texts replace them.
  for (auto& [key, text] : expanded) {
    table.missing.erase(key);
    table.entries[key] = std::move(text);
  }
  table.loaded = true;
  return ok;
}

UnicodeString LookupLocalizedString(const std::string& key) {
  EnsureLoaded();
  StringTable& table = Table();
  {
    std::shared_lock<std::shared_mutex> read(table.lock);
    auto it = table.entries.find(key);
    if (it != table.entries.end() && !(table.loaded && table.missing.count(key) && !table.reported.count(key))) {
      return it->second;
    }
  }
  UnicodeString text;
  bool report = false;
  {
    std::unique_lock<std::shared_mutex> write(table.lock);
    auto [it, added] = table.entries.try_emplace(key, WidenString(key));
    if (added) table.missing.insert(key);
    // Once the files are read, a key none of them holds is told of in the
    // log, once: it shows as its own name.
    // A "#" alone is no key.
    report = table.loaded && key.size() > 1 && table.missing.count(key) && table.reported.insert(key).second;
    text = it->second;
  }
  if (report) {
    LogSystem::Get().Log("Localized string '%s' is missing; it shows as its key.\n", key.c_str());
  }
  return text;
}

UnicodeString ExpandLocalizedText(const std::string& text) {
  UnicodeString out;
  std::string key;
  bool inKey = false;
  // The text between keys, decoded as a whole: data files and typed names
  // are UTF-8 ("Café" is two bytes for its last letter).
  std::string plain;
  for (char c : text) {
    if (inKey) {
      if (IsKeyChar(c)) {
        key += c;
        continue;
      }
      out += LookupLocalizedString(key);
      key.clear();
      inKey = false;
    }
    if (c == '#') {
      out += Utf8OrLatin1ToUnicode(plain);
      plain.clear();
      inKey = true;
      key = "#";
    } else {
      plain += c;
    }
  }
  out += Utf8OrLatin1ToUnicode(plain);
  if (inKey) out += LookupLocalizedString(key);
  return out;
}

UnicodeString FormatLocalizedString(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  FormatToStringV(text, format, args);
  va_end(args);
  return ExpandLocalizedText(text);
}

int CountThousandGroups(double value) {
  const double magnitude = std::fabs(value);
  int groups = 0;
  for (double c = 1000.0; magnitude / c >= 1.0 && groups < 400; c *= 1000.0) ++groups;
  return groups;
}

UnicodeString InsertThousandDelimiters(const std::string& digits, double value) {
  const int allowed = CountThousandGroups(value);
  UnicodeString result;
  int inserted = 0;
  std::size_t remaining = digits.size();
  while (remaining > 0) {
    const std::size_t take = remaining < 3 ? remaining : 3;
    remaining -= take;
    result.insert(0, WidenString(digits.substr(remaining, take)));
    if (remaining > 0 && inserted < allowed) {
      result.insert(0, LookupLocalizedString("#ThousandDelimiter"));
      ++inserted;
    }
  }
  return result;
}

namespace {

UnicodeString FormatNumber(double value, const std::string& text, bool signedForm, bool fraction) {
  std::vector<std::string> pieces;
  SplitString(text, pieces, ".-+");
  UnicodeString out;
  if (signedForm && value < 0) out += u'-';
  if (!pieces.empty()) out += InsertThousandDelimiters(pieces[0], value);
  if (fraction && pieces.size() == 2) {
    out += LookupLocalizedString("#DecimalDelimiter");
    out += WidenString(pieces[1]);
  }
  return out;
}

}  // namespace

UnicodeString FormatLocalizedInt(int value, const char* format) {
  std::string text;
  FormatToString(text, format, value);
  return FormatNumber(value, text, true, false);
}

UnicodeString FormatLocalizedUnsigned(unsigned int value, const char* format) {
  std::string text;
  FormatToString(text, format, value);
  return FormatNumber(value, text, false, false);
}

UnicodeString FormatLocalizedFloat(double value, const char* format) {
  std::string text;
  FormatToString(text, format, value);
  return FormatNumber(value, text, true, true);
}

void DeleteLocalizedStringTable() {
  StringTable& table = Table();
  std::unique_lock<std::shared_mutex> write(table.lock);
  std::map<std::string, UnicodeString>().swap(table.entries);
  table.missing.clear();
  table.reported.clear();
  table.loaded = false;
}

}  // namespace tesk
