#pragma once
// Byte-swapping copies between a surface's stored byte order (the endian
// mode of its TextureFormatCode) and native order.
//
// A swap descriptor is a 32-bit value: upper 16 bits the unit size u in
// bytes, lower 16 bits the element size e. A unit is reversed as an array of
// u / e elements of e bytes each (each element's bytes kept in order); e = 0
// or e = u copies the unit unchanged.
//
//   std::uint32_t d = GetEndianSwapDescriptor(EndianModeOf(code), 4);
//   EndianSwapCopy(row, stored, d, d >> 16, rowBytes / (d >> 16));
#include <cstdint>

namespace tesk {

inline constexpr std::uint32_t SWAP_BYTES_IN_16 = 0x00020001u;
inline constexpr std::uint32_t SWAP_BYTES_IN_32 = 0x00040001u;
inline constexpr std::uint32_t SWAP_HALVES_IN_32 = 0x00040002u;

// Mode 0: elementBytes << 16 (a plain copy of one element); 1, 2, 3: the
// three descriptors above; anything else 0.
std::uint32_t GetEndianSwapDescriptor(std::uint32_t endianMode, std::uint32_t elementBytes);

// One unit of (descriptor >> 16) bytes. dst may equal src; other overlaps
// are handled like a memory move.
void EndianSwapUnits(void* dst, const void* src, std::uint32_t descriptor);

// `count` units of `unitBytes` each, swapped by the descriptor's element
// size (the unit size is `unitBytes`). Overlapping buffers behave like a
// memory move.
void EndianSwapCopy(void* dst, const void* src, std::uint32_t descriptor, std::uint32_t unitBytes,
                    std::uint32_t count);

// A surface of `width` x `height` x `depth` pixels in the format and endian
// mode of `code`, from src to dst (which may be the same buffer). Tiled
// codes pad the dimensions to the tiled layout first. Bytes of a row that do
// not fill a whole swap unit are copied unchanged.
void EndianSwapVolume(void* dst, std::uint32_t dstRowPitch, std::uint32_t dstSlicePitch, const void* src,
                      std::uint32_t srcRowPitch, std::uint32_t srcSlicePitch, std::uint32_t width,
                      std::uint32_t height, std::uint32_t depth, std::uint32_t code);

// The 2D form: slice pitches are pitch x height, depth 1.
void EndianSwapSurface(void* dst, std::uint32_t dstPitch, const void* src, std::uint32_t srcPitch,
                       std::uint32_t width, std::uint32_t height, std::uint32_t code);

}  // namespace tesk
