#pragma once
// Where -so sends each item's data (one item after the other, counted so that a short item is
// reported as t reports it) or a new archive: standard output. A pipe cannot seek; the library writes in order.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>
#include "vazarc/Interrupt.h"

namespace vaz::cli {

// The name its errors give as their file.
inline constexpr const char* kStandardOutputName = "standard output";

class TStandardOutputSink : public TStream {
 public:
  explicit TStandardOutputSink(int64_t& count) : FCount(count) {}

  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    const char* bytes = static_cast<const char*>(buffer);
    int32_t written = 0;
    while (written < count) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes + written, static_cast<size_t>(count - written));
      if (n < 0 && errno == EINTR && InterruptRequested()) throw EStreamError("stopped by the user");
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write that takes nothing and says no reason is a device that takes no more.
        const int code = n < 0 ? errno : EIO;
        throw EStreamError("cannot write to " + std::string(kStandardOutputName) + ": " + SysErrorMessage(code), code,
                           kStandardOutputName);
      }
      written += static_cast<int32_t>(n);
    }
    FCount += count;
    return count;
  }
  // Only where the data already is: standard output goes one way.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const bool stays = (origin == TSeekOrigin::soCurrent && offset == 0) ||
                       (origin != TSeekOrigin::soCurrent && offset == (origin == TSeekOrigin::soEnd ? 0 : FCount));
    if (!stays) throw EStreamError("standard output cannot seek");
    return FCount;
  }
  int64_t GetSize() override { return FCount; }
  void SetSize(int64_t newSize) override {
    if (newSize != FCount) throw EStreamError("standard output cannot change its size");
  }
  bool Sequential() override { return true; }

 private:
  int64_t& FCount;
};

}  // namespace vaz::cli
