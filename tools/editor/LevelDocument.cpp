#include "tools/editor/LevelDocument.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/engineCommon.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"
#include "engine/data/ParseFile.h"
#include "game/scenes/GameDataWriter.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelEditCopies.h"
#include "tools/editor/LevelCatalogue.h"
#include "tools/editor/LevelFileText.h"

namespace tesk {

namespace {

constexpr std::size_t kFieldCount = 3;
// The keys of the fields in the level file, in the order of LevelFieldId.
const std::vector<std::string> kFieldKeys = {"LevelDisplayName", "TrackFile", "MapPath"};

std::string LastComponent(const std::string& relative) {
  const auto slash = relative.find_last_of('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

bool SameFile(const TeskPath& a, const TeskPath& b) {
  return a.GetRootAlias() == b.GetRootAlias() && ToLower(a.GetRelativePath()) == ToLower(b.GetRelativePath());
}

// The file system, its listings of the path's tree read anew: a level
// file made again outside (restored, renamed back, in whatever case) since
// its folder was listed is found.
PlatformFileSystem* FreshFileSystem(const TeskPath& path) {
  PlatformFileSystem* fs = GetFileSystem();
  if (fs != nullptr) fs->ForgetListings(path.GetRootAlias());
  return fs;
}

// The whole text of a file, or nothing when it cannot be read.
std::optional<std::string> ReadText(const TeskPath& path) {
  PlatformFileSystem* fs = GetFileSystem();
  if (fs == nullptr || !fs->DoesFileExist(path)) return std::nullopt;
  TeskFileBinary file(path, kOpenRead);
  std::string text;
  if (!file.IsOpen() || !file.ReadAll(text)) return std::nullopt;
  return text;
}

// For each key not placed yet, the first file that `text` (the text of
// `file`) includes at its top level, or that one of those includes, giving
// the key a value: names are taken relative to the including file's folder,
// as the reader takes them. `chain` holds the files on the way, so that a
// cycle or a chain the reader would refuse ends the search.
void FindKeysSetInIncludes(const std::string& text, const TeskPath& file, std::vector<std::string>& setIn,
                           std::vector<TeskPath>& chain) {
  for (const std::string& name : OutlineTopLevel(text, kFieldKeys).includes) {
    const TeskPath included = file.GetDirectoryPath().Join(name);
    if (static_cast<int>(chain.size()) >= ParseFile::kMaxIncludeDepth ||
        std::any_of(chain.begin(), chain.end(), [&](const TeskPath& p) { return SameFile(p, included); }))
      continue;
    const std::optional<std::string> inner = ReadText(included);
    if (!inner) continue;
    const TopLevelOutline outline = OutlineTopLevel(*inner, kFieldKeys);
    for (std::size_t k = 0; k < setIn.size(); ++k) {
      if (outline.sets[k] && setIn[k].empty()) setIn[k] = included.GetRelativePath();
    }
    chain.push_back(included);
    FindKeysSetInIncludes(*inner, included, setIn, chain);
    chain.pop_back();
  }
}

}  // namespace

LevelDocument::LevelDocument() = default;
LevelDocument::~LevelDocument() = default;

bool LevelDocument::Load(const TeskPath& path) {
  m_path = path;
  m_data.reset();
  m_whyNoData.clear();
  m_text.clear();
  m_set.assign(kFieldCount, false);
  m_setIn.assign(kFieldCount, std::string());
  // The folder names the mode, so each mode's own keys are read and written.
  const TeskPath folder = path.GetDirectoryPath();
  PlatformFileSystem* fs = FreshFileSystem(path);
  if (fs == nullptr || !fs->DoesFileExist(path)) {
    m_whyNoData = "the file does not exist (it was renamed, moved or deleted)";
    LogSystem::Get().LogColored(Rgba::kRed, "Level file %s does not exist.\n", path.ToString().c_str());
    return false;
  }
  m_data = LevelData::CreateForMode(folder.GetDirectoryPath(), LastComponent(folder.GetRelativePath()),
                                    LastComponent(path.GetRelativePath()), false, "", &m_whyNoData);
  if (m_data == nullptr) {
    LogSystem::Get().LogColored(Rgba::kRed, "Level file %s could not be opened in the editor: %s\n",
                                path.ToString().c_str(), m_whyNoData.c_str());
    return false;
  }
  const std::optional<std::string> text = ReadText(path);
  if (!text) {
    m_whyNoData = "the file could not be read";
    LogSystem::Get().LogColored(Rgba::kRed, "Level file %s could not be read.\n", path.ToString().c_str());
    m_data.reset();
    return false;
  }
  m_text = *text;
  FindFieldsSetInIncludes();
  return true;
}

void LevelDocument::FindFieldsSetInIncludes() {
  std::vector<TeskPath> chain{m_path};
  FindKeysSetInIncludes(m_text, m_path, m_setIn, chain);
}

const char* LevelDocument::FieldLabel(LevelFieldId id) {
  switch (id) {
    case LevelFieldId::kDisplayName: return "Display Name";
    case LevelFieldId::kTrackFile: return "Track File";
    case LevelFieldId::kMap: return "Map";
  }
  return "";
}

bool LevelDocument::IsModified() const {
  return m_data != nullptr && std::find(m_set.begin(), m_set.end(), true) != m_set.end();
}

std::vector<std::string> LevelDocument::FieldValues() const {
  if (!m_data) return {};
  return {m_data->GetDisplayName(), m_data->GetTrackFile(), m_data->GetMapPath().GetRelativePath()};
}

const LevelData* LevelDocument::GetData() const { return m_data.get(); }

std::string LevelDocument::GetLevelName() const {
  return WithoutExtension(LastComponent(m_path.GetRelativePath()));
}

LevelField LevelDocument::Field(LevelFieldId id) {
  LevelData* data = m_data.get();
  if (data == nullptr) return {[] { return std::string(); }, {}, {}};
  const auto index = static_cast<std::size_t>(id);
  auto mark = [this, index] { m_set[index] = true; };
  LevelField field;
  switch (id) {
    case LevelFieldId::kDisplayName:
      field = {[data] { return data->GetDisplayName(); },
               [data, mark](const std::string& text) {
                 data->DisplayNameField() = text;
                 mark();
               },
               {}};
      break;
    case LevelFieldId::kTrackFile:
      field = {[data] { return data->GetTrackFile(); },
               [data, mark](const std::string& text) {
                 data->TrackFileField() = text;
                 mark();
               },
               {}};
      break;
    case LevelFieldId::kMap:
      field = {[data] { return data->GetMapPath().GetRelativePath(); },
               [data, mark](const std::string& text) {
                 const auto first = text.find_first_not_of('/');
                 data->SetMapPath(TeskPath("GameDataPath", first == std::string::npos ? "" : text.substr(first)));
                 mark();
               },
               {}};
      break;
  }
  if (index < m_setIn.size() && !m_setIn[index].empty()) {
    field.set = nullptr;
    field.setIn = m_setIn[index];
  }
  return field;
}

std::string LevelDocument::GetModeName() const {
  return LastComponent(m_path.GetDirectoryPath().GetRelativePath());
}

std::optional<TeskPath> LevelDocument::AskWhereToSave(const SavePrompts& prompts) const {
  const std::string shown = "\"" + m_path.GetRelativePath() + "\"";
  LogSystem::Get().LogColored(Rgba::kRed,
                              "Level file %s is gone: it was renamed, moved or deleted since it was read.\n",
                              m_path.ToString().c_str());
  PlatformFileSystem* fs = GetFileSystem();
  std::string where = fs ? fs->GetRealPath(m_path) : std::string();
  std::string message =
      shown + " is gone: it was renamed, moved or deleted since it was read. Choose where to save the level.";
  // Asked again until a level file of the raw data is chosen, or nothing.
  while (prompts.askWhereToSave) {
    const std::optional<std::string> chosen = prompts.askWhereToSave(message, where);
    if (!chosen) break;
    if (std::optional<TeskPath> path = LevelPathOfNativeFile(*chosen)) {
      const std::string named = "\"" + path->GetRelativePath() + "\"";
      where = *chosen;
      if (prompts.isOpenElsewhere && prompts.isOpenElsewhere(*path)) {
        LogSystem::Get().LogColored(Rgba::kRed, "%s is open in another tab: %s is not saved there.\n",
                                    chosen->c_str(), m_path.ToString().c_str());
        message = named + " is open in another tab: save it there, or close that tab first. Choose where to save " +
                  shown + ".";
        continue;
      }
      if (fs != nullptr && fs->DoesFileExist(*path)) {
        const std::string question = named + " already exists. Save the edits of " + shown +
                                     " into it? The values edited replace its own; the rest of it stays.";
        if (!prompts.askSaveInto || !prompts.askSaveInto(question)) {
          LogSystem::Get().Log("%s was kept as it is: %s is not saved into it.\n", chosen->c_str(),
                               m_path.ToString().c_str());
          message = named + " was kept as it is. Choose where to save " + shown + ".";
          continue;
        }
      }
      return path;
    }
    const std::string levels = fs ? fs->GetRealPath(TeskPath(m_path.GetRootAlias(), "levels")) : std::string();
    LogSystem::Get().LogColored(Rgba::kRed, "%s is no level file of the raw data: %s is not saved there.\n",
                                chosen->c_str(), m_path.ToString().c_str());
    message = *chosen + " is no level file of the raw data: a level is a \".lvl\" file in a folder of " + levels +
              ". Choose where to save " + shown + ".";
    where = *chosen;
  }
  LogSystem::Get().LogColored(Rgba::kRed, "Level %s was not saved: no place to save it was chosen.\n",
                              m_path.ToString().c_str());
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> LevelDocument::EditedValues(std::string* refused) const {
  const std::vector<std::string> now = FieldValues();
  std::vector<std::pair<std::string, std::string>> edited;
  for (std::size_t i = 0; i < now.size() && i < m_set.size(); ++i) {
    if (!m_set[i]) continue;
    if (refused != nullptr) {
      if (const std::optional<std::string> why = WhyDataStringWouldNotReadBack(now[i])) {
        *refused += std::string(refused->empty() ? "" : "\n") + "The " +
                    FieldLabel(static_cast<LevelFieldId>(i)) + " \"" + now[i] + "\" cannot be saved: " + *why + ".";
        continue;
      }
    }
    edited.emplace_back(kFieldKeys[i], QuoteDataString(now[i]));
  }
  return edited;
}

std::string LevelDocument::EditedText(const TeskPath& file,
                                      const std::vector<std::pair<std::string, std::string>>& edited) const {
  // The file as it is now: another program may have changed it since it was
  // read (a text editor, an update of the source tree). The edited values go
  // into that text, so its changes stay.
  std::string base = m_text;
  {
    TeskFileBinary in(file, kOpenRead);
    std::string onDisk;
    if (in.IsOpen() && in.ReadAll(onDisk)) base = std::move(onDisk);
  }
  if (file == m_path && base != m_text) {
    LogSystem::Get().Log("Level file %s changed since it was read: the edited values go into its text as it is now.\n",
                         m_path.ToString().c_str());
  }
  return ReplaceTopLevelValues(base, edited);
}

bool LevelDocument::KeepEditsBeside() const {
  if (!IsModified()) return false;
  PlatformFileSystem* fs = GetFileSystem();
  const std::string native = fs ? fs->GetRealPath(m_path) : std::string();
  std::filesystem::path copy;
  std::string why = "no writable folder holds it";
  // The copy is for the developer to read and merge: every edited value is
  // in it, one Save would refuse too.
  if (native.empty() || !KeepLevelEditBeside(native, EditedText(m_path, EditedValues(nullptr)), &copy, &why)) {
    LogSystem::Get().LogColored(Rgba::kRed, "The unsaved edits of level %s are lost: no copy could be kept (%s).\n",
                                m_path.ToString().c_str(), why.c_str());
    return false;
  }
  LogSystem::Get().LogColored(Rgba::kRed, "The unsaved edits of level %s were kept in %s.\n", m_path.ToString().c_str(),
                              copy.c_str());
  return true;
}

SaveOutcome LevelDocument::Save(const SavePrompts& prompts) {
  if (m_data == nullptr) return SaveOutcome::kNoLevel;
  // Only values that read back as they stand are written, as the game reads
  // the file; any other is refused before anything is asked or written.
  std::string refused;
  const std::vector<std::pair<std::string, std::string>> edited = EditedValues(&refused);
  if (!refused.empty()) {
    LogSystem::Get().LogColored(Rgba::kRed, "Level %s was not saved: %s\n", m_path.ToString().c_str(),
                                refused.c_str());
    if (prompts.tell) {
      prompts.tell(kNotSavedCaption, "\"" + m_path.GetRelativePath() + "\" was not saved. " + refused +
                                         "\nChange the value and save again.");
    }
    return SaveOutcome::kRefused;
  }
  // A file gone since it was read is not made again under its old name
  // (beside the renamed one, a second level): the developer says where.
  TeskPath target = m_path;
  PlatformFileSystem* fs = FreshFileSystem(m_path);
  if (fs == nullptr || !fs->DoesFileExist(m_path)) {
    const std::optional<TeskPath> chosen = AskWhereToSave(prompts);
    if (!chosen) return SaveOutcome::kNoPlace;
    target = *chosen;
  }
  const SaveOutcome outcome = SaveLevelText(EditedText(target, edited), target, prompts);
  if (outcome == SaveOutcome::kWritten) {
    // The document holds what the file holds now: values changed outside
    // show, and a value set again is written even when it equals the one
    // read before.
    Load(target);
  }
  return outcome;
}

}  // namespace tesk
