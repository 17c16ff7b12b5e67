#include "tools/editor/LevelDocument.h"

#include "engine/core/Log.h"
#include "engine/files/PlatformFileSystem.h"
#include "game/scenes/LevelData.h"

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
  return true;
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

SaveOutcome LevelDocument::Save(const SavePrompts& prompts) const {
  if (m_data == nullptr) return SaveOutcome::kNoLevel;
  return SaveLevelFile(*m_data, m_path, prompts);
}

}  // namespace tesk
