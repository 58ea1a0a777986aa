#include "SevenzipOpenCallback.h"

#include <memory>

#include "ProgressReport.h"
#include "SevenzipInStream.h"
#include <vazarchive/model/CompressionArchive.h>
#include "FileUtils.h"
#include "PathNames.h"
#include "Utf.h"
#include "ComPtr.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

namespace {

bool IsSiblingName(const std::string& Name) {
  return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string::npos;
}

}  // namespace

TVazSevenzipOpenCallback::TVazSevenzipOpenCallback(TVazCompressionArchive* Archive) : FArchive(Archive) {}

TVazSevenzipOpenCallback::TVazSevenzipOpenCallback(TVazCompressionArchive* Archive, std::string FirstVolume)
    : FArchive(Archive), FQuiet(true), FFirstVolume(std::move(FirstVolume)) {}

HRESULT TVazSevenzipOpenCallback::SetTotal(const UInt64* Files, const UInt64*) {
  return Guarded([&] {
    if (Files && !FQuiet) FArchive->SetProgressMax(static_cast<int64_t>(*Files));
    if (FArchive->CancelCurrentOperation()) RaiseUserAbort();
  });
}

HRESULT TVazSevenzipOpenCallback::SetCompleted(const UInt64* Files, const UInt64*) {
  // Opening progress counts files; the byte counts are not used.
  return Guarded([&] {
    if (!FQuiet) ReportCompleted(*FArchive, Files);
    else if (FArchive->CancelCurrentOperation()) RaiseUserAbort();
  });
}

HRESULT TVazSevenzipOpenCallback::CryptoGetTextPassword(BSTR* Password) {
  return Guarded([&] {
    if (Password) *Password = nullptr;
    if (!FQuiet && !FArchive->QueryOpenPassword()) RaiseUserAbort();
    if (Password) *Password = AllocSecretBStr(FArchive->Password());
  });
}

HRESULT TVazSevenzipOpenCallback::GetProperty(PROPID PropID, PROPVARIANT* Value) {
  return Guarded([&] {
    if (!Value) return;
    TPropVariant answer;
    const std::string fileName = FirstVolumeFileName();
    if (PropID == kpidName && !fileName.empty()) answer.SetString(ExtractFileName(fileName));
    answer.Detach(Value);
  });
}

HRESULT TVazSevenzipOpenCallback::GetStream(const wchar_t* Name, IInStream** InStream) {
  return Guarded([&]() -> HRESULT {
    if (InStream) *InStream = nullptr;
    const std::string fileName = FirstVolumeFileName();
    const std::string sibling = Name ? WideToUtf8(Name) : std::string();
    if (!InStream || fileName.empty() || !IsSiblingName(sibling)) return S_FALSE;
    const std::string path = ExtractFilePath(fileName) + sibling;
    if (!FileExists(path)) return S_FALSE;
    auto* adapter = new TVazSevenzipInStream(std::make_unique<TFileStream>(path, TFileMode::fmOpenRead));
    TComPtr<IInStream> stream(adapter);
    adapter->KeepFailuresIn(Failures());
    *InStream = stream.Detach();
    return S_OK;
  });
}

std::string TVazSevenzipOpenCallback::FirstVolumeFileName() const {
  if (FQuiet) return FFirstVolume;
  return FArchive->VolumeCount() > 0 ? FArchive->Volumes(0).FileName() : std::string();
}

}  // namespace vaz
