#include "tools/editor/LevelDocument.h"

#include "engine/core/Log.h"
#include "engine/core/console/GameVar.h"
#include "engine/files/PlatformFileSystem.h"
#include "engine/files/TeskFile.h"
#include "game/scenes/LevelData.h"
#include "tools/editor/LevelFileText.h"

namespace tesk {

namespace {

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
  m_readValues.clear();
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
  m_readValues = FieldValues();
  return true;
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
  switch (id) {
    case LevelFieldId::kDisplayName:
      return {[data] { return data->GetDisplayName(); },
              [data](const std::string& text) { data->DisplayNameField() = text; }};
    case LevelFieldId::kTrackFile:
      return {[data] { return data->GetTrackFile(); },
              [data](const std::string& text) { data->TrackFileField() = text; }};
    case LevelFieldId::kMap:
      return {[data] { return data->GetMapPath().GetRelativePath(); },
              [data](const std::string& text) {
                const auto first = text.find_first_not_of('/');
                data->SetMapPath(TeskPath("GameDataPath", first == std::string::npos ? "" : text.substr(first)));
              }};
  }
  return {};
}

std::string LevelDocument::GetModeName() const {
  return LastComponent(m_path.GetDirectoryPath().GetRelativePath());
}

SaveOutcome LevelDocument::Save(const SavePrompts& prompts) {
  if (m_data == nullptr) return SaveOutcome::kNoLevel;
  // The keys of the three fields, in the order of FieldValues.
  static const char* const kKeys[] = {"LevelDisplayName", "TrackFile", "MapPath"};
  const std::vector<std::string> now = FieldValues();
  std::vector<std::pair<std::string, std::string>> edited;
  for (std::size_t i = 0; i < now.size() && i < m_readValues.size(); ++i) {
    if (now[i] != m_readValues[i]) edited.emplace_back(kKeys[i], QuoteConsoleString(now[i]));
  }
  // The file as it is now: another program may have changed it since it was
  // read (a text editor, an update of the source tree). The edited values go
  // into that text, so its changes stay; a file gone meanwhile is written
  // again from the text read.
  std::string current = m_text;
  {
    TeskFileBinary file(m_path, kOpenRead);
    std::string onDisk;
    if (file.IsOpen() && file.ReadAll(onDisk)) current = std::move(onDisk);
  }
  if (current != m_text) {
    LogSystem::Get().Log("Level file %s changed since it was read: the edited values go into its text as it is now.\n",
                         m_path.ToString().c_str());
  }
  const std::string text = ReplaceTopLevelValues(current, edited);
  const SaveOutcome outcome = SaveLevelText(text, m_path, prompts);
  if (outcome == SaveOutcome::kWritten) {
    // What the file holds now is what the next save starts from: a value
    // changed outside after this save stays unless it is edited again.
    m_text = text;
    m_readValues = now;
  }
  return outcome;
}

}  // namespace tesk
