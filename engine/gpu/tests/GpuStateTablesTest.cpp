// The render- and sampler-state tables: what each writer stores, the dirty
// bits it sets, the derived words, and that readers give back what the
// writers took.
#include "engine/gpu/GpuStateTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/gpu/tests/GpuTestSupport.h"

namespace tesk {
namespace {

using gpu_test::TestDevice;

// Float states pass a float's bit pattern through the uint32_t value, so tests convert both ways
// without changing bits.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float AsFloat(std::uint32_t v) { return std::bit_cast<float>(v); }

// These helpers index the tables directly with no range check, so state numbers must stay below
// the table counts.
void SetRender(GpuDevice& d, int state, std::uint32_t value) { GpuRenderStates()[state].write(d, value); }
std::uint32_t GetRender(const GpuDevice& d, int state) { return GpuRenderStates()[state].read(d); }
void SetSampler(GpuDevice& d, int sampler, int state, std::uint32_t value) {
  GpuSamplerStates()[state].write(d, sampler, value);
}
std::uint32_t GetSampler(const GpuDevice& d, int sampler, int state) {
  return GpuSamplerStates()[state].read(d, sampler);
}

// A segment is opened because some writers, such as state 50, emit command packets.
class GpuStateTablesTest : public ::testing::Test {
 protected:
  GpuStateTablesTest() { StartNewSegment(device, 0); }
  TestDevice test;
  GpuDevice& device = test.device;
};

// In 0x80FF0000, bits 16-23 (0xFF) give ConstantColor[0] = 255/255 = 1.0 and bits 24-31 (0x80)
// give [3] = 128/255 ≈ 0.502. The write marks dirty bits 33 through 36.
TEST_F(GpuStateTablesTest, ConstantColorStoresChannelsAsFractionsAndReadsBackTheWord) {
  SetRender(device, 17, 0x80FF0000u);
  EXPECT_FLOAT_EQ(device.ConstantColor[0], 1.0f);
  EXPECT_FLOAT_EQ(device.ConstantColor[1], 0.0f);
  EXPECT_FLOAT_EQ(device.ConstantColor[2], 0.0f);
  EXPECT_NEAR(device.ConstantColor[3], 0.502f, 0.001f);
  EXPECT_EQ(GetRender(device, 17), 0x80FF0000u);
  EXPECT_EQ(device.DirtyMask0, (1ull << 33) | (1ull << 34) | (1ull << 35) | (1ull << 36));
  // Every channel survives the round trip through value / 255.
  for (std::uint32_t v : {0x01020304u, 0x7F80FE01u, 0xFFFFFFFFu, 0u}) {
    // Distinct bytes such as 01 02 03 04 catch a swapped channel order, while 0xFFFFFFFF and 0
    // check both ends of the /255 scaling.
    SetRender(device, 17, v);
    EXPECT_EQ(GetRender(device, 17), v);
  }
}

// States 18-20 fill the factor fields and state 15 is the enable. While it is 0, all four copies
// get 0x00010001 whatever the fields hold, and dirty bits 0, 1, 2 and 10 are set.
TEST_F(GpuStateTablesTest, PairedFactorIsSentToAllFourCopies) {
  // The factor word's fields hold something, so a disabled factor shows.
  SetRender(device, 18, 0x1F);
  SetRender(device, 19, 0x15);
  SetRender(device, 20, 5);
  SetRender(device, 15, 0);
  for (std::uint32_t copy : device.PairedFactorCopy) EXPECT_EQ(copy, 0x00010001u);
  for (int bit : {0, 1, 2, 10}) EXPECT_TRUE(device.DirtyMask0 & (1ull << bit)) << bit;

  // Enabled, not separate: the high half derives from the low half.
  SetRender(device, 18, 4);
  SetRender(device, 19, 0);
  SetRender(device, 20, 0);
  SetRender(device, 15, 1);
  for (std::uint32_t copy : device.PairedFactorCopy) EXPECT_EQ(copy, 0x00040004u);

  // Separate: the word as it stands, high fields included.
  SetRender(device, 16, 1);
  SetRender(device, 21, 3);
  EXPECT_EQ(device.PairedFactorCopy[3], (3u << 16) | 4u);
}

// While the factor is not separate, a state-22 write is only stored: no copy changes and no dirty
// bit is set. Turning on state 16 then sends it at bit 24: (7 << 24) | 2.
TEST_F(GpuStateTablesTest, HighPairedFactorFieldsReachTheCopiesOnlyWhenSeparateAndEnabled) {
  SetRender(device, 15, 1);
  SetRender(device, 18, 2);  // copies now derived from 2
  const std::uint32_t before = device.PairedFactorCopy[0];
  device.DirtyMask0 = 0;
  SetRender(device, 22, 7);
  EXPECT_EQ(device.PairedFactorCopy[0], before);
  EXPECT_EQ(device.DirtyMask0, 0u);
  EXPECT_EQ(GetRender(device, 22), 7u);  // kept for the next send
  SetRender(device, 16, 1);
  EXPECT_EQ(device.PairedFactorCopy[0], (7u << 24) | 2u);
}

// Render states 0-9 are skipped because they read 0. The state-49 expectation shows that its
// default's low 16 bits are all ones and that only those 16 bits are kept. Sampler 5 stands for
// any sampler in range.
TEST_F(GpuStateTablesTest, EveryDefaultReadsBackAfterItIsWritten) {
  for (int s = 10; s < kGpuRenderStateCount; ++s) {
    const GpuRenderStateDescriptor& d = GpuRenderStates()[s];
    d.write(device, d.defaultValue);
    // State 49 keeps the low 16 bits of its default only.
    const std::uint32_t expected = s == 49 ? 0xFFFFu : d.defaultValue;
    EXPECT_EQ(d.read(device), expected) << "render state " << s;
  }
  for (int s = 0; s < kGpuSamplerStateCount; ++s) {
    const GpuSamplerStateDescriptor& d = GpuSamplerStates()[s];
    d.write(device, 5, d.defaultValue);
    EXPECT_EQ(d.read(device, 5), d.defaultValue) << "sampler state " << s;
  }
}

// The reserved states still carry defaults in the table, but writes to them store nothing and set
// no dirty bit.
TEST_F(GpuStateTablesTest, ReservedStatesReadZeroAndStoreNothing) {
  const std::uint32_t defaults[10] = {0, 3, 1, 0, 0, 0, Bits(1.0f), 0, 0, 0};
  for (int s = 0; s < 10; ++s) {
    EXPECT_EQ(GpuRenderStates()[s].defaultValue, defaults[s]) << s;
    SetRender(device, s, 0xFFFFFFFFu);
    EXPECT_EQ(GetRender(device, s), 0u) << s;
  }
  EXPECT_EQ(device.DirtyMask0 | device.DirtyMask1 | device.DirtyMask2, 0u);
}

struct DirtyCase {
  int state;
  std::uint32_t value;
  std::uint64_t m0, m1, m2;
};
// One bit of a 64-bit dirty mask.
constexpr std::uint64_t B(int n) { return 1ull << n; }

// The masks are cleared before each write, so every case checks the exact set of bits. States 46,
// 94, 95 and 100 set none, and a float state such as 51 can mark several masks at once.
TEST_F(GpuStateTablesTest, EachWriterMarksItsHardwareWords) {
  const DirtyCase cases[] = {
      {11, 2, B(11) | B(17), 0, 0}, {12, 1, B(11), 0, 0},         {13, 9, B(6), 0, 0},
      {24, 1, B(9) | B(18), 0, 0},  {25, 10, B(27), 0, 0},        {33, 4, B(28), 0, 0},
      {42, 4, B(29), 0, 0},         {43, 1, B(7) | B(44), 0, 0},  {44, Bits(2.0f), 0, B(54), 0},
      {45, Bits(2.0f), 0, B(53), 0}, {47, Bits(8.0f), 0, B(53), 0}, {46, 5, 0, 0, 0},
      {49, 7, 0, 0, B(19)},         {51, Bits(1.0f), B(6), 0, B(43) | B(45)},
      {52, Bits(1.0f), B(6), 0, B(42) | B(44)}, {53, 3, B(37), 0, 0},
      {57, 2, 0, B(49), 0},         {58, Bits(3.0f), 0, B(47), 0}, {59, Bits(3.0f), 0, B(48), 0},
      {60, 1, B(13), 0, 0},         {75, 1, B(12), 0, 0},         {76, 0, B(5) | B(7), 0, 0},
      {77, 1, B(56), 0, 0},         {78, 1, B(54), 0, 0},         {79, 1, B(53), 0, 0},
      {80, 1, B(52), 0, 0},         {81, 1, 0, 0, B(35)},         {83, 3, B(38), 0, 0},
      {86, Bits(1.0f), 0, 0, B(32)}, {87, Bits(1.0f), 0, 0, B(34)}, {88, Bits(1.0f), 0, 0, B(31)},
      {89, Bits(1.0f), 0, 0, B(33)}, {93, 9, B(8), 0, 0},          {94, 9, 0, 0, 0},
      {95, 9, 0, 0, 0},             {96, 1, B(17), 0, 0},         {97, 1, B(8), 0, 0},
      {98, 0, 0, 0, B(37)},         {99, Bits(2.0f), 0, B(52), 0}, {100, 0, 0, 0, 0},
  };
  for (const DirtyCase& c : cases) {
    device.DirtyMask0 = device.DirtyMask1 = device.DirtyMask2 = 0;
    SetRender(device, c.state, c.value);
    EXPECT_EQ(device.DirtyMask0, c.m0) << "state " << c.state;
    EXPECT_EQ(device.DirtyMask1, c.m1) << "state " << c.state;
    EXPECT_EQ(device.DirtyMask2, c.m2) << "state " << c.state;
  }
}

// `expected` fills the whole field, so writing 0 afterwards must clear exactly it.
struct FieldCase {
  int state;
  std::uint32_t value;
  // The device word that holds the state's field, selected through a pointer to member.
  std::uint32_t GpuDevice::*word;
  std::uint32_t expected;
};

// Writing a value wider than the field keeps only the field's width, for example 0xFF to state 11
// gives 7 << 4 and 0x1FF to state 13 gives 0xFF << 3. Writing 0 over an all-ones word must leave
// exactly ~expected, so the bits next to the field are untouched.
TEST_F(GpuStateTablesTest, FieldWritersTouchOnlyTheirBits) {
  const FieldCase cases[] = {
      {11, 0xFF, &GpuDevice::StateWordA, 7u << 4},   {29, 7, &GpuDevice::StateWordA, 7u << 11},
      {37, 7, &GpuDevice::StateWordA, 7u << 29},      {13, 0x1FF, &GpuDevice::StateWordE, 0xFFu << 3},
      {82, 1, &GpuDevice::StateWordE, 1u << 21},     {85, 0xFF, &GpuDevice::StateWordB, 0xFFu << 24},
      {93, 0x1FF, &GpuDevice::StateWordC, 0xFFu << 8}, {61, 0x1F, &GpuDevice::WrapWord0, 0xFu << 4},
      {75, 0xF, &GpuDevice::WrapWord1, 0xFu << 28},      {96, 7, &GpuDevice::PairedFactorFlags, 7u << 9},
      {98, 1, &GpuDevice::StateWordH, 1u << 10},
  };
  for (const FieldCase& c : cases) {
    device.*c.word = 0;
    SetRender(device, c.state, c.value);
    EXPECT_EQ(device.*c.word, c.expected) << "state " << c.state;
    // Neighbours survive a rewrite of the field.
    device.*c.word = 0xFFFFFFFFu;
    SetRender(device, c.state, 0);
    EXPECT_EQ(device.*c.word, ~c.expected) << "state " << c.state;
  }
}

// Without a DepthTarget, states 10 and 27 are only stored. Bits 0-1 of StateWordA fill only when
// the states are written again with a depth target bound.
TEST_F(GpuStateTablesTest, DepthGatedStatesReachTheHardwareOnlyWithADepthTarget) {
  SetRender(device, 10, 1);
  SetRender(device, 27, 1);
  EXPECT_EQ(device.StateWordA & 3u, 0u);
  EXPECT_EQ(GetRender(device, 10), 1u);
  EXPECT_EQ(GetRender(device, 27), 1u);
  GpuResourceHeader depth{};
  device.DepthTarget = &depth;
  SetRender(device, 10, 1);
  SetRender(device, 27, 1);
  EXPECT_EQ(device.StateWordA & 3u, 3u);
}

// Only bound targets take their mask: state 55 (color target 2) lands at bit 8, while state 53's
// target 0 is unbound and leaves nothing in the word.
TEST_F(GpuStateTablesTest, ColorMasksReachTheHardwareOnlyForBoundTargets) {
  GpuResourceHeader target{};
  device.ColorTarget[2] = &target;
  SetRender(device, 53, 0x5);
  SetRender(device, 55, 0x6);
  EXPECT_EQ(device.ColorMaskWord, 0x6u << 8);
  EXPECT_EQ(GetRender(device, 53), 0x5u);
  EXPECT_EQ(GetRender(device, 55), 0x6u);
}

// kind is bits 16-19 of the target header's word 7, the field that state 78 switches.
struct TargetCase {
  std::uint32_t kind;
  std::uint32_t value;
  std::uint32_t expectedKind;
};

// Value 1 turns kind 2 into 10 and 3 into 12, and value 0 reverses this. Other kinds, or a kind
// already in the right form, are left alone. TargetControl[1] bits 16-19 are rewritten only when
// the kind actually changes, and the other bits of word 7 always survive.
TEST_F(GpuStateTablesTest, TargetStatesSwitchTheBoundTargetsKind) {
  const TargetCase cases[] = {
      {2, 1, 10}, {3, 1, 12}, {10, 0, 2}, {12, 0, 3},  // switched
      {2, 0, 2},  {10, 1, 10},                         // already that way
      {5, 1, 5},  {0, 1, 0},                           // kinds that do not switch
  };
  for (const TargetCase& c : cases) {
    GpuResourceHeader target{};
    target[7] = 0xABC00003u | (c.kind << 16);
    device.ColorTarget[1] = &target;
    device.TargetControl[1] = 0x12345678u;
    SetRender(device, 78, c.value);
    EXPECT_EQ((target[7] >> 16) & 15, c.expectedKind) << c.kind << " with " << c.value;
    EXPECT_EQ(target[7] & ~0xF0000u, 0xABC00003u);
    if (c.expectedKind != c.kind)
      EXPECT_EQ(device.TargetControl[1], (0x12345678u & ~0xF0000u) | (c.expectedKind << 16));
    else
      EXPECT_EQ(device.TargetControl[1], 0x12345678u);
    EXPECT_EQ(GetRender(device, 78), c.value);
  }
  // Without a bound target the value is only kept.
  device.ColorTarget[3] = nullptr;
  SetRender(device, 80, 1);
  EXPECT_EQ(GetRender(device, 80), 1u);
  EXPECT_EQ(device.TargetControl[3], 0u);
}

// State 43 = 3 gives StencilSideWord 4096 and 0 clears it. State 76 = 1 gives StateWordF 1087 and
// clears bit 16 of StateWordD. State 76 = 0 gives 1024 and sets that bit.
TEST_F(GpuStateTablesTest, DerivedWordsFollowTheirStates) {
  SetRender(device, 43, 3);
  EXPECT_EQ(device.StencilSideWord, 4096u);
  SetRender(device, 43, 0);
  EXPECT_EQ(device.StencilSideWord, 0u);

  SetRender(device, 76, 1);
  EXPECT_EQ(device.StateWordF, 1087u);
  EXPECT_EQ(device.StateWordD & (1u << 16), 0u);
  SetRender(device, 76, 0);
  EXPECT_EQ(device.StateWordF, 1024u);
  EXPECT_NE(device.StateWordD & (1u << 16), 0u);
  EXPECT_EQ(GetRender(device, 76), 0u);

  // State 97: bit 8 of the control flags is cleared only by 2 without the auxiliary flag.
  SetRender(device, 97, 2);
  EXPECT_EQ(device.DeviceControlFlags & 0x100u, 0u);
  SetRender(device, 97, 1);
  EXPECT_NE(device.DeviceControlFlags & 0x100u, 0u);
  device.Flags |= kGpuFlagAuxiliary;
  SetRender(device, 97, 2);
  EXPECT_NE(device.DeviceControlFlags & 0x100u, 0u);
  EXPECT_EQ(GetRender(device, 97), 2u);

  // 0.25 in state 51 gives 4.0 in OffsetFloats[0] and [2]. StateWordE bits 11-12 stay set while
  // either state 51 or 52 is nonzero, and -0.0 counts as zero: with 51 at 0, writing -0.0 to 52
  // clears them.
  SetRender(device, 51, Bits(0.25f));
  EXPECT_EQ(device.OffsetFloats[0], 4.0f);
  EXPECT_EQ(device.OffsetFloats[2], 4.0f);
  EXPECT_EQ(device.StateWordE & (3u << 11), 3u << 11);
  EXPECT_EQ(AsFloat(GetRender(device, 51)), 0.25f);
  SetRender(device, 51, 0);
  SetRender(device, 52, Bits(-0.0f));
  EXPECT_EQ(device.StateWordE & (3u << 11), 0u);
  SetRender(device, 52, Bits(0.5f));
  EXPECT_EQ(device.StateWordE & (3u << 11), 3u << 11);
  EXPECT_EQ(AsFloat(GetRender(device, 52)), 0.5f);
}

struct FixedCase {
  int state;
  float value;
  // The 16-bit fixed-point copy that the state's writer fills.
  std::uint16_t GpuDevice::*copy;
  std::uint16_t expected;
};

// Scales from the numbers: state 45 and 47 use 16 (2.99 × 16 = 47.84, truncated to 47; 64 × 16 =
// 1024), state 99 uses 8 (1.5 × 8 = 12). Negative and NaN give 0, and 1e9 is held at 0xFFFF. State
// 44 uses 8 (2.5 gives 20) in both copies. Reads return the written float, not the truncated copy.
TEST_F(GpuStateTablesTest, FixedPointCopiesTruncateAndHoldAtTheFieldsEnds) {
  const FixedCase cases[] = {
      {45, 2.99f, &GpuDevice::Fixed45Copy, 47},   {47, 64.0f, &GpuDevice::Fixed47Copy, 1024},
      {99, 1.5f, &GpuDevice::Fixed99Copy, 12},    {45, -3.0f, &GpuDevice::Fixed45Copy, 0},
      {47, 1e9f, &GpuDevice::Fixed47Copy, 0xFFFF}, {99, std::bit_cast<float>(0x7FC00000u), &GpuDevice::Fixed99Copy, 0},
  };
  for (const FixedCase& c : cases) {
    SetRender(device, c.state, Bits(c.value));
    EXPECT_EQ(device.*c.copy, c.expected) << "state " << c.state << " value " << c.value;
  }
  SetRender(device, 44, Bits(2.5f));
  EXPECT_EQ(device.Fixed44Copy[0], 20);
  EXPECT_EQ(device.Fixed44Copy[1], 20);
  EXPECT_EQ(AsFloat(GetRender(device, 44)), 2.5f);
  SetRender(device, 99, Bits(1.5f));
  EXPECT_EQ(AsFloat(GetRender(device, 99)), 1.5f);
  SetRender(device, 25, 128);
  EXPECT_EQ(GetRender(device, 25), 128u);
}

// ---- Sampler states -------------------------------------------------------

TEST_F(GpuStateTablesTest, SamplerLodBiasIsASignedTenBitFixedValue) {
  // The LOD field is 10 bits at bit 12 with scale 32. 0.5 gives 16, and -1.0 gives 0x400 - 32 =
  // 0x3E0. 100.0 is held at 511, so the read returns 511/32. Reads come from the field, not from
  // the written value.
  SetSampler(device, 3, 7, Bits(0.5f));
  EXPECT_EQ((device.SamplerFetch[3][4] >> 12) & 0x3FF, 16u);
  EXPECT_EQ(AsFloat(GetSampler(device, 3, 7)), 0.5f);
  SetSampler(device, 3, 7, Bits(-1.0f));
  EXPECT_EQ((device.SamplerFetch[3][4] >> 12) & 0x3FF, 0x3E0u);
  EXPECT_EQ(AsFloat(GetSampler(device, 3, 7)), -1.0f);
  SetSampler(device, 3, 7, Bits(100.0f));  // held at the largest field value
  EXPECT_EQ(AsFloat(GetSampler(device, 3, 7)), 511.0f / 32.0f);
  EXPECT_EQ(device.SamplerFetch[3][4] & ~(0x3FFu << 12), 0u);
  EXPECT_EQ(device.DirtyMask1, 1ull << 28);  // sampler 3: bit 31 - 3
}

// State 3 = 5 sets bits 0-1 of word 5 to 1 and reads back all ones. State 19 = 0 sets bit 11 of
// word 1 and reads back 0. State 15's -1.0 is stored as 8 in bits 5-8 and still reads back as
// -1.0.
TEST_F(GpuStateTablesTest, SamplerFlagStatesReadBackTheirOwnSense) {
  SetSampler(device, 0, 3, 5);
  EXPECT_EQ(device.SamplerFetch[0][5] & 3u, 1u);
  EXPECT_EQ(GetSampler(device, 0, 3), 0xFFFFFFFFu);
  SetSampler(device, 0, 19, 0);
  EXPECT_NE(device.SamplerFetch[0][1] & (1u << 11), 0u);
  EXPECT_EQ(GetSampler(device, 0, 19), 0u);
  SetSampler(device, 0, 15, Bits(-1.0f));
  EXPECT_EQ((device.SamplerFetch[0][5] >> 5) & 15, 8u);
  EXPECT_EQ(AsFloat(GetSampler(device, 0, 15)), -1.0f);
}

// Sampler 31 uses dirty bit 31 - 31 = 0. The level field (word 3 bits 25-27) takes the level table
// entry picked by state 9 only while state 4 or 5 has set a derived bit; writing 4 = 1 afterward
// zeroes it. A write of 5 to state 4 reads back as 4.
TEST_F(GpuStateTablesTest, FilterStatesSetTheLevelFieldAndTheDerivedBits) {
  const int s = 31;
  SetSampler(device, s, 9, 7);  // level table entry 4
  SetSampler(device, s, 4, 5);
  auto& f = device.SamplerFetch[s];
  EXPECT_EQ((f[3] >> 19) & 3, 1u);
  EXPECT_NE(f[4] & (1u << 10), 0u);
  EXPECT_EQ((f[3] >> 25) & 7, 4u);
  EXPECT_EQ(f[4] & 3u, 1u);  // bit 0 from f3 bit 19
  EXPECT_EQ(GetSampler(device, s, 4), 4u);
  EXPECT_EQ(device.DirtyMask1, 1ull);  // sampler 31: bit 0

  SetSampler(device, s, 5, 2);
  EXPECT_EQ((f[3] >> 21) & 3, 2u);
  EXPECT_EQ(GetSampler(device, s, 5), 2u);
  EXPECT_EQ((f[3] >> 25) & 7, 4u);  // state 4's bit still set

  SetSampler(device, s, 4, 1);  // neither f4 bit set any more
  EXPECT_EQ((f[3] >> 25) & 7, 0u);

  // The flag byte's bit 2 makes its bits 0-1 the derived bits.
  SetSampler(device, s, 11, 1);
  SetSampler(device, s, 12, 1);
  EXPECT_EQ(f[4] & 3u, 2u);
  SetSampler(device, s, 12, 0);
  EXPECT_EQ(f[4] & 3u, 1u);
}

// A state-9 index of 200 lies past the level table, so the table's last entry, 5, is used; the raw
// 200 is still what reads back.
TEST_F(GpuStateTablesTest, LevelIndexOutsideTheTableUsesItsLastEntry) {
  SetSampler(device, 2, 5, 4);
  SetSampler(device, 2, 9, 200);
  EXPECT_EQ((device.SamplerFetch[2][3] >> 25) & 7, 5u);
  EXPECT_EQ(GetSampler(device, 2, 9), 200u);
}

// With no texture bound, states 8 and 13 only keep their bytes and word 4 stays 0.
TEST_F(GpuStateTablesTest, LevelLimitsFollowTheSamplersTexture) {
  SetSampler(device, 1, 8, 9);
  SetSampler(device, 1, 13, 2);
  EXPECT_EQ(device.SamplerFetch[1][4], 0u);  // no texture: only the bytes

  // In texture header word 11, the last level sits at bit 6 and the smallest kept level at bit 2.
  // State 8 (shift 2) is raised to at least 3 (1 becomes 3), and state 13 (shift 6) is held to at
  // most 5 (13 becomes 5). Reads still return the written values.
  GpuResourceHeader texture{};
  texture[11] = (5u << 6) | (3u << 2);  // last level 5, smallest kept 3
  device.SamplerTexture[1] = &texture;
  struct Case { int state; std::uint32_t value; int shift; std::uint32_t expected; };
  const Case cases[] = {{8, 1, 2, 3}, {8, 9, 2, 9}, {13, 13, 6, 5}, {13, 2, 6, 2}};
  for (const Case& c : cases) {
    SetSampler(device, 1, c.state, c.value);
    EXPECT_EQ((device.SamplerFetch[1][4] >> c.shift) & 15, c.expected) << c.state << "=" << c.value;
    EXPECT_EQ(GetSampler(device, 1, c.state), c.value);
  }
}

// Indices -1, 32 and 1000 lie outside 0-31. Writes there change no fetch word and no dirty bit,
// and reads return 0.
TEST_F(GpuStateTablesTest, SamplersOutsideTheRangeAreIgnored) {
  for (int state = 0; state < kGpuSamplerStateCount; ++state) {
    for (int sampler : {-1, 32, 1000}) {
      SetSampler(device, sampler, state, 0xFFFFFFFFu);
      EXPECT_EQ(GetSampler(device, sampler, state), 0u);
    }
  }
  EXPECT_EQ(device.DirtyMask1, 0u);
  for (const auto& words : device.SamplerFetch)
    for (std::uint32_t w : words) EXPECT_EQ(w, 0u);
}

}  // namespace
}  // namespace tesk
