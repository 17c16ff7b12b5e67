#include "tools/assetcooker/AssetCooker.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "engine/core/Assert.h"
#include "engine/core/TeskException.h"
#include "engine/files/PlainFolderTree.h"
#include "engine/files/TeskPath.h"
#include "engine/image/Image.h"
#include "engine/image/ImageCodec.h"
#include "tools/assetcooker/CookerFileSystem.h"

namespace fs = std::filesystem;

namespace tesk::cooker {

namespace {

constexpr const char* kTempMark = ".cooking-";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsPictureExtension(const std::string& lowerExtension) {
    return lowerExtension == ".png" || lowerExtension == ".tga" || lowerExtension == ".jpg";
}

// The explanation of an assertion report (its last non-empty line), or the
// message itself when it is one line; without the name of the engine unit
// that raised it ("ImageDataLoadSavePNG : "), which means nothing to an
// artist.
std::string OneLine(const std::string& message) {
    std::string line;
    std::size_t end = message.size();
    while (end > 0) {
        const std::size_t start = message.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        line = message.substr(from, end - from);
        line.erase(0, line.find_first_not_of(" \t\r"));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
        if (!line.empty() || start == std::string::npos) break;
        end = start;
    }
    const std::size_t unitEnd = line.find(" : ");
    if (unitEnd != std::string::npos && unitEnd > 0 &&
        std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(unitEnd),
                    [](unsigned char c) { return std::isalnum(c) || c == '_'; })) {
        line.erase(0, unitEnd + 3);
    }
    return line.empty() ? std::string("unknown error") : line;
}

// A picture to cook: its raw files (colour pictures of that name and the
// alpha picture) and the ".dds" it becomes.
struct PictureJob {
    std::string base;                  // raw-relative name without extension, "/" separators
    std::vector<fs::path> sources;     // colour pictures (the first is named in failures), then the alpha picture
    std::size_t colours = 0;           // how many of the sources are colour pictures
};

// Why a picture the loader answered nothing for, without a report of its
// own, could not be read: the Targa reader says nothing of a file cut
// short, the others nothing of a picture kind they do not take.
std::string WhyUnreadable(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || !std::ifstream(file, std::ios::binary)) return "cannot be opened";
    if (size == 0) return "the file is empty";
    if (Lower(file.extension().string()) == ".tga") {
        return "the Targa file ends before its picture does (" + std::to_string(size) + " bytes)";
    }
    return "its data is no picture of a kind the game reads";
}

// "a", "a and b", "a, b and c".
std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return list;
}

// The game's data folder as the game finds names in it: ignoring letter
// case, one component at a time, through the engine's own folder tree. A
// file therefore goes into the folder and over the file the game reads for
// its name, whatever their case; only new components keep the raw case.
class DataFolder {
public:
    explicit DataFolder(const fs::path& folder) : m_folder(folder), m_tree("GameDataPath", folder.string(), true) {}

    // The native path of the data-relative `name`.
    fs::path Target(const std::string& name) {
        const std::string path = m_tree.GetWritePath(TeskPath("GameDataPath", name));
        return path.empty() ? m_folder / name : fs::path(path);
    }
    std::string NameOf(const fs::path& target) const { return target.lexically_relative(m_folder).generic_string(); }
    // Writes `bytes` to `target`. A folder made on the way is not in the
    // listings read so far: they are read again, so that the next name in
    // that folder, in whatever case, goes into it too.
    bool Write(const fs::path& target, const std::vector<std::uint8_t>& bytes, std::string& error) {
        std::error_code ec;
        const bool newFolder = !fs::is_directory(target.parent_path(), ec);
        const bool written = WriteFileReplacing(target, bytes, error);
        if (newFolder) m_tree.ClearCache();
        return written;
    }

private:
    fs::path m_folder;
    PlainFolderTree m_tree;
};

bool NewerThan(const std::vector<fs::path>& sources, const fs::path& target) {
    std::error_code ec;
    const fs::file_time_type made = fs::last_write_time(target, ec);
    if (ec) return true;  // no target (or unreadable): write it
    for (const fs::path& source : sources) {
        const fs::file_time_type when = fs::last_write_time(source, ec);
        if (ec || when > made) return true;
    }
    return false;
}

