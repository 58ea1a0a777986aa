#pragma once
// A read-only stream over a stream the library offers (an archive packed in an item), so that
// a second archive object can read it like any volume.
#include <vazarchive/platform/Stream.h>
#include "ComPtr.h"
#include "Interfaces.h"
#include "SafeCall.h"

namespace vaz {

class TVazSevenzipNestedInStream : public TVazStream {
 public:
  // OuterFailures: where the outer archive's streams keep their failures; a read the outer
  // library fails raises the cause found there (its file that could not be read).
  TVazSevenzipNestedInStream(TComPtr<IInStream> InStream, TVazKeptFailures OuterFailures);

  int32_t Read(void* Buffer, int32_t Count) override;
  // "write is not an supported operation."
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;

 private:
  IInStream& Source() const;
  // Result, the answer of the outer library, as an error: the cause the outer streams kept,
  // else EOleException with the code.
  void Check(HRESULT Result) const;

  TComPtr<IInStream> FInStream;
  TVazKeptFailures FOuterFailures;
};

}  // namespace vaz
