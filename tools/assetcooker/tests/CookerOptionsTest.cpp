/*
 * Tests ParseCookerOptions: a launcher-style argument line is read into CookerOptions, and each
 * malformed or unsupported line is refused with an error naming the problem.
 */
#include "tools/assetcooker/CookerOptions.h"

#include <gtest/gtest.h>

namespace tesk::cooker {
namespace {

TEST(CookerOptions, ReadsTheLauncherLineWithBackslashSeparators) {
    CookerOptions options;
    std::string error;
    ASSERT_TRUE(ParseCookerOptions({"-game", "\\opt\\zemti\\build\\", "-platform", "linux", "-pak", "false"},
                                   options, error))
        << error;
    // Backslashes come out as forward slashes and the trailing separator is dropped.
    EXPECT_EQ(options.gameRoot, "/opt/zemti/build");
    EXPECT_EQ(options.platform, "linux");
    EXPECT_FALSE(options.pak);
}

TEST(CookerOptions, RefusesWhatItCannotDo) {
    struct Case {
        std::vector<std::string> args;
        const char* errorHas;
    };
    // Each row pairs an argument list with text that the error message must contain.
    const Case cases[] = {
        {{}, "-game"},
        {{"-platform", "linux"}, "-game"},
        {{"-game"}, "needs a value"},
        {{"-game", "/x", "-platform", "win32"}, "win32"},
        {{"-game", "/x", "-pak", "true"}, "loose files"},
        {{"-game", "/x", "-pak", "maybe"}, "maybe"},
        {{"-game", "/x", "-verbose", "1"}, "-verbose"},
    };
    for (const Case& c : cases) {
        CookerOptions options;
        // This sentinel is checked after each failed parse, to show that a refused line leaves the
        // options untouched.
        options.gameRoot = "unchanged";
        std::string error;
        EXPECT_FALSE(ParseCookerOptions(c.args, options, error)) << c.errorHas;
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_EQ(options.gameRoot, "unchanged");
    }
}

}  // namespace
}  // namespace tesk::cooker
