#pragma once
// The library reads through this adapter straight from a stream, or from an archive item's
// stream (the data of an item being written). Reference-counted.
#include <cstdint>
#include <exception>
#include <mutex>

#include "AdapterTarget.h"
#include "SafecallObject.h"

namespace vaz {

// The first archive error a stream raised for the library (a nested archive's decoder that met
// damaged data). The library sees only a result code for it, which names no cause; whoever
// called the library raises this instead (RaiseKeptStreamFailure).
class TVazStreamFailureKeeper {
 public:
  std::exception_ptr Failure() const;

 protected:
  ~TVazStreamFailureKeeper() = default;
  // Keeps error when it is an archive error other than a cancellation, and none is kept yet.
  void Keep(const std::exception_ptr& error) noexcept;

 private:
  mutable std::mutex FFailureLock;
  std::exception_ptr FFailure;
};

class TVazSevenzipInStream final : public TVazComObject<ISequentialInStream, IInStream, IStreamGetSize>,
                                   public TVazStreamFailureKeeper {
 public:
  TVazSevenzipInStream(TVazCompressionArchive* AArchive, int32_t AItemIndex);
  explicit TVazSevenzipInStream(TVazStreamHolder AStream);

  HRESULT Read(void* data, UInt32 size, UInt32* processedSize) override;
  HRESULT Seek(Int64 offset, UInt32 origin, UInt64* newPosition) override;
  HRESULT GetSize(UInt64* size) override;

  HRESULT SafeCallException(const std::exception_ptr& error) noexcept override;

 protected:
  ~TVazSevenzipInStream() override = default;

 private:
  TVazAdapterTarget FTarget;
};

// The failure Stream kept, raised after Result, a library call over it, failed; nothing when
// it passed, was cancelled, or the stream kept none.
void RaiseKeptStreamFailure(const TVazStreamFailureKeeper* Stream, HRESULT Result);

// For a stream that goes one way (standard input): the library is offered neither seeking nor
// a size, so it reads the data in one pass to its end.
class TVazSevenzipSequentialInStream final : public TVazComObject<ISequentialInStream>,
                                             public TVazStreamFailureKeeper {
 public:
  TVazSevenzipSequentialInStream(TVazCompressionArchive* AArchive, int32_t AItemIndex) : FTarget(AArchive, AItemIndex) {}
  explicit TVazSevenzipSequentialInStream(TStream* AStream) : FTarget(TVazStreamHolder::Lent(AStream)) {}

  HRESULT Read(void* data, UInt32 size, UInt32* processedSize) override;
  HRESULT SafeCallException(const std::exception_ptr& error) noexcept override;

 protected:
  ~TVazSevenzipSequentialInStream() override = default;

 private:
  TVazAdapterTarget FTarget;
};

}  // namespace vaz
