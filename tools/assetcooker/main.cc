// AssetCooker: the program the control panel starts to cook the raw data.
//   AssetCooker -game <folder> -platform linux -pak false
// Prints what it wrote on standard output; exits 0, or 1 with one line on
// standard error per file it failed on (or one line for a bad command line).
// A broken picture is that one line alone (no engine assertion report);
// the engine's own log lines are sent to standard output, so standard error
// holds those lines alone.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetcooker/AssetCooker.h"
#include "tools/assetcooker/CookerOptions.h"

int main(int argc, char** argv) {
    using namespace tesk::cooker;
    std::FILE* failures = stderr;
    const int errorFd = ::dup(2);
    if (errorFd >= 0) {
        if (std::FILE* own = ::fdopen(errorFd, "w")) {
            failures = own;
            std::fflush(stderr);
            ::dup2(1, 2);
        }
    }

    std::vector<std::string> args(argv + 1, argv + argc);
    CookerOptions options;
    std::string error;
    if (!ParseCookerOptions(args, options, error)) {
        std::fprintf(failures, "AssetCooker: %s (usage: AssetCooker -game <folder> -platform linux -pak false)\n",
                     error.c_str());
        std::fflush(failures);
        return 1;
    }
    std::filesystem::path raw, data;
    if (!FindCookerFolders(options.gameRoot, raw, data, error)) {
        std::fprintf(failures, "AssetCooker: %s\n", error.c_str());
        std::fflush(failures);
        return 1;
    }

    AssetCooker cooker(raw, data);
    const CookReport report = cooker.Run();
    for (const std::string& name : report.cooked) std::printf("Cooked %s\n", name.c_str());
    for (const std::string& name : report.copied) std::printf("Copied %s\n", name.c_str());
    std::printf("AssetCooker: %zu cooked, %zu copied, %zu failed (%s -> %s)\n", report.cooked.size(),
                report.copied.size(), report.failures.size(), raw.c_str(), data.c_str());
    std::fflush(stdout);
    for (const CookFailure& failure : report.failures)
        std::fprintf(failures, "AssetCooker: %s: %s\n", failure.file.c_str(), failure.reason.c_str());
    std::fflush(failures);
    return report.failures.empty() ? 0 : 1;
}
