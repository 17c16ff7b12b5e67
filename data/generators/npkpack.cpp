// npkpack: builds a ".npk" data pack from a folder.
//
//   npkpack <folder> <pack.npk>
//
// Every file below the folder goes into the pack, named by its path relative
// to the folder with "/" separators. The pack is written atomically.

#include <cstdio>
#include <string>

#include "engine/files/PackWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <pack.npk>\n", argv[0]);
    return 2;
  }
  tesk::PackWriter writer;
  std::string why;
  if (!writer.AddFolder(argv[1], &why) || !writer.WriteToFile(argv[2], &why)) {
    std::fprintf(stderr, "npkpack: %s\n", why.c_str());
    return 1;
  }
  std::printf("npkpack: %zu files written to %s\n", writer.GetFileCount(), argv[2]);
  return 0;
}
