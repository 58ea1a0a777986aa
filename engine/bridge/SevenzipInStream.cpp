/*
 * Passes the library's reads, seeks and size queries on to the target stream, which each call
 * attaches before use. The library gets only a result code for an exception, so SafeCallException
 * first keeps the archive error behind it. Whoever called the library then gives the failed result
 * to RaiseKeptStreamFailure, which throws that error in place of the bare code.
 */
#include "SevenzipInStream.h"

#include <algorithm>
#include <climits>

#include <vazarchive/model/Errors.h>

namespace vaz {

TVazSevenzipInStream::TVazSevenzipInStream(TVazCompressionArchive* AArchive, int32_t AItemIndex)
    : FTarget(AArchive, AItemIndex) {}

TVazSevenzipInStream::TVazSevenzipInStream(TVazStreamHolder AStream) : FTarget(std::move(AStream)) {}

HRESULT TVazSevenzipInStream::Read(void* data, UInt32 size, UInt32* processedSize) {
  return Guarded([&] {
    if (processedSize) *processedSize = 0;
    TStream& stream = FTarget.Attach();
    // The stream counts in int32_t, so a request for 3,000,000,000 bytes asks for 2,147,483,647,
    // and processedSize tells the library how many came.
    const auto count = static_cast<int32_t>(std::min<UInt32>(size, INT32_MAX));
    const int32_t done = stream.Read(data, count);
    // A negative count is reported as 0, since the cast alone would make -1 into 4,294,967,295.
    if (processedSize) *processedSize = static_cast<UInt32>(std::max(done, 0));
  });
}

HRESULT TVazSevenzipSequentialInStream::Read(void* data, UInt32 size, UInt32* processedSize) {
  return Guarded([&] {
    if (processedSize) *processedSize = 0;
    const int32_t done = FTarget.Attach().Read(data, static_cast<int32_t>(std::min<UInt32>(size, INT32_MAX)));
    if (processedSize) *processedSize = static_cast<UInt32>(std::max(done, 0));
  });
}

HRESULT TVazSevenzipInStream::Seek(Int64 offset, UInt32 origin, UInt64* newPosition) {
  return Guarded([&] { SeekForLibrary(FTarget.Attach(), offset, origin, newPosition); });
}

HRESULT TVazSevenzipInStream::GetSize(UInt64* size) {
  return Guarded([&] {
    TStream& stream = FTarget.Attach();
    const int64_t total = stream.GetSize();
    if (size) *size = static_cast<UInt64>(total);
  });
}

std::exception_ptr TVazStreamFailureKeeper::Failure() const {
  std::lock_guard<std::mutex> lock(FFailureLock);
  return FFailure;
}

void TVazStreamFailureKeeper::Keep(const std::exception_ptr& error) noexcept {
  try {
    // Rethrowing is how the type behind an exception_ptr is found. The cancellation is caught
    // ahead of the archive error so that it is not kept, and the last handler lets nothing leave
    // this noexcept method.
    std::rethrow_exception(error);
  } catch (const EVazCompressionCancelled&) {
  } catch (const EVazCompressionError&) {
    std::lock_guard<std::mutex> lock(FFailureLock);
    if (!FFailure) FFailure = error;
  } catch (...) {
  }
}

HRESULT TVazSevenzipInStream::SafeCallException(const std::exception_ptr& error) noexcept {
  Keep(error);
  return TVazSafecallInterfacedObject::SafeCallException(error);
}

HRESULT TVazSevenzipSequentialInStream::SafeCallException(const std::exception_ptr& error) noexcept {
  Keep(error);
  return TVazSafecallInterfacedObject::SafeCallException(error);
}

void RaiseKeptStreamFailure(const TVazStreamFailureKeeper* Stream, HRESULT Result) {
  // The result is tested before the keeper, so an error kept during a call that still succeeded is
  // not raised.
  if (!Stream || !Failed(Result) || Result == E_ABORT) return;
  if (std::exception_ptr failure = Stream->Failure()) std::rethrow_exception(failure);
}

}  // namespace vaz
