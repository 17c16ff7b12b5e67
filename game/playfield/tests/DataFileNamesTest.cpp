// Names written in data files (pictures, map folders, track files) stay
// below the folder they are read under.
#include <gtest/gtest.h>

#include "engine/files/DataFileNames.h"

namespace tesk {
namespace {

// Leading, trailing, doubled and backslash separators come out as single forward slashes under the
// folder. ".." inside a longer part is kept. Every case with a ".." part of its own, and the drive
// letter, is refused.
TEST(DataFileNames, NamesThatLeaveTheFolderAreRefused) {
  const struct {
    const char* name;
    bool contained;
    const char* joined;
  } cases[] = {
      {"gfx/reed", true, "maps/vale/gfx/reed"},
      {"/gfx//reed/", true, "maps/vale/gfx/reed"},
      {"\\gfx\\reed", true, "maps/vale/gfx/reed"},
      {"gfx/..reed/x..", true, "maps/vale/gfx/..reed/x.."},
      {"..", false, ""},
      {"../other/path.trk", false, ""},
      {"gfx/../../etc/passwd", false, ""},
      {"gfx\\..\\..\\x", false, ""},
      {"C:/Windows/x", false, ""},
  };
  const TeskPath folder("GameDataPath", "maps/vale");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsContainedDataFileName(c.name), c.contained);
    // Filled beforehand so that a refused join can be seen to leave it untouched.
    TeskPath out("Untouched", "x");
    EXPECT_EQ(JoinDataFileName(folder, c.name, out), c.contained);
    if (c.contained) {
      EXPECT_EQ(out.GetRootAlias(), "GameDataPath");
      EXPECT_EQ(out.GetRelativePath(), c.joined);
    } else {
      EXPECT_EQ(out.GetRootAlias(), "Untouched");
    }
  }
}

}  // namespace
}  // namespace tesk
