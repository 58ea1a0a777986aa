#pragma once
// The first line of a password file, read the same way on both systems: chunk by chunk straight
// into the secret, through a buffer that is wiped when the reading ends. A file stream would
// keep its own buffer of the file and free it unwiped.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "vazarc/Password.h"

namespace vaz::cli {

// read(data, size) fills at most size bytes and returns how many, 0 at the end of the file; it
// throws EPasswordError when the file cannot be read.
template <class TReadChunk>
TSecret ReadPasswordLine(const std::string& fileName, TReadChunk read) {
  struct TChunk {
    char Data[256];
    ~TChunk() { WipeMemory(Data, sizeof Data); }
  };
  TSecret line;
  line.Reserve(TSecret::kTypicalCapacity);
  TChunk chunk;
  size_t total = 0;
  for (;;) {
    const size_t n = read(chunk.Data, sizeof chunk.Data);
    if (n == 0) break;
    const std::string_view got(chunk.Data, n);
    const size_t end = got.find('\n');
    total += std::min(got.size(), end);
    if (total > kMaxPasswordFileLine) throw EPasswordError("the password in " + fileName + " is longer than 4 KiB");
    line.Append(got.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  if (!line.Empty() && line.Text().back() == '\r') line.PopBack();
  return line;
}

}  // namespace vaz::cli
