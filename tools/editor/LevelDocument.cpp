#include "tools/editor/LevelDocument.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/console/GameVar.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"
#include "game/scenes/LevelData.h"
#include "game/scenes/LevelEditCopies.h"
#include "tools/editor/LevelCatalogue.h"
#include "tools/editor/LevelFileText.h"

namespace tesk {

namespace {

constexpr std::size_t kFieldCount = 3;

std::string LastComponent(const std::string& relative) {
  const auto slash = relative.find_last_of('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

}  // namespace

LevelDocument::LevelDocument() = default;
LevelDocument::~LevelDocument() = default;

bool LevelDocument::Load(const TeskPath& path) {
  m_path = path;
  m_data.reset();
  m_text.clear();
  m_set.assign(kFieldCount, false);
  // The folder names the mode, so each mode's own keys are read and written.
  const TeskPath folder = path.GetDirectoryPath();
  PlatformFileSystem* fs = GetFileSystem();
  if (fs == nullptr || !fs->DoesFileExist(path)) {
    LogSystem::Get().LogColored(Rgba::kRed, "Level file %s does not exist.\n", path.ToString().c_str());
    return false;
  }
  m_data = LevelData::CreateForMode(folder.GetDirectoryPath(), LastComponent(folder.GetRelativePath()),
                                    LastComponent(path.GetRelativePath()), false, "");
  if (m_data == nullptr) {
    LogSystem::Get().LogColored(Rgba::kRed, "Level file %s could not be opened in the editor: no mode %s, or "
                                "the file could not be read.\n",
                                path.ToString().c_str(), LastComponent(folder.GetRelativePath()).c_str());
    return false;
  }
  {
    TeskFileBinary file(path, kOpenRead);
    if (!file.IsOpen() || !file.ReadAll(m_text)) {
      LogSystem::Get().LogColored(Rgba::kRed, "Level file %s could not be read.\n", path.ToString().c_str());
      m_data.reset();
      return false;
    }
  }
  return true;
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
  if (data == nullptr) return {[] { return std::string(); }, [](const std::string&) {}};
  const auto index = static_cast<std::size_t>(id);
  auto mark = [this, index] { m_set[index] = true; };
  switch (id) {
    case LevelFieldId::kDisplayName:
      return {[data] { return data->GetDisplayName(); },
              [data, mark](const std::string& text) {
                data->DisplayNameField() = text;
                mark();
              }};
    case LevelFieldId::kTrackFile:
      return {[data] { return data->GetTrackFile(); },
              [data, mark](const std::string& text) {
                data->TrackFileField() = text;
                mark();
              }};
    case LevelFieldId::kMap:
      return {[data] { return data->GetMapPath().GetRelativePath(); },
              [data, mark](const std::string& text) {
                const auto first = text.find_first_not_of('/');
                data->SetMapPath(TeskPath("GameDataPath", first == std::string::npos ? "" : text.substr(first)));
                mark();
              }};
  }
  return {};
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
    if (std::optional<TeskPath> path = LevelPathOfNativeFile(*chosen)) return path;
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

std::string LevelDocument::EditedText(const TeskPath& file) const {
  // The keys of the three fields, in the order of FieldValues.
  static const char* const kKeys[] = {"LevelDisplayName", "TrackFile", "MapPath"};
  const std::vector<std::string> now = FieldValues();
  std::vector<std::pair<std::string, std::string>> edited;
  for (std::size_t i = 0; i < now.size() && i < m_set.size(); ++i) {
    if (m_set[i]) edited.emplace_back(kKeys[i], QuoteConsoleString(now[i]));
  }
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
  if (native.empty() || !KeepLevelEditBeside(native, EditedText(m_path), &copy, &why)) {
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
  // A file gone since it was read is not made again under its old name
  // (beside the renamed one, a second level): the developer says where.
  TeskPath target = m_path;
  PlatformFileSystem* fs = GetFileSystem();
  if (fs == nullptr || !fs->DoesFileExist(m_path)) {
    const std::optional<TeskPath> chosen = AskWhereToSave(prompts);
    if (!chosen) return SaveOutcome::kNoPlace;
    target = *chosen;
  }
  const SaveOutcome outcome = SaveLevelText(EditedText(target), target, prompts);
  if (outcome == SaveOutcome::kWritten) {
    // The document holds what the file holds now: values changed outside
    // show, and a value set again is written even when it equals the one
    // read before.
    Load(target);
  }
  return outcome;
}

}  // namespace tesk