bool ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) {
        error = "cannot be read";
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const fs::path& target, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot make folder '" + target.parent_path().string() + "': " + ec.message();
        return false;
    }
    const fs::path temp =
        target.parent_path() / ("." + target.filename().string() + kTempMark + std::to_string(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (out) out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            error = "cannot write '" + target.string() + "'";
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        const std::string why = ec.message();
        fs::remove(temp, ec);
        error = "cannot replace '" + target.string() + "': " + why;
        return false;
    }
    return true;
}

AssetCooker::AssetCooker(fs::path rawFolder, fs::path dataFolder)
    : m_raw(std::move(rawFolder)), m_data(std::move(dataFolder)) {}

CookReport AssetCooker::Run() {
    CookReport report;

    // Gather the raw files: pictures by name (several extensions of one name
    // make one picture, as the loader picks one of them), the rest to copy.
    std::map<std::string, PictureJob> pictures;  // by lower-cased base name
    std::vector<std::pair<fs::path, std::string>> alphas;  // file, lower-cased colour base
    std::vector<std::pair<fs::path, std::string>> others;  // file, raw-relative name
    std::error_code ec;
    fs::recursive_directory_iterator it(m_raw, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        report.failures.push_back({m_raw.string(), "cannot be listed: " + ec.message()});
        return report;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            report.failures.push_back({m_raw.string(), "cannot be listed: " + ec.message()});
            break;
        }
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        const fs::path& file = it->path();
        const std::string name = file.filename().string();
        if (name == "Thumbs.db" || name.find(kTempMark) != std::string::npos) continue;
        const std::string relative = file.lexically_relative(m_raw).generic_string();
        const std::string extension = Lower(file.extension().string());
        if (!IsPictureExtension(extension)) {
            others.emplace_back(file, relative);
            continue;
        }
        const std::string base = relative.substr(0, relative.size() - extension.size());
        if (extension == ".png" && EndsWith(Lower(base), "_alpha")) {
            alphas.emplace_back(file, Lower(base.substr(0, base.size() - 6)));
            continue;
        }
        PictureJob& job = pictures[Lower(base)];
        if (job.base.empty()) job.base = base;
        job.sources.push_back(file);
        ++job.colours;
    }
    for (auto& [key, job] : pictures) {
        std::sort(job.sources.begin(), job.sources.end());
        job.base = job.sources.front().lexically_relative(m_raw).generic_string();
        job.base.erase(job.base.size() - job.sources.front().extension().string().size());
    }
    for (auto& [file, colourBase] : alphas) {
        auto found = pictures.find(colourBase);
        if (found != pictures.end()) {
            found->second.sources.push_back(file);
        } else {
            // Its colour picture lives in the data folder only: the game pairs
            // them there, so the alpha picture goes over as it is. Cooked on
            // its own, it would come back as a picture of another kind than
            // the gray one an alpha picture must be.
            others.emplace_back(file, file.lexically_relative(m_raw).generic_string());
        }
    }

    CookerFileSystem files(m_raw.string());
    DataFolder data(m_data);
    std::unique_ptr<ImageDataLoadSave> writer = Factory<ImageDataLoadSave>::Create("dds");
    std::set<std::string> cookedTargets;  // lower-cased data-relative names
    for (auto& [key, job] : pictures) {
        const fs::path& named = job.sources.front();
        cookedTargets.insert(Lower(job.base + ".dds"));
        const fs::path target = data.Target(job.base + ".dds");
        if (!NewerThan(job.sources, target)) continue;

        // Pictures of one name in several kinds ("pair.png" and "pair.tga")
        // or letter cases ("Pair.png" and "pair.png", two alpha pictures):
        // the loader would take one of them whichever is newer, so none is
        // taken, and the clash is named.
        if (job.colours > 1 || job.sources.size() > job.colours + 1) {
            std::vector<std::string> names;
            for (const fs::path& source : job.sources) names.push_back(source.lexically_relative(m_raw).generic_string());
            report.failures.push_back(
                {named.string(), "pictures of one name (" + NameList(names) + "): none is cooked; keep one of them"});
            continue;
        }

        // A broken picture is the artist's, not the program's: it is reported
        // once, as one line naming the file, without the engine's
        // assertion report.
        QuietAssertions quiet;
        Image picture;
        try {
            picture.LoadWithAlpha(TeskPath("RawGameDataPath", job.base), TeskPath());
        } catch (const std::exception& e) {
            report.failures.push_back({named.string(), "not a readable picture: " + OneLine(e.what())});
            continue;
        }
        if (picture.GetDataType() == IMAGE_DATA_INVALID || picture.IsEmpty()) {
            report.failures.push_back({named.string(), "not a readable picture: " + WhyUnreadable(named)});
            continue;
        }
        std::vector<std::uint8_t> bytes;
        bool encoded = false;
        try {
            encoded = writer && writer->Encode(picture, job.base, bytes);
        } catch (const std::exception& e) {
            report.failures.push_back({named.string(), "the DDS writer failed: " + OneLine(e.what())});
            continue;
        }
        if (!encoded) {
            report.failures.push_back(
                {named.string(), "the DDS writer cannot hold this picture (type " +
                                     std::to_string(static_cast<int>(picture.GetDataType())) + ", " +
                                     std::to_string(picture.GetWidth()) + " x " +
                                     std::to_string(picture.GetHeight()) + ")"});
            continue;
        }
        std::string error;
        if (!data.Write(target, bytes, error)) {
            report.failures.push_back({named.string(), error});
            continue;
        }
        report.cooked.push_back(data.NameOf(target));
    }

    std::map<std::string, std::vector<std::pair<fs::path, std::string>>> othersByName;  // by lower-cased name
    for (auto& other : others) othersByName[Lower(other.second)].push_back(std::move(other));
    for (auto& [key, same] : othersByName) {
        // A picture cooked into this name wins over a raw file of that name.
        if (cookedTargets.count(key)) continue;
        // Files of one name but for letter case ("a.lvl" in "classic" and
        // in "Classic"): the game reads one file of that name, so none is
        // copied, and the clash is named.
        if (same.size() > 1) {
            std::sort(same.begin(), same.end());
            std::vector<std::string> names;
            for (const auto& [file, relative] : same) names.push_back(relative);
            report.failures.push_back({same.front().first.string(), "files of one name in other letter cases (" +
                                                                        NameList(names) +
                                                                        "): none is copied; keep one of them"});
            continue;
        }
        const auto& [file, relative] = same.front();
        const fs::path target = data.Target(relative);
        if (!NewerThan({file}, target)) continue;
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ReadWholeFile(file, bytes, error) || !data.Write(target, bytes, error)) {
            report.failures.push_back({file.string(), error});
            continue;
        }
        report.copied.push_back(data.NameOf(target));
    }
    return report;
}

