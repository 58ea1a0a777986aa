#pragma once
// A read-only stream over a stream the library offers (an archive packed in an item), so that
// a second archive object can read it like any volume.
#include <vazarchive/platform/Stream.h>
#include "ComPtr.h"
#include "Interfaces.h"

namespace vaz {

class TVazSevenzipNestedInStream : public TVazStream {
 public:
  explicit TVazSevenzipNestedInStream(TComPtr<IInStream> AInStream);

  int32_t Read(void* Buffer, int32_t Count) override;
  // "write is not an supported operation."
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;

 private:
  IInStream& Source() const;

  TComPtr<IInStream> FInStream;
};

}  // namespace vaz
