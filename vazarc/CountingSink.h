#pragma once
// Where `t` sends each item's data: the bytes are counted and dropped, so an archive is
// tested completely without a file being written.
#include <algorithm>
#include <cstdint>

#include <vazarchive/platform/Stream.h>

namespace vaz::cli {

class TCountingSink : public TStream {
 public:
  explicit TCountingSink(int64_t& count) : FCount(count) {}

  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override {
    FPosition += count;
    FSize = std::max(FSize, FPosition);
    FCount = FSize;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    switch (origin) {
      case TSeekOrigin::soBeginning: FPosition = offset; break;
      case TSeekOrigin::soCurrent: FPosition += offset; break;
      case TSeekOrigin::soEnd: FPosition = FSize + offset; break;
    }
    return FPosition;
  }
  int64_t GetSize() override { return FSize; }
  void SetSize(int64_t newSize) override {
    FSize = newSize;
    FCount = FSize;
  }

 private:
  int64_t& FCount;
  int64_t FPosition = 0;
  int64_t FSize = 0;
};

}  // namespace vaz::cli
