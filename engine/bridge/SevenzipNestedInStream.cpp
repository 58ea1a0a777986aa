/*
 * Turns a stream's reads and seeks into calls on a library stream, and failed result codes back
 * into exceptions. Read and Seek share one order: get the source, clear the failures the outer
 * streams kept, make the call, then let Check raise. Writing and resizing are refused with an
 * exception.
 */
#include "SevenzipNestedInStream.h"

#include "ResultCheck.h"
#include <vazarchive/model/Errors.h>
#include "PropIds.h"

namespace vaz {

namespace {

[[noreturn]] void RaiseReadOnly() { throw EVazCompressionError("write is not an supported operation."); }

UInt32 LibraryOrigin(TSeekOrigin Origin) {
  switch (Origin) {
    case TSeekOrigin::soBeginning: return kSeekSet;
    case TSeekOrigin::soCurrent: return kSeekCurrent;
    case TSeekOrigin::soEnd: return kSeekEnd;
  }
  // Reached only by a value outside the three origins.
  throw EVazStreamError("Error seeking stream");
}

}  // namespace

TVazSevenzipNestedInStream::TVazSevenzipNestedInStream(TComPtr<IInStream> InStream, TVazKeptFailures OuterFailures)
    : FInStream(std::move(InStream)), FOuterFailures(std::move(OuterFailures)) {}

IInStream& TVazSevenzipNestedInStream::Source() const {
  // The library may hand out no stream for an item; such a nested stream cannot be read.
  if (!FInStream) throw EVazCompressionError("Sevenzip: Stream object is not assigned");
  return *FInStream;
}

void TVazSevenzipNestedInStream::Check(HRESULT Result) const {
  // The kept cause goes first because it says more than the code; CheckSevenzipCall gets its turn
  // only when RaiseFor did not throw.
  if (FOuterFailures) FOuterFailures->RaiseFor(Result);
  CheckSevenzipCall(Result);
}

int32_t TVazSevenzipNestedInStream::Read(void* Buffer, int32_t Count) {
  // Keeps a negative count from the cast below, where -1 would ask for 4,294,967,295 bytes.
  if (Count <= 0) return 0;
  UInt32 processed = 0;
  IInStream& source = Source();
  // Without this, a failure kept during an earlier call could be raised as the cause of this one.
  if (FOuterFailures) FOuterFailures->Clear();
  Check(source.Read(Buffer, static_cast<UInt32>(Count), &processed));
  return static_cast<int32_t>(processed);
}

int32_t TVazSevenzipNestedInStream::Write(const void*, int32_t) { RaiseReadOnly(); }

int64_t TVazSevenzipNestedInStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  UInt64 position = 0;
  IInStream& source = Source();
  const UInt32 origin = LibraryOrigin(Origin);
  if (FOuterFailures) FOuterFailures->Clear();
  Check(source.Seek(Offset, origin, &position));
  return static_cast<int64_t>(position);
}

void TVazSevenzipNestedInStream::SetSize(int64_t) { RaiseReadOnly(); }

}  // namespace vaz
