// The copies kept aside and the leftovers removed, of SafeWrite.h.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>
#include <sys/stat.h>

#include "engine/core/SafeWrite.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

bool Taken(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The number of the first free one of `name(1)` ... `name(kMaxAsideCopies)`;
// 0 when every one is taken.
int FreeNumber(const std::function<fs::path(int)>& name) {
  for (int n = 1; n <= kMaxAsideCopies; ++n)
    if (!Taken(name(n))) return n;
  return 0;
}

int FreeAsideNumber(const fs::path& file) {
  return FreeNumber([&file](int n) { return AsidePath(file, n); });
}

// The copy kept last: the one before the first free name (the last name
// when none is free); empty when there is none.
fs::path LastCopy(const fs::path& file) {
  const int free = FreeAsideNumber(file);
  if (free == 1) return {};
  return AsidePath(file, free == 0 ? kMaxAsideCopies : free - 1);
}

// Whether the plain file at `copy` (not through a link) holds `bytes`.
bool Holds(const fs::path& copy, std::string_view bytes) {
  struct stat st {};
  if (copy.empty() || ::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uintmax_t>(st.st_size) != bytes.size())
    return false;
  std::ifstream in(copy, std::ios::binary);
  std::vector<char> buffer(64 * 1024);
  std::size_t at = 0;
  while (in && at < bytes.size()) {
    in.read(buffer.data(), static_cast<std::streamsize>(std::min(buffer.size(), bytes.size() - at)));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 0 || bytes.compare(at, got, std::string_view(buffer.data(), got)) != 0) return false;
    at += got;
  }
  return at == bytes.size();
}

// The file's bytes, when it is a plain file (read through a link) of at
// most `most` bytes.
bool ReadSmall(const fs::path& file, std::uintmax_t most, std::string* bytes) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > most) return false;
  std::ifstream in(file, std::ios::binary);
  bytes->assign(static_cast<std::size_t>(size), '\0');
  return in && in.read(bytes->data(), static_cast<std::streamsize>(size)) &&
         in.peek() == std::ifstream::traits_type::eof();
}

// Keeps a copy of `file` under the next free copy's name with `make`.
fs::path KeepUnderFreeName(const fs::path& file,
                           const std::function<bool(const fs::path&, std::string*)>& make, std::string* error) {
  return MakeUnderFreeName([&file](int n) { return AsidePath(file, n); }, make, error, NoFreeAsideName());
}

// Whether `name` is a temporary file a save, a copy or a write check of the
// file named `base` left: "<base>[.bad<n>](.tmp|.probe)XXXXXX".
bool IsLeftTemporaryOf(const std::string& name, const std::string& base) {
  if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) return false;
  std::string_view rest(name);
  rest.remove_prefix(base.size());
  if (rest.substr(0, 4) == ".bad") {
    rest.remove_prefix(4);
    while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  }
  for (const std::string_view suffix : {std::string_view(".tmp"), std::string_view(".probe")}) {
    if (rest.size() != suffix.size() + 6 || rest.substr(0, suffix.size()) != suffix) continue;
    const std::string_view letters = rest.substr(suffix.size());
    return std::all_of(letters.begin(), letters.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  }
  return false;
}

void RemoveLeftBeside(const fs::path& folder, const std::string& base) {
  std::error_code ec;
  std::vector<fs::path> left;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec))
    if (IsLeftTemporaryOf(it->path().filename().string(), base)) left.push_back(it->path());
  for (const fs::path& path : left) RemoveFile(path);
}

}  // namespace

fs::path MakeUnderFreeName(const std::function<fs::path(int)>& name,
                           const std::function<bool(const fs::path&, std::string*)>& make, std::string* error,
                           const std::string& allTaken) {
  for (int tries = 0; tries < kMaxAsideCopies; ++tries) {
    const int free = FreeNumber(name);
    if (free == 0) break;
    const fs::path path = name(free);
    std::string why;
    if (make(path, &why)) return path;
    if (errno != EEXIST || !Taken(path)) {
      if (error) *error = why;
      return {};
    }
  }
  if (error) *error = allTaken;
  return {};
}

fs::path AsidePath(const fs::path& file, int n) {
  fs::path aside = file;
  aside += n == 1 ? std::string(".bad") : ".bad" + std::to_string(n);
  return aside;
}

fs::path FreeAsidePath(const fs::path& file) {
  const int free = FreeAsideNumber(file);
  return free == 0 ? fs::path() : AsidePath(file, free);
}

std::string NoFreeAsideName() {
  return "every name for a copy (.bad to .bad" + std::to_string(kMaxAsideCopies) + ") is taken";
}

fs::path MoveAside(const fs::path& file, std::string* error, const fs::path& from) {
  const fs::path& moved = from.empty() ? file : from;
  if (!MayWrite(moved, error)) return {};
  return KeepUnderFreeName(
      file,
      [&](const fs::path& aside, std::string* why) {
        if (MoveFile(moved, aside)) return true;
        *why = std::strerror(errno);
        return false;
      },
      error);
}

fs::path KeepCopyAside(const fs::path& file, std::string* error) {
  // The same damage twice is kept once. (A file too long for a look in
  // memory is copied whatever the last copy holds.)
  std::string bytes;
  if (ReadSmall(file, std::uintmax_t{16} << 20, &bytes) && Holds(LastCopy(file), bytes)) return LastCopy(file);
  return KeepUnderFreeName(
      file, [&](const fs::path& aside, std::string* why) { return CopyFileAtomically(file, aside, why); }, error);
}

fs::path KeepBytesAside(const fs::path& file, std::string_view bytes, std::string* error) {
  if (const fs::path last = LastCopy(file); Holds(last, bytes)) return last;
  return KeepUnderFreeName(
      file,
      [&](const fs::path& aside, std::string* why) { return WriteNewFileAtomically(aside, bytes, file, why); },
      error);
}

void RemoveLeftTemporaryFiles(const fs::path& file) {
  if (file.empty() || !MayWrite(file)) return;
  RemoveLeftBeside(file.parent_path(), file.filename().string());
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
  std::error_code ec;
  const fs::path real = fs::canonical(file, ec);
  if (!ec) RemoveLeftBeside(real.parent_path(), real.filename().string());
}

}  // namespace tesk
