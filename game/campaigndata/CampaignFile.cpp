/*
 * Opens a campaign file and reads its first word, compares that word with a kind name, and reports
 * a file that holds nothing after it. Callers open the file with OpenCampaignFile, check the word
 * with IsCampaignKind, and call ReportIfCampaignFileEnds before parsing any blocks from the
 * returned buffer.
 */
#include "game/campaigndata/CampaignFile.h"

#include <algorithm>
#include <cctype>

#include "engine/core/NoCaseString.h"
#include "engine/data/GameDataParser.h"
#include "engine/data/ParseFile.h"

namespace tesk {

std::unique_ptr<ParseBuffer> OpenCampaignFile(const TeskPath& path, std::string& kind) {
  kind.clear();
  auto file = std::make_unique<ParseFile>(path, ParseBuffer::kThrowSyntaxErrors, 1);
  if (!file->IsValid()) return nullptr;
  // The line is taken before the word is read, so a rethrown error names the line where the word
  // starts and not where reading stopped.
  const int line = file->GetLineNumber();
  try {
    kind = file->ReadString();
  } catch (const SyntaxErrorException& error) {
    throw SyntaxErrorException("Syntax error occured on line number " + std::to_string(line) + " in file '" +
                               file->GetName() + "': \n" + error.GetMessage());
  }
  return file;
}

bool IsCampaignKind(const std::string& word, const char* kind) { return CompareNoCase(word, kind) == 0; }

bool ReportIfCampaignFileEnds(ParseBuffer& buffer, const char* requiredKeyword) {
  if (!buffer.IsAtEnd()) return false;
  // The line of the first word, the last thing in the file.
  const std::string& text = buffer.GetText();
  int end = std::min(buffer.GetPosition(), static_cast<int>(text.size()));
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[static_cast<std::size_t>(end - 1)]))) --end;
  const int line = buffer.GetLineAt(end > 0 ? end - 1 : 0);
  GameDataParser::ValidationError("Requirement check failure error occured on line number " + std::to_string(line) +
                                  " in file '" + buffer.GetName() + "': \nRequired key '" + requiredKeyword +
                                  "' has not been set!")
      .Report();
  return true;
}

}  // namespace tesk
