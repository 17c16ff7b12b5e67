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
namespace tesk {

// Gives freed heap pages back to the system. Nothing happens where the C
// library offers no such call.
void ReturnFreedMemory();

}  // namespace tesk
