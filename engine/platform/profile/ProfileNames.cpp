/*
 * Cleans player names and turns acceptable ones into file names: CollapseProfileNameSpaces
 * normalises blanks, CleanProfileName applies it and then checks each rule in turn, stopping at
 * the first failure, and MakeProfileFileName accepts only a name that cleaning leaves unchanged.
 */
#include "engine/platform/profile/ProfileNames.h"

#include "engine/core/NoCaseString.h"

namespace tesk {

std::string CollapseProfileNameSpaces(std::string_view text) {
  std::string out;
  bool pendingSpace = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank seen before any kept character leaves the flag false, so leading blanks vanish;
      // trailing blanks vanish too, because a space is only written before a following character.
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    out.push_back(c);
  }
  return out;
}

bool CleanProfileName(std::string_view text, std::string* name, std::string* problem) {
  auto fail = [problem](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  std::string cleaned = CollapseProfileNameSpaces(text);
  if (cleaned.empty()) return fail("the name is empty");
  if (cleaned.size() > kMaxProfileNameLength) return fail("the name is longer than 64 bytes");
  for (char c : cleaned) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return fail("the name holds a control character");
    if (c == '/' || c == '\\') return fail("the name holds a path separator");
  }
  if (cleaned.find("..") != std::string::npos) return fail("the name holds \"..\"");
  if (CompareNoCase(cleaned, kNoProfileSelected) == 0) return fail("the name is reserved");
  if (name) *name = std::move(cleaned);
  return true;
}

std::string MakeProfileFileName(std::string_view name) {
  std::string cleaned;
  // Comparing with the input refuses any name that needs cleaning: "Ann  Lee" cleans to "Ann Lee",
  // which differs, so no file name results.
  if (!CleanProfileName(name, &cleaned) || cleaned != name) return {};
  return cleaned + ".prf";
}

}  // namespace tesk
