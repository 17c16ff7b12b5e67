#pragma once
// Reading what is left of a stream in one go, in blocks through its buffer:
// a character at a time costs a call per byte, which large data files feel.
// Like reading through stream-buffer iterators, it leaves the stream's state
// flags as they were.
//
//   std::ifstream in(name, std::ios::binary);
//   std::string bytes = ReadRest(*in.rdbuf());

#include <streambuf>
#include <string>

namespace tesk {

inline std::string ReadRest(std::streambuf& buffer) {
  std::string rest;
  char block[64 * 1024];
  for (std::streamsize got; (got = buffer.sgetn(block, sizeof block)) > 0;)
    rest.append(block, static_cast<std::size_t>(got));
  return rest;
}

}  // namespace tesk
