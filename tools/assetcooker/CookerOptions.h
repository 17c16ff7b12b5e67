#pragma once
// CookerOptions: the asset cooker's command line, as the game (its
// subsystem "Asset Cooker Launch") passes it:
//   AssetCooker -game <folder> -platform linux -pak false
// <folder> holds the game folder and "RawData"; it may be written with "\"
// separators (the launcher turns every "/" into "\"), which are read as "/".
//
//   CookerOptions options;
//   std::string error;
//   if (!ParseCookerOptions({"-game", "/opt/z", "-platform", "linux", "-pak", "false"}, options, error)) ...
#include <string>
#include <vector>

namespace tesk::cooker {

struct CookerOptions {
    std::string gameRoot;            // native path, "/" separators, no trailing "/"
    std::string platform = "linux";  // the only platform cooked for
    bool pak = false;                // data packs are not written by this cooker
};

// Reads the arguments (without the program name). "-game" is required;
// "-platform" must be "linux" and "-pak" "false" when given; option names
// ignore letter case. False with a one-line `error` on anything else.
bool ParseCookerOptions(const std::vector<std::string>& args, CookerOptions& options, std::string& error);

}  // namespace tesk::cooker
