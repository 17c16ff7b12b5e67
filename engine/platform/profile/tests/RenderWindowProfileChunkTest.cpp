// The render window's profile chunk: its 26 bytes, validation, and its trip
// through a profile file.
#include <cmath>
#include <limits>

#include "engine/platform/window/RenderWindowProfileChunk.h"
#include "engine/platform/profile/tests/ProfileTestSupport.h"

namespace tesk::profiletest {
namespace {

// Stands in for the window: GetProfileSettings hands out `current` to be saved, while
// ApplyProfileSettings records what a read delivered in `applied` and counts calls in `applies`,
// so a test can tell whether loaded data reached the window.
struct FakeWindow : SubsystemImplementation, RenderWindowProfileTarget {
  void Startup() override {}
  void Preload() override {}
  void Shutdown() override {}
  void Update() override {}
  RenderWindowProfileSettings GetProfileSettings() const override { return current; }
  void ApplyProfileSettings(const RenderWindowProfileSettings& s) override {
    applied = s;
    ++applies;
  }
  RenderWindowProfileSettings current;
  RenderWindowProfileSettings applied;
  int applies = 0;
};

// Each field gets a value with a distinct byte pattern; for example, aspectClass -1 is written as
// ff ff ff ff, and the 1280x720 size is above the 640x480 minimum the reader enforces.
RenderWindowProfileSettings Sample() {
  RenderWindowProfileSettings s;
  s.width = 1280;
  s.height = 720;
  s.fullscreen = true;
  s.aspectClass = -1;
  s.widescreenAspect = 1.75f;
  s.standardAspect = 1.25f;
  s.safeRegionZoom = 0.5f;
  s.isWidescreen = true;
  return s;
}

TEST(RenderWindowProfileChunk, WritesTwentySixBytesFieldByField) {
  ProfileOutput out;
  WriteRenderWindowProfileSettings(out, Sample());
  // Integers are little-endian u32, the two bools take one byte each, and floats are little-endian
  // IEEE singles, so 1.75 (0x3fe00000) reads as "00 00 e0 3f"; 4+4+1+4+4+4+4+1 gives the 26 bytes.
  EXPECT_EQ(Hex(out.Bytes()),
            "00 05 00 00 "   // width 1280
            "d0 02 00 00 "   // height 720
            "01 "            // fullscreen
            "ff ff ff ff "   // aspect class -1
            "00 00 e0 3f "   // 1.75
            "00 00 a0 3f "   // 1.25
            "00 00 00 3f "   // zoom 0.5
            "01");           // widescreen
  EXPECT_EQ(out.Size(), kRenderWindowProfileChunkSize);

  ProfileInput in(out.Bytes());
  RenderWindowProfileSettings back;
  ASSERT_TRUE(ReadRenderWindowProfileSettings(in, &back));
  EXPECT_EQ(back, Sample());
  // Version 2 is the version the chunks written by hand in the later tests carry, so the reader
  // accepts them.
  EXPECT_EQ(GameRenderWindowProfileChunk().GetVersion(), 2u);
}

// The writer stores any values, so each bad value reaches the reader, which must refuse it,
// explain why in `why`, and leave the output equal to a default-constructed settings value.
TEST(RenderWindowProfileChunk, RejectsDataOfAnotherLengthOrOutOfRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* label;
    // NaN and infinity come in as arguments because these lambdas capture nothing, which lets them
    // convert to a plain function pointer.
    void (*change)(RenderWindowProfileSettings&, float, float);
  };
  const std::vector<Case> cases = {
      {"width 639", [](RenderWindowProfileSettings& s, float, float) { s.width = 639; }},
      {"height 479", [](RenderWindowProfileSettings& s, float, float) { s.height = 479; }},
      {"zero size", [](RenderWindowProfileSettings& s, float, float) { s.width = s.height = 0; }},
      {"huge width", [](RenderWindowProfileSettings& s, float, float) { s.width = 0xFFFFFFFF; }},
      {"NaN wide aspect", [](RenderWindowProfileSettings& s, float n, float) { s.widescreenAspect = n; }},
      {"infinite standard aspect",
       [](RenderWindowProfileSettings& s, float, float i) { s.standardAspect = i; }},
      {"zero aspect", [](RenderWindowProfileSettings& s, float, float) { s.standardAspect = 0; }},
      {"NaN zoom", [](RenderWindowProfileSettings& s, float n, float) { s.safeRegionZoom = n; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RenderWindowProfileSettings bad = Sample();
    c.change(bad, nan, inf);
    ProfileOutput out;
    WriteRenderWindowProfileSettings(out, bad);
    ProfileInput in(out.Bytes());
    RenderWindowProfileSettings read;
    std::string why;
    EXPECT_FALSE(ReadRenderWindowProfileSettings(in, &read, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(read, RenderWindowProfileSettings());  // untouched
  }
  // The smallest window and a zoom outside [0, 1] are accepted as they are.
  RenderWindowProfileSettings edge = Sample();
  edge.width = 640;
  edge.height = 480;
  edge.safeRegionZoom = 3.0f;
  EXPECT_TRUE(ValidateRenderWindowProfileSettings(edge));

  ProfileOutput out;
  WriteRenderWindowProfileSettings(out, Sample());
  // Lengths 0 and 25 are a full chunk cut short; together with the 27-byte input below, they show
  // the reader wants exactly kRenderWindowProfileChunkSize bytes.
  for (std::size_t size : {std::size_t{0}, std::size_t{25}}) {
    ProfileInput shortInput(std::string_view(out.Bytes()).substr(0, size));
    RenderWindowProfileSettings read;
    EXPECT_FALSE(ReadRenderWindowProfileSettings(shortInput, &read));
  }
  const std::string longer = out.Bytes() + "x";
  ProfileInput longInput(longer);
  RenderWindowProfileSettings read;
  EXPECT_FALSE(ReadRenderWindowProfileSettings(longInput, &read));
}

// "Renderer System" comes first in start order but has no implementation, so FindImplementation
// returns nullptr for it. Each AddWindow call replaces `system` with a new ProfileSystem that
// keeps a pointer to `from`, and the caller must still run Startup.
class RenderWindowProfile : public ProfileFixture {
 protected:
  void AddWindow(const ProfileChunkCreators& from) {
    directory.order = {"Renderer System", "GameRenderWindow"};
    directory.implementations["GameRenderWindow"] = &window;
    system = std::make_unique<ProfileSystem>(&directory, &from, folder);
  }
  FakeWindow window;
};

TEST_F(RenderWindowProfile, TheRegisteredChunkRoundTripsThroughAProfile) {
  // The saved file is Kim.prf, so this list file is what makes Kim the current profile.
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  AddWindow(GetProfileChunkCreators());  // the program's registration
  system->Startup();
  window.current = Sample();
  ASSERT_TRUE(system->SaveCurrentProfile());
  ProfileOutput expected;
  WriteRenderWindowProfileSettings(expected, Sample());
  // The file is a leading u32 1 and then one chunk: a name length of 16, the name, version 2, a
  // data length of 26, and the written settings.
  EXPECT_EQ(ReadFileBytes(File("Kim.prf")),
            U32(1) + Chunk("GameRenderWindow", 2, expected.Bytes()));

  // A second system over the same folder reads the saved file the way a new start would.
  AddWindow(GetProfileChunkCreators());
  system->Startup();
  LogCapture log;
  RequestStartupProfileChunk("GameRenderWindow");
  // The window gets the settings exactly once, and a clean load logs nothing.
  system->AfterPreload();
  EXPECT_EQ(window.applies, 1);
  EXPECT_EQ(window.applied, Sample());
  EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// The chunk carries the current version, so the read gets as far as validation, which refuses the
// 320-pixel width.
TEST_F(RenderWindowProfile, BadWindowDataNeverReachesTheWindow) {
  RenderWindowProfileSettings tiny = Sample();
  tiny.width = 320;
  ProfileOutput data;
  WriteRenderWindowProfileSettings(data, tiny);
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("GameRenderWindow", 2, data.Bytes()));
  AddWindow(GetProfileChunkCreators());
  system->Startup();
  LogCapture log;
  RequestStartupProfileChunk("GameRenderWindow");
  // There is no AfterPreload here: the refusal and both red lines already come from the request.
  EXPECT_EQ(window.applies, 0);
  EXPECT_TRUE(log.Has("The stored window settings were refused: window size below 640x480.",
                      Rgba::kRed))
      << log.All();
  EXPECT_TRUE(log.Has("Profile 'Kim': the chunk of subsystem 'GameRenderWindow' could not be read "
                      "(its values were rejected); the subsystem keeps its defaults. A copy of the "
                      "file as it was is kept as ProfileDataPath:/Kim.prf.bad.",
                      Rgba::kRed))
      << log.All();
}

// An older program, whose window chunk is version 1, meets a version-2 chunk.
TEST_F(RenderWindowProfile, AnOlderProgramSkipsTheNewerChunk) {
  // This chunk behaves like the registered one but reports version 1, so the version-2 chunk in
  // the file differs from the program's own.
  struct VersionOneChunk : GameRenderWindowProfileChunk {
    std::uint32_t GetVersion() const override { return 1; }
  };
  ProfileChunkCreators older;
  older.Add("GameRenderWindow", [] { return std::unique_ptr<ProfileChunk>(new VersionOneChunk); });
  ProfileOutput data;
  WriteRenderWindowProfileSettings(data, Sample());
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  WriteFileBytes(File("Kim.prf"), U32(1) + Chunk("GameRenderWindow", 2, data.Bytes()));
  AddWindow(older);
  system->Startup();
  LogCapture log;
  RequestStartupProfileChunk("GameRenderWindow");
  system->AfterPreload();
  EXPECT_EQ(window.applies, 0);
  // A yellow line reports the skip, the window keeps its defaults, and no line saying "which was
  // not read" follows.
  EXPECT_TRUE(log.Has("Profile 'Kim' had old version of profile data for subsystem profile chunk "
                      "'GameRenderWindow', skipping read.",
                      Rgba::kYellow))
      << log.All();
  EXPECT_FALSE(log.Contains("which was not read"));
}

TEST_F(RenderWindowProfile, AWindowThatCannotGiveItsSettingsIsLeftOut) {
  // A FakeSubsystem is not a RenderWindowProfileTarget, so the window chunk cannot get its
  // settings from it.
  FakeSubsystem notAWindow;
  WriteFileBytes(File("Profiles.dat"), "Kim\nKim\n");
  AddWindow(GetProfileChunkCreators());
  directory.implementations["GameRenderWindow"] = &notAWindow;
  system->Startup();
  LogCapture log;
  ASSERT_TRUE(system->SaveCurrentProfile());
  // The save still succeeds, but the file holds only the leading u32 1 and no chunk.
  EXPECT_EQ(Hex(ReadFileBytes(File("Kim.prf"))), "01 00 00 00");
  EXPECT_TRUE(log.Contains("the chunk is left out of the file")) << log.All();
}

}  // namespace
}  // namespace tesk::profiletest
