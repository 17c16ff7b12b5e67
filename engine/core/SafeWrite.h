#pragma once
// Writes that must never lose the previous copy of a file (profiles, saved
// settings, bindings, levels). The bytes go to a temporary file in the same
// folder, which is flushed to disk, checked for its size and then renamed
// over the target. When any step fails the target is left exactly as it was,
// the temporary file is removed, and the call answers false with a reason.
//
//   std::string why;
//   if (!WriteFileAtomically(path, bytes, &why)) LogError("...: %s", why.c_str());

#include <filesystem>
#include <string>
#include <string_view>

namespace tesk {

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr);

}  // namespace tesk
