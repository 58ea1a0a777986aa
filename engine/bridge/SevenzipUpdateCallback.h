#pragma once
// Answers the library's questions about the items of an engine archive while it writes one:
// which items are new, their properties and data, the password, and turns its reports into
// the archive's progress and ratio events and the items' results.
//
// The library calls it from its own threads, progress overlapping item calls; it keeps no
// state but the index of the last stream handed out, and that is atomic. The item streams it
// hands out keep their failures where it keeps its own.
#include <atomic>

#include "ComObject.h"

namespace vaz {

class TVazCompressionArchive;

class TVazSevenzipUpdateCallback final
    : public TVazComObject<IProgress, IArchiveUpdateCallback, IArchiveUpdateCallback2, ICryptoGetTextPassword2,
                           ICompressProgressInfo> {
 public:
  explicit TVazSevenzipUpdateCallback(TVazCompressionArchive* Archive);

  HRESULT SetTotal(UInt64 Total) override;
  HRESULT SetCompleted(const UInt64* CompleteValue) override;
  HRESULT GetUpdateItemInfo(UInt32 Index, Int32* NewData, Int32* NewProps, UInt32* IndexInArchive) override;
  HRESULT GetProperty(UInt32 Index, PROPID PropID, PROPVARIANT* Value) override;
  HRESULT GetStream(UInt32 Index, ISequentialInStream** InStream) override;
  HRESULT SetOperationResult(Int32 OperationResult) override;
  HRESULT GetVolumeSize(UInt32 Index, UInt64* Size) override;
  HRESULT GetVolumeStream(UInt32 Index, ISequentialOutStream** VolumeStream) override;
  HRESULT CryptoGetTextPassword2(Int32* PasswordIsDefined, BSTR* Password) override;
  HRESULT SetRatioInfo(const UInt64* InSize, const UInt64* OutSize) override;

 protected:
  ~TVazSevenzipUpdateCallback() override = default;

 private:
  TVazCompressionArchive* FArchive;
  std::atomic<UInt32> FLastStream{0};
};

}  // namespace vaz
