/*
 * Transfers whole buffers and whole streams by looping over Read and Write, which may move fewer
 * bytes than asked. CopyFrom works through ReadBuffer and WriteBuffer, so a transfer that stops
 * early ends in an exception from RaiseStreamError and not in a short count.
 */
#include <vazarchive/platform/Stream.h>

#include <vazarchive/platform/Errors.h>

#include <algorithm>

namespace vaz {

// Measures by seeking to the end and back to the saved position, so a stream that cannot do this
// needs its own version, as the ends of a pipe have.
int64_t TStream::GetSize() {
  const int64_t position = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { RaiseStreamError("Stream size cannot be changed"); }

void TStream::RaiseStreamError(const std::string& message) { throw EStreamError(message); }

void TStream::ReadBuffer(void* buffer, int32_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const int32_t done = Read(bytes, count);
    // Zero counts as failure too: the loop would otherwise spin without progress.
    if (done <= 0) RaiseStreamError("Stream read error");
    bytes += done;
    count -= done;
  }
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const int32_t done = Write(bytes, count);
    if (done <= 0) RaiseStreamError("Stream write error");
    bytes += done;
    count -= done;
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  constexpr int32_t kBlockSize = 64 * 1024;
  // Like the classic library: no count means the whole source, from its start.
  if (count <= 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  // 150000 bytes go as blocks of 65536, 65536 and 18928; an empty source leaves count at 0 and
  // copies nothing.
  std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(count, kBlockSize)));
  int64_t copied = 0;
  while (copied < count) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(count - copied, kBlockSize));
    source.ReadBuffer(block.data(), n);
    WriteBuffer(block.data(), n);
    copied += n;
  }
  return copied;
}

void TVazStream::RaiseStreamError(const std::string& message) { throw EVazStreamError(message); }

}  // namespace vaz
