#pragma once
// -si: standard input as a stream that goes one way. The engine reads it in one pass (an
// archive opened in one pass, or the data of a new item), so nothing of it lands on disk.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>
#include "vazarc/Interrupt.h"

namespace vaz::cli {

// The name its errors give as their file.
inline constexpr const char* kStandardInputName = "standard input";

class TStandardInputSource : public TStream {
 public:
  // The first bytes, to tell the format by; the first reads give them again.
  std::string Peek(size_t count) {
    while (FHead.size() < count) {
      char buffer[64];
      const int32_t n = ReadInput(buffer, static_cast<int32_t>(std::min(sizeof buffer, count - FHead.size())));
      if (n == 0) break;
      FHead.append(buffer, static_cast<size_t>(n));
    }
    return FHead;
  }

  int32_t Read(void* buffer, int32_t count) override {
    int32_t n = 0;
    if (FHeadRead < FHead.size()) {
      const size_t part = std::min(FHead.size() - FHeadRead, static_cast<size_t>(std::max(count, 0)));
      std::memcpy(buffer, FHead.data() + FHeadRead, part);
      FHeadRead += part;
      n = static_cast<int32_t>(part);
    } else {
      n = ReadInput(buffer, count);
    }
    FPosition += n;
    return n;
  }
  int32_t Write(const void*, int32_t) override { throw EStreamError("standard input cannot be written"); }
  // Only where the data already is: what has been read is gone.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin == TSeekOrigin::soCurrent && offset == 0) return FPosition;
    if (origin == TSeekOrigin::soBeginning && offset == FPosition) return FPosition;
    throw EStreamError("standard input cannot seek");
  }
  bool Sequential() override { return true; }

 private:
  static int32_t ReadInput(void* buffer, int32_t count) {
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, buffer, static_cast<size_t>(count));
      if (n >= 0) return static_cast<int32_t>(n);
      // Ctrl-C ends a wait for data that may never come.
      if (errno == EINTR && InterruptRequested()) throw EStreamError("stopped by the user");
      if (errno != EINTR) {
        const int code = errno;
        throw EStreamError("cannot read " + std::string(kStandardInputName) + ": " + SysErrorMessage(code), code,
                           kStandardInputName);
      }
    }
  }

  int64_t FPosition = 0;
  std::string FHead;
  size_t FHeadRead = 0;
};

}  // namespace vaz::cli
