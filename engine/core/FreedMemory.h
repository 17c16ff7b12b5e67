#pragma once
// Memory the program has freed stays with the process until the allocator
// gives it back; loading frees much of what it used (decoded pictures, file
// buffers, parse trees) in pieces spread over the heap, where it stays
// resident. ReturnFreedMemory hands the whole pages among those pieces back
// to the system; call it once a loading step is over (not every frame: it
// walks the allocator's free lists).
//
//   LoadEverything();
//   ReturnFreedMemory();
//
// KeepLargeBlocksOutOfTheHeap, called once at the start of main(), makes
// every large block (decoded pictures, file buffers, the driver's texture
// storage) a mapping of its own that leaves the process when it is freed.
namespace tesk {

// Gives freed heap pages back to the system. Nothing happens where the C
// library offers no such call.
void ReturnFreedMemory();

// Blocks of 128 KiB and more are mapped on their own, always, and at most
// 16 MiB of free memory is kept at the top of the heap. (The C library's
// default raises that size to the largest block freed so far, and keeps
// twice as much free memory at the top of the heap: after loading frees a
// few pictures of some megabytes, every later block of that size comes from
// the heap and stays resident once freed.)
void KeepLargeBlocksOutOfTheHeap();

}  // namespace tesk
