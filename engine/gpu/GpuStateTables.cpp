/*
 * Builds the fixed tables that turn numbered render states and per-sampler states into reads and
 * writes of GpuDevice fields. Each entry holds a read function, a write function and a def value.
 * A write packs its value into a bit field, a float or a kept copy, and may derive further fields
 * from it or from bound targets and textures. Most writes also OR bits into DirtyMask0, DirtyMask1
 * or DirtyMask2. Sampler functions take a sampler index and ignore indices outside
 * kGpuSamplerCount. GpuRenderStates and GpuSamplerStates hand out the tables, where an entry's
 * position is its state number.
 */
#include "engine/gpu/GpuStateTables.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/gpu/GpuCommandBuffer.h"

namespace tesk {

namespace {

using Device = GpuDevice;
using U32 = std::uint32_t;
using U64 = std::uint64_t;

// The result is 64-bit because dirty bits reach past 31; for example, Bit(56) marks state 77.
constexpr U64 Bit(int n) { return U64{1} << n; }
// The mask is built in 64 bits so that a 32-bit width does not shift a 32-bit one by its full
// width. For example, Mask(4, 3) is 0x70.
constexpr U32 Mask(int shift, int bits) { return static_cast<U32>(((U64{1} << bits) - 1) << shift); }

// The masks are template constants, and this only sets bits; clearing a dirty bit is left to
// whoever consumes the masks.
template <U64 M0, U64 M1 = 0, U64 M2 = 0>
void MarkDirty(Device& d) {
  d.DirtyMask0 |= M0;
  d.DirtyMask1 |= M1;
  d.DirtyMask2 |= M2;
}

// The value is shifted before masking, so bits wider than the field are dropped. For example,
// Replace(0xFF, 4, 3, 0xA) gives (0xFF & ~0x70) | (0xA0 & 0x70) = 0x8F | 0x20 = 0xAF.
U32 Replace(U32 word, int shift, int bits, U32 value) {
  const U32 mask = Mask(shift, bits);
  return (word & ~mask) | ((value << shift) & mask);
}

// A bit field of one of the device's state words.
template <U32 Device::*Word, int Shift, int Bits, U64 M0, U64 M1 = 0, U64 M2 = 0>
void WriteField(Device& d, U32 v) {
  d.*Word = Replace(d.*Word, Shift, Bits, v);
  MarkDirty<M0, M1, M2>(d);
}
template <U32 Device::*Word, int Shift, int Bits>
U32 ReadField(const Device& d) {
  return (d.*Word >> Shift) & Mask(0, Bits);
}
// Pairs ReadField and WriteField on the same word, shift and width, so a read returns the field a
// write stored, cut to the field width. The trailing arguments are the dirty masks M0, M1 and M2.
#define FIELD(def, word, shift, bits, ...) \
  { &ReadField<&Device::word, shift, bits>, &WriteField<&Device::word, shift, bits, __VA_ARGS__>, def }

template <float Device::*F, U64 M0, U64 M1 = 0, U64 M2 = 0>
void WriteFloat(Device& d, U32 v) {
  // bit_cast reinterprets the 32-bit state value as float bits without converting it, so ReadFloat
  // returns exactly the word that was written.
  d.*F = std::bit_cast<float>(v);
  MarkDirty<M0, M1, M2>(d);
}
template <float Device::*F>
U32 ReadFloat(const Device& d) {
  return std::bit_cast<U32>(d.*F);
}
#define FLOAT(def, member, ...) \
  { &ReadFloat<&Device::member>, &WriteFloat<&Device::member, __VA_ARGS__>, def }

template <U32 Device::*Stored>
U32 ReadStored(const Device& d) {
  return d.*Stored;
}
template <U32 Device::*Stored>
void WriteStored(Device& d, U32 v) {
  d.*Stored = v;
}

// States 0-9 use these functions: writes are discarded and reads give 0, whatever their def value
// is.
U32 ReadNothing(const Device&) { return 0; }
void WriteNothing(Device&, U32) {}

float AsFloat(U32 v) { return std::bit_cast<float>(v); }
U32 FloatBits(float f) { return std::bit_cast<U32>(f); }

// truncate(value * scale) into an unsigned field of `max`; out-of-range
// values (and NaN) are held at the field's ends instead of wrapping.
U32 FixedField(float value, float scale, U32 max) {
  // The test !(x > 0) is also true for NaN, so NaN and negatives give 0. Comparing with max before
  // the cast keeps large values out of the integer conversion. For example, FixedField(2.5, 8,
  // 0xFFFF) gives 20.
  const float x = value * scale;
  if (!(x > 0)) return 0;
  if (x >= static_cast<float>(max)) return max;
  return static_cast<U32>(x);
}

// A colour channel or reference kept as a float of value / 255.
U32 ByteFromFloat(float f, U32 max) {
  // Adding 0.5 rounds to the nearest integer instead of truncating. For example, 0.5 gives 127.5 +
  // 0.5 = 128.
  const float x = f * 255.0f + 0.5f;
  if (!(x > 0)) return 0;
  if (x >= static_cast<float>(max)) return max;
  return static_cast<U32>(x);
}

// Render states 15, 16, 18-23: the value sent to the four paired copies.
void SendPairedFactor(Device& d) {
  U32 value;
  // Flag bit 0 clear sends a constant. Bit 1 set sends the whole word. Otherwise the low half is
  // spread into the high half. For example, e = 1 gives ((0 | 0x10) & 0xFFFEFEF0) << 12 = 0x10000,
  // so the value is 0x00010001, the same as the constant.
  if (!(d.PairedFactorFlags & 1)) {
    value = 0x00010001u;
  } else if (d.PairedFactorFlags & 2) {
    value = d.PairedFactorWord;
  } else {
    const U32 e = d.PairedFactorWord & 0xFFFFu;
    value = e | ((((e & 0x1010u) | (e << 4)) & 0xFFFEFEF0u) << 12);
  }
  // All four copies always receive the same value, and dirty bits 0-2 and 10 of DirtyMask0 are set
  // each time.
  d.PairedFactorCopy.fill(value);
  MarkDirty<Bit(10) | Bit(0) | Bit(1) | Bit(2)>(d);
}
template <U32 Device::*Word, int Shift, int Bits>
void WritePaired(Device& d, U32 v) {
  // The field is written before SendPairedFactor runs, because that function reads the updated
  // flags and word. Every write resends the value, even when flag bit 0 is clear and the result is
  // the constant.
  d.*Word = Replace(d.*Word, Shift, Bits, v);
  SendPairedFactor(d);
}
// States 21-23 reach the copies only when both flag bits are set.
template <int Shift, int Bits>
void WritePairedHigh(Device& d, U32 v) {
  d.PairedFactorWord = Replace(d.PairedFactorWord, Shift, Bits, v);
  // The high half of PairedFactorWord only reaches the copies through the bit 1 branch. In the
  // other branches resending would give the same value, so only the store happens.
  if ((d.PairedFactorFlags & 3) == 3) SendPairedFactor(d);
}
#define PAIRED(def, word, shift, bits) \
  { &ReadField<&Device::word, shift, bits>, &WritePaired<&Device::word, shift, bits>, def }
#define PAIRED_HIGH(def, shift, bits) \
  { &ReadField<&Device::PairedFactorWord, shift, bits>, &WritePairedHigh<shift, bits>, def }

// States 10 and 27: kept, and in the hardware only with a depth target.
template <U32 Device::*Stored, int BitIndex>
void WriteDepthGated(Device& d, U32 v) {
  // The raw value is kept so that reads return it even with no depth target bound. Only v's low
  // bit lands in StateWordA, and it becomes 0 while DepthTarget is null.
  d.*Stored = v;
  d.StateWordA = Replace(d.StateWordA, BitIndex, 1, d.DepthTarget ? v : 0);
  MarkDirty<Bit(11) | Bit(17)>(d);
}

void WriteConstantColor(Device& d, U32 v) {
  // The channels are taken from bits 16, 8, 0 and 24, in that order, and scaled to 0-1.
  // ReadConstantColor reverses this with rounding, so 0x80 becomes 128 / 255 and reads back as
  // 0x80.
  d.ConstantColor = {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f,
                     ((v >> 24) & 0xFF) / 255.0f};
  MarkDirty<Bit(33) | Bit(34) | Bit(35) | Bit(36)>(d);
}
U32 ReadConstantColor(const Device& d) {
  return (ByteFromFloat(d.ConstantColor[0], 255) << 16) | (ByteFromFloat(d.ConstantColor[1], 255) << 8) |
         ByteFromFloat(d.ConstantColor[2], 255) | (ByteFromFloat(d.ConstantColor[3], 255) << 24);
}

template <std::array<std::uint8_t, 3> Device::*Bytes, int I, int DirtyBit>
void WriteRefByte(Device& d, U32 v) {
  (d.*Bytes)[I] = static_cast<std::uint8_t>(v);
  MarkDirty<Bit(DirtyBit)>(d);
}
template <std::array<std::uint8_t, 3> Device::*Bytes, int I>
U32 ReadRefByte(const Device& d) {
  return (d.*Bytes)[I];
}
#define REF_BYTE(def, bytes, i, bit) \
  { &ReadRefByte<&Device::bytes, i>, &WriteRefByte<&Device::bytes, i, bit>, def }

template <int K>
void WriteColorMask(Device& d, U32 v) {
  // StoredColorMask keeps the raw value for reads. Nibble K of ColorMaskWord gets its low 4 bits
  // only while ColorTarget[K] is bound; otherwise it gets 0.
  d.StoredColorMask[K] = v;
  d.ColorMaskWord = Replace(d.ColorMaskWord, 4 * K, 4, d.ColorTarget[K] ? v : 0);
  MarkDirty<Bit(37)>(d);
}
template <int K>
U32 ReadColorMask(const Device& d) {
  return d.StoredColorMask[K];
}

// States 77-80: switch a bound colour target between the kinds 2 <-> 10 and
// 3 <-> 12 when the value asks for the other one.
template <int K, int DirtyBit>
void WriteTargetState(Device& d, U32 v) {
  d.StoredTargetState[K] = v;
  GpuResourceHeader* target = d.ColorTarget[K];
  if (target) {
    // Bits 16-19 of header word 7 hold the kind. Bit 19, its top bit, is clear for kinds 2 and 3
    // and set for 10 and 12, so it shows which side of the pair the target is on.
    const U32 word7 = (*target)[7];
    const U32 kind = (word7 >> 16) & 15;
    const U32 high = (word7 >> 19) & 1;
    if ((kind == 2 || kind == 3 || kind == 10 || kind == 12) && (v & 1) != high) {
      // To go low, bits 17-19 minus 3 are used: kind 10 gives 5 - 3 = 2, and kind 12 gives 6 - 3 =
      // 3. To go high, kind * 2 + 6 is used: kind 2 gives 10, and kind 3 gives 12.
      const U32 field = (v & 1) == 0 ? (((word7 >> 17) & 7) - 3) & 15 : (kind * 2 + 6) & 15;
      (*target)[7] = Replace(word7, 16, 4, field);
      // The header and TargetControl[K] are updated together so that both hold the same kind.
      d.TargetControl[K] = Replace(d.TargetControl[K], 16, 4, field);
    }
  }
  MarkDirty<Bit(DirtyBit)>(d);
}
template <int K>
U32 ReadTargetState(const Device& d) {
  return d.StoredTargetState[K];
}

void WriteStencilSide(Device& d, U32 v) {
  d.StateWordD = Replace(d.StateWordD, 0, 6, v);
  // StencilSideWord is 4096 whenever any of the 6 low bits of StateWordD is set, and 0 otherwise.
  d.StencilSideWord = (d.StateWordD & 0x3F) ? 4096 : 0;
  MarkDirty<Bit(7) | Bit(44)>(d);
}

void Write44(Device& d, U32 v) {
  d.Stored44 = AsFloat(v);
  // The float is kept for reads, and a 1/8-unit copy goes into both halves. For example, 1.0 gives
  // 8, and negative or NaN gives 0.
  const auto copy = static_cast<std::uint16_t>(FixedField(d.Stored44, 8, 0xFFFF));
  d.Fixed44Copy = {copy, copy};
  MarkDirty<0, Bit(54)>(d);
}
void Write45(Device& d, U32 v) {
  d.Stored45 = AsFloat(v);
  // This uses 1/16 units. For example, 1.0 gives 16, and state 47's def value of 64.0 gives 1024.
  d.Fixed45Copy = static_cast<std::uint16_t>(FixedField(d.Stored45, 16, 0xFFFF));
  MarkDirty<0, Bit(53)>(d);
}
void Write47(Device& d, U32 v) {
  d.Stored47 = AsFloat(v);
  d.Fixed47Copy = static_cast<std::uint16_t>(FixedField(d.Stored47, 16, 0xFFFF));
  MarkDirty<0, Bit(53)>(d);
}
template <float Device::*F>
U32 ReadStoredFloat(const Device& d) {
  return FloatBits(d.*F);
}

void Write49(Device& d, U32 v) {
  // The value is cut to 16 bits, so writing the def value 0xFFFFFFFF reads back as 0xFFFF.
  d.Word49 = static_cast<std::uint16_t>(v);
  MarkDirty<0, 0, Bit(19)>(d);
}
U32 Read49(const Device& d) { return d.Word49; }

void Write50(Device& d, U32 v) {
  d.Stored50 = v;
  // The scissor is reapplied with its unchanged edges after the store, so that SetScissorRect runs
  // again with Stored50 updated.
  SetScissorRect(d, GpuRect{d.ScissorLeft, d.ScissorTop, d.ScissorRight, d.ScissorBottom});
}

void UpdateOffsetBits(Device& d, bool bit11, bool bit12) {
  d.StateWordE = Replace(d.StateWordE, 11, 1, bit11 ? 1 : 0);
  d.StateWordE = Replace(d.StateWordE, 12, 1, bit12 ? 1 : 0);
}
void Write51(Device& d, U32 v) {
  auto& f = d.OffsetFloats;
  // This state is kept times 16 in slots 0 and 2, and Read51 divides by 16; for example, 0.5 is
  // stored as 8 and reads back as 0.5. Because each write pairs slot 0 with slot 2 and slot 1 with
  // slot 3, both StateWordE bits test the same pair of values.
  f[0] = f[2] = AsFloat(v) * 16.0f;
  UpdateOffsetBits(d, f[0] != 0 || f[1] != 0, f[0] != 0 || f[3] != 0);
  MarkDirty<Bit(6), 0, Bit(43) | Bit(45)>(d);
}
U32 Read51(const Device& d) { return FloatBits(d.OffsetFloats[0] / 16.0f); }
void Write52(Device& d, U32 v) {
  auto& f = d.OffsetFloats;
  f[1] = f[3] = AsFloat(v);
  UpdateOffsetBits(d, f[0] != 0 || f[1] != 0, f[2] != 0 || f[1] != 0);
  MarkDirty<Bit(6), 0, Bit(42) | Bit(44)>(d);
}
U32 Read52(const Device& d) { return FloatBits(d.OffsetFloats[1]); }

template <int K>
void WriteWrap(Device& d, U32 v) {
  if constexpr (K < 8) {
    // There are sixteen 4-bit fields. K 0-7 go in WrapWord0 and mark dirty bit 13; K 8-15 go in
    // WrapWord1 and mark bit 12. For example, K = 9 lands in WrapWord1 bits 4-7.
    d.WrapWord0 = Replace(d.WrapWord0, 4 * K, 4, v);
    MarkDirty<Bit(13)>(d);
  } else {
    d.WrapWord1 = Replace(d.WrapWord1, 4 * (K - 8), 4, v);
    MarkDirty<Bit(12)>(d);
  }
}
template <int K>
U32 ReadWrap(const Device& d) {
  if constexpr (K < 8)
    return (d.WrapWord0 >> (4 * K)) & 15;
  else
    return (d.WrapWord1 >> (4 * (K - 8))) & 15;
}

void Write76(Device& d, U32 v) {
  // Any nonzero value gives 1087 and clears StateWordD bit 16; zero gives 1024 and sets it. Read76
  // reports 1 only for 1087.
  d.StateWordF = v ? 1087 : 1024;
  d.StateWordD = Replace(d.StateWordD, 16, 1, v ? 0 : 1);
  MarkDirty<Bit(5) | Bit(7)>(d);
}
U32 Read76(const Device& d) { return d.StateWordF == 1087 ? 1 : 0; }

void Write97(Device& d, U32 v) {
  d.PairedFactorFlags = Replace(d.PairedFactorFlags, 12, 3, v);
  // DeviceControlFlags bit 8 is cleared only for a value whose low 3 bits are 2 while the
  // auxiliary flag is clear; the def value is 2.
  const bool clear = ((v & 7) == 2) && !(d.Flags & kGpuFlagAuxiliary);
  d.DeviceControlFlags = Replace(d.DeviceControlFlags, 8, 1, clear ? 0 : 1);
  MarkDirty<Bit(8)>(d);
}

void Write99(Device& d, U32 v) {
  // No float is kept, so reads come back rounded down to 1/8. For example, 1.3 gives 10.4, stored
  // as 10, which reads back as 1.25.
  d.Fixed99Copy = static_cast<std::uint16_t>(FixedField(AsFloat(v), 8, 0xFFFF));
  MarkDirty<0, Bit(52)>(d);
}
U32 Read99(const Device& d) { return FloatBits(d.Fixed99Copy / 8.0f); }

void Write25(Device& d, U32 v) {
  // The stored value is the integer divided by 255. Read25 rounds back with no 8-bit cap, so
  // values above 255 also read back as written.
  d.AlphaReference = static_cast<float>(v) / 255.0f;
  MarkDirty<Bit(27)>(d);
}
U32 Read25(const Device& d) { return ByteFromFloat(d.AlphaReference, 0xFFFFFFFFu); }

void Write83(Device& d, U32 v) {
  d.SampleMaskWord = v;
  MarkDirty<Bit(38)>(d);
}
U32 Read83(const Device& d) { return d.SampleMaskWord; }

constexpr U32 kOne = 0x3F800000u;    // 1.0f
constexpr U32 kTwo = 0x40000000u;    // 2.0f
constexpr U32 k64 = 0x42800000u;     // 64.0f

// An entry's position is its state number, so inserting or removing an entry shifts every state
// after it.
const std::array<GpuRenderStateDescriptor, kGpuRenderStateCount> kRenderStates = {{
    {ReadNothing, WriteNothing, 0},
    {ReadNothing, WriteNothing, 3},
    {ReadNothing, WriteNothing, 1},
    {ReadNothing, WriteNothing, 0},
    {ReadNothing, WriteNothing, 0},
    {ReadNothing, WriteNothing, 0},
    {ReadNothing, WriteNothing, kOne},
    {ReadNothing, WriteNothing, 0},
    {ReadNothing, WriteNothing, 0},
    {ReadNothing, WriteNothing, 0},
    /* 10 */ {ReadStored<&Device::Stored10>, WriteDepthGated<&Device::Stored10, 1>, 1},
    FIELD(3, StateWordA, 4, 3, Bit(11) | Bit(17)) /* 11 */,
    FIELD(1, StateWordA, 2, 1, Bit(11)) /* 12 */,
    FIELD(0, StateWordE, 3, 8, Bit(6)) /* 13 */,
    FIELD(6, StateWordE, 0, 3, Bit(6)) /* 14 */,
    PAIRED(0, PairedFactorFlags, 0, 1) /* 15 */,
    PAIRED(0, PairedFactorFlags, 1, 1) /* 16 */,
    {ReadConstantColor, WriteConstantColor, 0xFFFFFFFFu} /* 17 */,
    PAIRED(1, PairedFactorWord, 0, 5) /* 18 */,
    PAIRED(0, PairedFactorWord, 8, 5) /* 19 */,
    PAIRED(0, PairedFactorWord, 5, 3) /* 20 */,
    PAIRED_HIGH(1, 16, 5) /* 21 */,
    PAIRED_HIGH(0, 24, 5) /* 22 */,
    PAIRED_HIGH(0, 21, 3) /* 23 */,
    FIELD(0, StateWordB, 3, 1, Bit(9) | Bit(18)) /* 24 */,
    {Read25, Write25, 0} /* 25 */,
    FIELD(7, StateWordB, 0, 3, Bit(9)) /* 26 */,
    /* 27 */ {ReadStored<&Device::Stored27>, WriteDepthGated<&Device::Stored27, 0>, 0},
    FIELD(0, StateWordA, 7, 1, Bit(11) | Bit(17)) /* 28 */,
    FIELD(0, StateWordA, 11, 3, Bit(11) | Bit(17)) /* 29 */,
    FIELD(0, StateWordA, 17, 3, Bit(11) | Bit(17)) /* 30 */,
    FIELD(0, StateWordA, 14, 3, Bit(11)) /* 31 */,
    FIELD(7, StateWordA, 8, 3, Bit(11)) /* 32 */,
    REF_BYTE(0, FrontReferenceBytes, 0, 28) /* 33 */,
    REF_BYTE(0xFF, FrontReferenceBytes, 1, 28) /* 34 */,
    REF_BYTE(0xFF, FrontReferenceBytes, 2, 28) /* 35 */,
    FIELD(0, StateWordA, 23, 3, Bit(11) | Bit(17)) /* 36 */,
    FIELD(0, StateWordA, 29, 3, Bit(11) | Bit(17)) /* 37 */,
    FIELD(0, StateWordA, 26, 3, Bit(11)) /* 38 */,
    FIELD(7, StateWordA, 20, 3, Bit(11)) /* 39 */,
    REF_BYTE(0, BackReferenceBytes, 0, 29) /* 40 */,
    REF_BYTE(0xFF, BackReferenceBytes, 1, 29) /* 41 */,
    REF_BYTE(0xFF, BackReferenceBytes, 2, 29) /* 42 */,
    {ReadField<&Device::StateWordD, 0, 6>, WriteStencilSide, 0} /* 43 */,
    {ReadStoredFloat<&Device::Stored44>, Write44, kOne} /* 44 */,
    {ReadStoredFloat<&Device::Stored45>, Write45, kOne} /* 45 */,
    {ReadStored<&Device::Stored46>, WriteStored<&Device::Stored46>, 0} /* 46 */,
    {ReadStoredFloat<&Device::Stored47>, Write47, k64} /* 47 */,
    FIELD(1, StateWordE, 15, 1, Bit(6)) /* 48 */,
    {Read49, Write49, 0xFFFFFFFFu} /* 49 */,
    {ReadStored<&Device::Stored50>, Write50, 0} /* 50 */,
    {Read51, Write51, 0} /* 51 */,
    {Read52, Write52, 0} /* 52 */,
    {ReadColorMask<0>, WriteColorMask<0>, 0xF} /* 53 */,
    {ReadColorMask<1>, WriteColorMask<1>, 0xF} /* 54 */,
    {ReadColorMask<2>, WriteColorMask<2>, 0xF} /* 55 */,
    {ReadColorMask<3>, WriteColorMask<3>, 0xF} /* 56 */,
    FIELD(1, StateWordG, 0, 2, 0, Bit(49)) /* 57 */,
    FLOAT(kOne, Float58, 0, Bit(47)) /* 58 */,
    FLOAT(kOne, Float59, 0, Bit(48)) /* 59 */,
    {ReadWrap<0>, WriteWrap<0>, 0}, {ReadWrap<1>, WriteWrap<1>, 0},
    {ReadWrap<2>, WriteWrap<2>, 0}, {ReadWrap<3>, WriteWrap<3>, 0},
    {ReadWrap<4>, WriteWrap<4>, 0}, {ReadWrap<5>, WriteWrap<5>, 0},
    {ReadWrap<6>, WriteWrap<6>, 0}, {ReadWrap<7>, WriteWrap<7>, 0} /* 60-67 */,
    {ReadWrap<8>, WriteWrap<8>, 0}, {ReadWrap<9>, WriteWrap<9>, 0},
    {ReadWrap<10>, WriteWrap<10>, 0}, {ReadWrap<11>, WriteWrap<11>, 0},
    {ReadWrap<12>, WriteWrap<12>, 0}, {ReadWrap<13>, WriteWrap<13>, 0},
    {ReadWrap<14>, WriteWrap<14>, 0}, {ReadWrap<15>, WriteWrap<15>, 0} /* 68-75 */,
    {Read76, Write76, 1} /* 76 */,
    {ReadTargetState<0>, WriteTargetState<0, 56>, 0} /* 77 */,
    {ReadTargetState<1>, WriteTargetState<1, 54>, 0} /* 78 */,
    {ReadTargetState<2>, WriteTargetState<2, 53>, 0} /* 79 */,
    {ReadTargetState<3>, WriteTargetState<3, 52>, 0} /* 80 */,
    FIELD(0, StateWordI, 0, 1, 0, 0, Bit(35)) /* 81 */,
    FIELD(0, StateWordE, 21, 1, Bit(6)) /* 82 */,
    {Read83, Write83, 0xFFFF} /* 83 */,
    FIELD(0, StateWordB, 4, 1, Bit(9)) /* 84 */,
    FIELD(0x87, StateWordB, 24, 8, Bit(9)) /* 85 */,
    FLOAT(kTwo, Float86, 0, 0, Bit(32)) /* 86 */,
    FLOAT(kTwo, Float87, 0, 0, Bit(34)) /* 87 */,
    FLOAT(kOne, Float88, 0, 0, Bit(31)) /* 88 */,
    FLOAT(kOne, Float89, 0, 0, Bit(33)) /* 89 */,
    FIELD(0, StateWordC, 3, 1, Bit(8)) /* 90 */,
    FIELD(0, StateWordC, 2, 1, Bit(8)) /* 91 */,
    FIELD(0, StateWordC, 5, 1, Bit(8)) /* 92 */,
    FIELD(0, StateWordC, 8, 8, Bit(8)) /* 93 */,
    {ReadStored<&Device::Stored94>, WriteStored<&Device::Stored94>, 0} /* 94 */,
    FIELD(0, PairedFactorFlags, 2, 7, 0) /* 95 */,
    FIELD(2, PairedFactorFlags, 9, 3, Bit(17)) /* 96 */,
    {ReadField<&Device::PairedFactorFlags, 12, 3>, Write97, 2} /* 97 */,
    FIELD(1, StateWordH, 10, 1, 0, 0, Bit(37)) /* 98 */,
    {Read99, Write99, kOne} /* 99 */,
    FIELD(1, DeviceFlagWord, 0, 1, 0) /* 100 */,
}};

// ---- Sampler states -------------------------------------------------------

constexpr std::array<U32, 17> kLevelTable = {0, 0, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5};

bool ValidSampler(int s) { return s >= 0 && s < kGpuSamplerCount; }
// Sampler s marks bit 31 - s, so sampler 0 marks bit 31.
void MarkSampler(Device& d, int s) { d.DirtyMask1 |= Bit(31 - s); }

template <int Word, int Shift, int Bits>
void WriteSamplerField(Device& d, int s, U32 v) {
  if (!ValidSampler(s)) return;
  U32& w = d.SamplerFetch[s][Word];
  w = Replace(w, Shift, Bits, v);
  MarkSampler(d, s);
}
template <int Word, int Shift, int Bits>
U32 ReadSamplerField(const Device& d, int s) {
  return ValidSampler(s) ? (d.SamplerFetch[s][Word] >> Shift) & Mask(0, Bits) : 0;
}
#define SAMPLER_FIELD(def, word, shift, bits) \
  { &ReadSamplerField<word, shift, bits>, &WriteSamplerField<word, shift, bits>, def }

// f4 bits 0-1 follow the flag byte, or f3 bits 19 and 21.
void DeriveFilterBits(Device& d, int s) {
  auto& f = d.SamplerFetch[s];
  const U32 flags = d.SamplerFlagByte[s];
  // Flag byte bit 2 chooses the source: set, and flag bits 0-1 are used; clear, and f3 bits 19 and
  // 21 are used.
  const U32 bits = (flags & 4) ? (flags & 3) : (((f[3] >> 19) & 1) | (((f[3] >> 21) & 1) << 1));
  f[4] = Replace(f[4], 0, 2, bits);
}

// f3 bits 25-27 from the level table when either f4 bit 10 or 11 is set.
void UpdateLevelField(Device& d, int s) {
  auto& f = d.SamplerFetch[s];
  // The index is clamped to 16 because the table has 17 entries. For example, level 7 gives 4, and
  // level 200 gives 16, which gives 5.
  const U32 index = std::min<U32>(d.SamplerLevelIndex[s], 16);
  f[3] = Replace(f[3], 25, 3, (f[4] & Mask(10, 2)) ? kLevelTable[index] : 0);
}

template <int Which>  // 0: state 4, 1: state 5
void WriteFilter(Device& d, int s, U32 v) {
  if (!ValidSampler(s)) return;
  auto& f = d.SamplerFetch[s];
  v &= 7;
  // v is cut to 3 bits. The f4 bit holds v / 4, and f3 holds (v | v / 4) & 3. For example, v = 5
  // sets the bit and stores 1, so ReadFilter returns 4; v = 2 stores 2 and reads back as 2.
  f[3] = Replace(f[3], 19 + 2 * Which, 2, (v | v / 4) & 3);
  f[4] = Replace(f[4], 10 + Which, 1, v / 4);
  // UpdateLevelField must run after the f4 bit changes, and DeriveFilterBits after the f3 bits
  // change, because each reads what was just written.
  UpdateLevelField(d, s);
  DeriveFilterBits(d, s);
  MarkSampler(d, s);
}
template <int Which>
U32 ReadFilter(const Device& d, int s) {
  if (!ValidSampler(s)) return 0;
  const auto& f = d.SamplerFetch[s];
  return ((f[4] >> (10 + Which)) & 1) ? 4 : (f[3] >> (19 + 2 * Which)) & 3;
}

// Any nonzero value stores 1, and a read gives 0xFFFFFFFF for a set bit.
void Write3(Device& d, int s, U32 v) { WriteSamplerField<5, 0, 2>(d, s, v ? 1 : 0); }
U32 Read3(const Device& d, int s) { return ReadSamplerField<5, 0, 2>(d, s) ? 0xFFFFFFFFu : 0; }

// State 7: a signed 10-bit count of 1/32 units.
void Write7(Device& d, int s, U32 v) {
  // The value is clamped to a signed 10-bit range, -16.0 to about 15.97. For example, -0.5 gives
  // -16, stored as 0x3F0; Read7 sees bit 9 set and gives 1008 - 1024 = -16, which is -0.5.
  const float x = AsFloat(v) * 32.0f;
  const int field = std::isnan(x) ? 0 : static_cast<int>(std::clamp(x, -512.0f, 511.0f));
  WriteSamplerField<4, 12, 10>(d, s, static_cast<U32>(field) & 0x3FF);
}
U32 Read7(const Device& d, int s) {
  const U32 field = ReadSamplerField<4, 12, 10>(d, s);
  const int value = (field & 0x200) ? static_cast<int>(field) - 1024 : static_cast<int>(field);
  return FloatBits(value / 32.0f);
}

void Write8(Device& d, int s, U32 v) {
  if (!ValidSampler(s)) return;
  d.SamplerState8[s] = static_cast<std::uint8_t>(v);
  if (const GpuResourceHeader* tex = d.SamplerTexture[s]) {
    // With a texture bound, the field takes the larger of the state and header word 11 bits 2-5,
    // capped at 15 because the state can reach 255. Without a texture, only the byte is kept.
    const U32 kept = std::max<U32>(d.SamplerState8[s], ((*tex)[11] >> 2) & 15);
    d.SamplerFetch[s][4] = Replace(d.SamplerFetch[s][4], 2, 4, std::min<U32>(kept, 15));
  }
  MarkSampler(d, s);
}
U32 Read8(const Device& d, int s) { return ValidSampler(s) ? d.SamplerState8[s] : 0; }

void Write9(Device& d, int s, U32 v) {
  if (!ValidSampler(s)) return;
  d.SamplerLevelIndex[s] = static_cast<std::uint8_t>(v);
  // Without either filter bit set, the level field is already 0, so it is left alone.
  if (d.SamplerFetch[s][4] & Mask(10, 2)) UpdateLevelField(d, s);
  MarkSampler(d, s);
}
U32 Read9(const Device& d, int s) { return ValidSampler(s) ? d.SamplerLevelIndex[s] : 0; }

template <int FlagBit>
void WriteFlag(Device& d, int s, U32 v) {
  if (!ValidSampler(s)) return;
  // Every flag write rederives f4 bits 0-1, because bit 2 switches their source and bits 0-1 feed
  // them.
  d.SamplerFlagByte[s] = static_cast<std::uint8_t>(Replace(d.SamplerFlagByte[s], FlagBit, 1, v));
  DeriveFilterBits(d, s);
  MarkSampler(d, s);
}
template <int FlagBit>
U32 ReadFlag(const Device& d, int s) {
  return ValidSampler(s) ? (d.SamplerFlagByte[s] >> FlagBit) & 1 : 0;
}

void Write13(Device& d, int s, U32 v) {
  if (!ValidSampler(s)) return;
  d.SamplerState13[s] = static_cast<std::uint8_t>(v);
  if (const GpuResourceHeader* tex = d.SamplerTexture[s]) {
    // With a texture bound, the field takes the smaller of the state and header word 11 bits 6-9;
    // the def value is 13.
    const U32 last = std::min<U32>(d.SamplerState13[s], ((*tex)[11] >> 6) & 15);
    d.SamplerFetch[s][4] = Replace(d.SamplerFetch[s][4], 6, 4, last);
  }
  MarkSampler(d, s);
}
U32 Read13(const Device& d, int s) { return ValidSampler(s) ? d.SamplerState13[s] : 0; }

// The scale of -8 maps negative values to positive counts, so -1.0 gives 8. Positive values give
// 0, and the lowest value that can be held is -15/8.
void Write15(Device& d, int s, U32 v) { WriteSamplerField<5, 5, 4>(d, s, FixedField(AsFloat(v), -8.0f, 15)); }
U32 Read15(const Device& d, int s) {
  return FloatBits(static_cast<float>(-static_cast<int>(ReadSamplerField<5, 5, 4>(d, s))) / 8.0f);
}

// The stored bit is inverted: any nonzero value stores 0, and Read19 gives 1 when the bit is
// clear.
void Write19(Device& d, int s, U32 v) { WriteSamplerField<1, 11, 1>(d, s, v ? 0 : 1); }
U32 Read19(const Device& d, int s) { return ValidSampler(s) && !ReadSamplerField<1, 11, 1>(d, s) ? 1 : 0; }

// As with render states, an entry's position is its sampler state number.
const std::array<GpuSamplerStateDescriptor, kGpuSamplerStateCount> kSamplerStates = {{
    SAMPLER_FIELD(0, 0, 10, 3) /* 0 */,
    SAMPLER_FIELD(0, 0, 13, 3) /* 1 */,
    SAMPLER_FIELD(0, 0, 16, 3) /* 2 */,
    {Read3, Write3, 0} /* 3 */,
    {ReadFilter<0>, WriteFilter<0>, 0} /* 4 */,
    {ReadFilter<1>, WriteFilter<1>, 0} /* 5 */,
    SAMPLER_FIELD(2, 3, 23, 2) /* 6 */,
    {Read7, Write7, 0} /* 7 */,
    {Read8, Write8, 0} /* 8 */,
    {Read9, Write9, 1} /* 9 */,
    {ReadFlag<0>, WriteFlag<0>, 0} /* 10 */,
    {ReadFlag<1>, WriteFlag<1>, 0} /* 11 */,
    {ReadFlag<2>, WriteFlag<2>, 0} /* 12 */,
    {Read13, Write13, 13} /* 13 */,
    SAMPLER_FIELD(0, 5, 3, 2) /* 14 */,
    {Read15, Write15, 0} /* 15 */,
    SAMPLER_FIELD(0, 4, 22, 5) /* 16 */,
    SAMPLER_FIELD(0, 4, 27, 5) /* 17 */,
    SAMPLER_FIELD(0, 5, 2, 1) /* 18 */,
    {Read19, Write19, 1} /* 19 */,
}};

}  // namespace

// Both functions return references to the same constant tables for every caller.
const std::array<GpuRenderStateDescriptor, kGpuRenderStateCount>& GpuRenderStates() { return kRenderStates; }
const std::array<GpuSamplerStateDescriptor, kGpuSamplerStateCount>& GpuSamplerStates() { return kSamplerStates; }

}  // namespace tesk
