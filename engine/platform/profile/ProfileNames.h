#pragma once
// Player names and the files named after them. A name is cleaned the same
// way wherever it comes from (the dialogs or a line of "Profiles.dat"): tabs
// count as spaces, leading and trailing spaces are dropped and runs of
// spaces between words become one. A cleaned name is acceptable when it is
// 1..64 bytes long, holds no control character, no "/" or "\", no "..", and
// is not the list's marker "NOPROFILESELECTED" (in any case). Only such a
// name ever becomes a file name: the name, ".", "prf".
//
//   std::string name, why;
//   if (!CleanProfileName("  Ann   Lee ", &name, &why)) ...   // name == "Ann Lee"

#include <cstddef>
#include <string>
#include <string_view>

namespace tesk {

inline constexpr std::size_t kMaxProfileNameLength = 64;
inline constexpr char kNoProfileSelected[] = "NOPROFILESELECTED";

// Collapses the spaces (and tabs) of a line into single spaces between words.
std::string CollapseProfileNameSpaces(std::string_view text);

// Cleans text into *name; false (with the reason in *problem when given)
// when the cleaned name is not acceptable.
bool CleanProfileName(std::string_view text, std::string* name, std::string* problem = nullptr);

// "<name>.prf" for an acceptable name, else empty.
std::string MakeProfileFileName(std::string_view name);

}  // namespace tesk
