#pragma once
// Answers the library's questions about the items of an engine archive while it writes one:
// which items are new, their properties and data, the password, and turns its reports into
// the archive's progress and ratio events and the items' results.
//
// The library calls it from its own threads, progress overlapping item calls; it keeps no
// state but the index of the last stream handed out, and that is atomic.
#include <atomic>

#include "SafecallObject.h"

namespace vaz {

class TVazCompressionArchive;

class TVazSevenzipUpdateCallback final
    : public TVazComObject<IProgress, IArchiveUpdateCallback, IArchiveUpdateCallback2, ICryptoGetTextPassword2,
                           ICompressProgressInfo> {
 public:
  explicit TVazSevenzipUpdateCallback(TVazCompressionArchive* AArchive);

  HRESULT SetTotal(UInt64 total) override;
  HRESULT SetCompleted(const UInt64* completeValue) override;
  HRESULT GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps, UInt32* indexInArchive) override;
  HRESULT GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) override;
  HRESULT GetStream(UInt32 index, ISequentialInStream** inStream) override;
  HRESULT SetOperationResult(Int32 operationResult) override;
  HRESULT GetVolumeSize(UInt32 index, UInt64* size) override;
  HRESULT GetVolumeStream(UInt32 index, ISequentialOutStream** volumeStream) override;
  HRESULT CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) override;
  HRESULT SetRatioInfo(const UInt64* inSize, const UInt64* outSize) override;

 protected:
  ~TVazSevenzipUpdateCallback() override = default;

 private:
  TVazCompressionArchive* FArchive;
  std::atomic<UInt32> FLastStream{0};
};

}  // namespace vaz
