/*
 * Answers the library's questions during an opening, in one of two modes set by the constructor.
 * The normal mode reports to the archive and asks it for a password; the quiet mode only watches
 * for a cancellation and uses what it was given. Both find further parts the same way: GetProperty
 * tells the library the first volume's name, and GetStream opens the sibling names it asks for.
 */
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

TVazSevenzipOpenCallback::TVazSevenzipOpenCallback(TVazCompressionArchive* AArchive) : FArchive(AArchive) {}

TVazSevenzipOpenCallback::TVazSevenzipOpenCallback(TVazCompressionArchive* AArchive, std::string AFirstVolume)
    : FArchive(AArchive), FQuiet(true), FFirstVolume(std::move(AFirstVolume)) {}

HRESULT TVazSevenzipOpenCallback::SetTotal(const UInt64* files, const UInt64*) {
  return Guarded([&] {
    // The library may pass no file count; the progress maximum then stays as it was.
    if (files && !FQuiet) FArchive->SetProgressMax(static_cast<int64_t>(*files));
    if (FArchive->CancelCurrentOperation()) RaiseUserAbort();
  });
}

HRESULT TVazSevenzipOpenCallback::SetCompleted(const UInt64* files, const UInt64*) {
  // Opening progress counts files; the byte counts are not used.
  return Guarded([&] {
    if (!FQuiet) ReportCompleted(*FArchive, files);
    else if (FArchive->CancelCurrentOperation()) RaiseUserAbort();
  });
}

HRESULT TVazSevenzipOpenCallback::CryptoGetTextPassword(BSTR* password) {
  return Guarded([&] {
    // Cleared before the question is asked, so that a refusal leaves the library a null pointer
    // and not an undefined one.
    if (password) *password = nullptr;
    if (!FQuiet && !FArchive->QueryOpenPassword()) RaiseUserAbort();
    if (password) *password = AllocSecretBStr(FArchive->Password());
  });
}

HRESULT TVazSevenzipOpenCallback::GetProperty(PROPID propID, PROPVARIANT* value) {
  return Guarded([&] {
    if (!value) return;
    TPropVariant answer;
    const std::string fileName = FirstVolumeFileName();
    // Any other property, or an archive without a file name, is answered with an empty value and
    // still succeeds.
    if (propID == kpidName && !fileName.empty()) answer.SetString(ExtractFileName(fileName));
    answer.Detach(value);
  });
}

HRESULT TVazSevenzipOpenCallback::GetStream(const wchar_t* name, IInStream** inStream) {
  return Guarded([&]() -> HRESULT {
    if (inStream) *inStream = nullptr;
    const std::string fileName = FirstVolumeFileName();
    const std::string sibling = name ? WideToUtf8(name) : std::string();
    // A null name has become an empty string, which IsSiblingName rejects. With a first volume
    // "/data/a.7z.001", the name "a.7z.002" leads to "/data/a.7z.002", while "sub/a.7z.002" ends
    // here.
    if (!inStream || fileName.empty() || !IsSiblingName(sibling)) return S_FALSE;
    const std::string path = ExtractFilePath(fileName) + sibling;
    if (!FileExists(path)) return S_FALSE;
    // The adapter owns the opened file, and Detach hands the adapter's reference to the library,
    // whose release closes the file.
    TComPtr<IInStream> stream(new TVazSevenzipInStream(std::make_unique<TFileStream>(path, TFileMode::fmOpenRead)));
    *inStream = stream.Detach();
    return S_OK;
  });
}

std::string TVazSevenzipOpenCallback::FirstVolumeFileName() const {
  if (FQuiet) return FFirstVolume;
  return FArchive->VolumeCount() > 0 ? FArchive->Volumes(0).FileName() : std::string();
}

}  // namespace vaz
