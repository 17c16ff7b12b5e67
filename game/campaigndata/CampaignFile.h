#pragma once
// CampaignFile: a ".campaign" file opened for reading. The file's first word
// names the campaign's kind ("LinearCampaign", "AdventureCampaign"); the
// rest is read by the kind's reader from the returned buffer, positioned
// just after that word. The buffer is named after the file (its relative
// path) and throws its syntax errors, so the block reader's reports name the
// file and the line; comments are removed and "#include" lines expanded.
//
//   std::string kind;
//   std::unique_ptr<ParseBuffer> buffer = OpenCampaignFile(path, kind);
//   if (!buffer) return;                       // no such file: nothing said
//   if (IsCampaignKind(kind, "LinearCampaign")) ...
//
// A file that ends right after its first word leaves a buffer at its end;
// ReportIfCampaignFileEnds says so the way the block reader reports a
// missing key.

#include <memory>
#include <string>

#include "engine/core/ParseBuffer.h"
#include "engine/files/TeskPath.h"

namespace tesk {

// Null when the file does not exist or cannot be read (nothing is logged).
// A first word cut off by the end of the file is a syntax error naming the
// file and the line.
std::unique_ptr<ParseBuffer> OpenCampaignFile(const TeskPath& path, std::string& kind);

// The kind word compared ignoring case.
bool IsCampaignKind(const std::string& word, const char* kind);

// When nothing follows the first word: reports (logged in red, the user
// asked whether to continue) that the required keyword is missing, and
// answers true; a declined report throws. False when there is more to read.
bool ReportIfCampaignFileEnds(ParseBuffer& buffer, const char* requiredKeyword);

}  // namespace tesk
