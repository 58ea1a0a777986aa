/*
 * Keeps a stream's bytes in FData and its place in FPosition, which reads, writes and seeks share.
 * The position may lie past the end, where a read gives 0 and a write grows the data. Loading and
 * saving pass the whole content through a TFileStream in pieces, since one transfer counts in
 * int32_t.
 */
#include <vazarchive/platform/Errors.h>
#include <vazarchive/platform/Stream.h>

#include <algorithm>
#include <cstring>

namespace vaz {

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  const int64_t size = GetSize();
  if (count <= 0 || FPosition >= size) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, size - FPosition));
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  // With 4 bytes held and the position at 10, writing 2 resizes to 12, and bytes 4 to 9 become
  // zero.
  if (end > GetSize()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = FPosition;
  if (origin == TSeekOrigin::soEnd) base = GetSize();
  const int64_t position = base + offset;
  // Thrown before FPosition changes, so a refused seek keeps the old place.
  if (position < 0) throw EStreamError("Invalid stream position");
  // Seeking past the end is allowed; a later write fills the gap with zeros.
  FPosition = position;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(newSize));
  // Shrinking pulls the position back to the new end; growing leaves it alone.
  FPosition = std::min(FPosition, newSize);
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  const int64_t size = file.GetSize();
  // Filled apart from FData, so an exception while reading leaves the present content and position
  // as they were.
  std::vector<uint8_t> data(static_cast<size_t>(size));
  int64_t done = 0;
  while (done < size) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(size - done, INT32_MAX));
    file.ReadBuffer(data.data() + done, n);
    done += n;
  }
  FData = std::move(data);
  FPosition = 0;
}

// Saves from the first byte whatever FPosition is, and does not move it.
void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmCreate);
  const int64_t size = GetSize();
  int64_t done = 0;
  while (done < size) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(size - done, INT32_MAX));
    file.WriteBuffer(FData.data() + done, n);
    done += n;
  }
}

}  // namespace vaz
