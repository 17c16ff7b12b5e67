/*
 * Checks the cooker's command line one option and value at a time, lowering each option name so
 * its case is ignored. `options` is filled only when every argument passes. The first bad argument
 * ends the parse with a one-line error.
 */
#include "tools/assetcooker/CookerOptions.h"

#include <algorithm>
#include <cctype>

namespace tesk::cooker {

namespace {

// Lowers one byte at a time; the cast to unsigned char keeps std::tolower defined for bytes above
// 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool ParseCookerOptions(const std::vector<std::string>& args, CookerOptions& options, std::string& error) {
    // The result is built in a local copy, so `options` stays untouched on any failure.
    CookerOptions parsed;
    bool haveGame = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string name = Lower(args[i]);
        if (name != "-game" && name != "-platform" && name != "-pak") {
            error = "unknown argument '" + args[i] + "'";
            return false;
        }
        // Every accepted option takes a value, so an option name in last place fails; for example
        // {"-game"} alone is an error.
        if (i + 1 >= args.size()) {
            error = "'" + args[i] + "' needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (name == "-game") {
            std::string root = value;
            // Backslashes become slashes and trailing slashes are dropped, but a lone "/" is kept.
            // For example, "C:\z\" becomes "C:/z/" and then "C:/z", while "/" stays "/".
            std::replace(root.begin(), root.end(), '\\', '/');
            while (root.size() > 1 && root.back() == '/') root.pop_back();
            if (root.empty()) {
                error = "'-game' needs a folder";
                return false;
            }
            parsed.gameRoot = root;
            haveGame = true;
        } else if (name == "-platform") {
            if (Lower(value) != "linux") {
                error = "platform '" + value + "' is not cooked for (only 'linux')";
                return false;
            }
            parsed.platform = "linux";
        } else {
            const std::string flag = Lower(value);
            if (flag == "true" || flag == "1") {
                error = "'-pak true': this cooker writes loose files only";
                return false;
            }
            // Anything other than false/0 or true/1 is rejected, but the case is ignored, so
            // "FALSE" is accepted.
            if (flag != "false" && flag != "0") {
                error = "'-pak' takes true or false, not '" + value + "'";
                return false;
            }
            parsed.pak = false;
        }
    }
    if (!haveGame) {
        error = "no '-game <folder>' given";
        return false;
    }
    options = parsed;
    return true;
}

}  // namespace tesk::cooker
