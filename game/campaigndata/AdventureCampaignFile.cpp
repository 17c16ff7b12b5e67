// "levels/adventure.campaign": the adventure's map name, starting city,
// progression thresholds, stories, tutorials and map help texts.

#include "engine/core/Log.h"
#include "engine/core/NoCaseString.h"
#include "engine/data/GameDataParser.h"
#include "game/campaigndata/CampaignDataManager.h"
#include "game/campaigndata/CampaignFile.h"

namespace tesk {
namespace {

// Returns what follows the last '/' or '\', so both separators work:
// "levels\sub/adventure.campaign" gives "adventure.campaign", and a path with neither is returned
// whole.
std::string LastPart(const std::string& relativePath) {
  const std::size_t slash = relativePath.find_last_of("/\\");
  return slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
}

}  // namespace

// Kind check, early end, then keyed parse: a file that cannot be opened returns at once, and one
// of another kind is logged in red by its file name only, with nothing parsed. Otherwise MapName
// and StartingCity are read into the manager's fields, and each named block goes to its handler
// below.
void CampaignDataManager::ParseAdventureCampaign(const TeskPath& path) {
  std::string kind;
  std::unique_ptr<ParseBuffer> buffer = OpenCampaignFile(path, kind);
  if (!buffer) return;
  if (!IsCampaignKind(kind, "adventurecampaign")) {
    LogSystem::Get().LogColored(Rgba::kRed, "Invalid campaign name found while parsing adventure campaign file: %s",
                                LastPart(path.GetRelativePath()).c_str());
    return;
  }
  // An empty file stops here, before MapName, so the parser never meets an empty buffer.
  if (ReportIfCampaignFileEnds(*buffer, "MapName")) return;
  GameDataParser parser(*buffer);
  parser.AddRequiredKey("MapName", m_mapName);
  parser.AddRequiredKey("StartingCity", m_startingCity);
  parser.AddBlockHandler("ProgressionSettings", [this](ParseBuffer& b) { ParseProgressionSettings(b); });
  parser.AddBlockHandler("Story", [this](ParseBuffer& b) { ParseStory(b); });
  parser.AddBlockHandler("Tutorial", [this](ParseBuffer& b) { ParseTutorial(b); });
  parser.AddBlockHandler("MapHelp", [this](ParseBuffer& b) { ParseMapHelp(b); });
  parser.Parse();
}

// Reads "Level <n> <threshold>" entries until '}', appending in file order, so an entry's index is
// its position, not n. For "Level 2 300 Level 12 50", 300 and -1 are appended.
void CampaignDataManager::ParseProgressionSettings(ParseBuffer& buffer) {
  buffer.ExpectChar('{');
  for (char next = buffer.PeekChar(); next != '}'; next = buffer.PeekChar()) {
    // A file cut off inside the block must not read on without end.
    if (next == '\0') buffer.ThrowSyntaxError("The progression settings end before their closing '}'.");
    buffer.ExpectWord("Level");
    const int level = buffer.ReadInt();
    const int threshold = buffer.ReadInt();
    // Only progression levels 1 to 10 exist; the entry keeps its place.
    m_progressionLevels.push_back(level >= 1 && level <= 10 ? threshold : -1);
  }
  buffer.ExpectChar('}');
}

// The quoted name before the block picks the entry that its keys fill, through GetStoryEntry.
void CampaignDataManager::ParseStory(ParseBuffer& buffer) {
  StoryInfo& story = GetStoryEntry(buffer.ReadString());
  GameDataParser block(buffer);
  block.AddRequiredKey("ScreenName", story.ScreenName);
  block.AddRequiredKey("Transition", story.Transition);
  block.AddOptionalKey("Text", story.Text);
  block.AddOptionalKey("EventToPopulateFrom", story.EventToPopulateFrom);
  block.ParseBlock();
}

void CampaignDataManager::ParseTutorial(ParseBuffer& buffer) {
  TutorialInfo& tutorial = GetTutorialEntry(buffer.ReadString());
  GameDataParser block(buffer);
  block.AddRequiredKey("ScreenName", tutorial.ScreenName);
  block.AddOptionalKey("Text", tutorial.Text);
  block.AddOptionalKey("EventToPopulateFrom", tutorial.EventToPopulateFrom);
  block.ParseBlock();
}

// Type is read as a word into a local string and only stored through MapHelpTypeFromText in the
// callback.
void CampaignDataManager::ParseMapHelp(ParseBuffer& buffer) {
  MapHelpInfo& help = GetMapHelpEntry(buffer.ReadString());
  std::string type;
  GameDataParser block(buffer);
  block.AddRequiredKey("Text", help.Text);
  block.AddRequiredKey<std::string>("Type", type,
                                    [&help](const std::string& word) { help.Type = MapHelpTypeFromText(word); });
  block.AddRequiredKey("Duration", help.Duration);
  block.AddRequiredKey("SoundName", help.SoundName);
  block.ParseBlock();
}

}  // namespace tesk
