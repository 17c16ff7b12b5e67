#pragma once
// AssetCooker: brings a game's data folder up to date from its raw data
// folder ("RawData"), file by file, keeping the relative names. The game
// finds names ignoring letter case, so each file goes into the folders and
// over the file the game reads for its name, in whatever case the data
// folder spells them; only new folders and files keep the raw case:
//   - a ".png", ".tga" or ".jpg" picture newer than its ".dds" in the data
//     folder (or without one) is loaded as the game loads pictures
//     (Image::LoadWithAlpha: its "<name>_alpha.png" becomes its alpha
//     channel) and written as "<name>.dds" by the image module's DDS writer;
//     an "_alpha" picture is never cooked alone: without a colour picture of
//     its name in the raw data it is copied like any other file;
//   - pictures of one name in several kinds or letter cases ("pair.png",
//     "pair.tga", "Pair.png") are not cooked: the clash is a failure
//     naming them, the old ".dds" stays;
//   - any other file is copied when it is newer than its copy; files whose
//     names differ only by letter case are not: the clash is a failure
//     naming them, the old copy stays.
// Every write goes to a temporary file in the target folder that is renamed
// over the old file, so a failure leaves the previous copy. Up-to-date files
// are not touched, so a second run writes nothing.
//
//   AssetCooker cooker("/opt/z/RawData", "/opt/z/bin/data");
//   CookReport report = cooker.Run();
//   for (const CookFailure& f : report.failures) std::cerr << f.file << ": " << f.reason << "\n";
//
// The cooker makes its own file system (CookerFileSystem) for the pictures'
// loading while it runs; use it where no other file system is active.
#include <filesystem>
#include <string>
#include <vector>

namespace tesk::cooker {

struct CookFailure {
    std::string file;    // native path of the raw file (or folder) that failed
    std::string reason;  // one line
};

struct CookReport {
    std::vector<std::string> cooked;  // data-relative names of the ".dds" written, as in the data folder
    std::vector<std::string> copied;  // data-relative names of the files copied, as in the data folder
    std::vector<CookFailure> failures;
};

class AssetCooker {
public:
    AssetCooker(std::filesystem::path rawFolder, std::filesystem::path dataFolder);
    CookReport Run();

private:
    std::filesystem::path m_raw;
    std::filesystem::path m_data;
};

// The folders of a cooker command line's "-game" folder: its "RawData" and
// the data folder ("data") of the game folder below it. When several
// subfolders hold a data folder, the one that also holds the game's program
// ("zemti") is taken. False with a one-line `error` when either is missing or
// the game folder is ambiguous.
bool FindCookerFolders(const std::filesystem::path& gameRoot, std::filesystem::path& rawFolder,
                       std::filesystem::path& dataFolder, std::string& error);

// Writes `bytes` to a temporary file beside `target` and renames it over
// `target`, making missing folders first. False with `error` set when any
// step fails; the old file (if any) is then untouched and no temporary file
// is left.
bool WriteFileReplacing(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes,
                        std::string& error);

}  // namespace tesk::cooker