bool FindCookerFolders(const fs::path& gameRoot, fs::path& rawFolder, fs::path& dataFolder, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(gameRoot, ec)) {
        error = "folder '" + gameRoot.string() + "' does not exist";
        return false;
    }
    fs::path raw;
    std::vector<fs::path> games;
    for (const auto& entry : fs::directory_iterator(gameRoot, ec)) {
        std::error_code kindError;
        if (!entry.is_directory(kindError)) continue;
        const std::string name = Lower(entry.path().filename().string());
        if (name == "rawdata") {
            if (raw.empty() || entry.path().filename() == "RawData") raw = entry.path();
            continue;
        }
        if (name == "tools") continue;
        if (fs::is_directory(entry.path() / "data", kindError)) games.push_back(entry.path());
    }
    if (ec) {
        error = "folder '" + gameRoot.string() + "' cannot be listed: " + ec.message();
        return false;
    }
    if (raw.empty()) {
        error = "no 'RawData' folder in '" + gameRoot.string() + "'";
        return false;
    }
    if (games.size() > 1) {
        std::vector<fs::path> withProgram;
        for (const fs::path& game : games) {
            std::error_code kindError;
            if (fs::is_regular_file(game / "zemti", kindError)) withProgram.push_back(game);
        }
        games = withProgram;
        if (games.empty()) {
            error = "several folders in '" + gameRoot.string() + "' hold a 'data' folder and none the game";
            return false;
        }
    }
    if (games.empty()) {
        error = "no game folder with a 'data' folder in '" + gameRoot.string() + "'";
        return false;
    }
    if (games.size() > 1) {
        error = "several game folders in '" + gameRoot.string() + "'";
        return false;
    }
    rawFolder = raw;
    dataFolder = games.front() / "data";
    return true;
}

}  // namespace tesk::cooker
