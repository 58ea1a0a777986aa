#include "SevenzipUpdateCallback.h"

#include <cerrno>

#include "CallbackItem.h"
#include "ProgressReport.h"
#include "SevenzipInStream.h"
#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/platform/Errors.h>
#include "FileUtils.h"
#include "ComPtr.h"
#include "LibraryNames.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

namespace {

// The item's own file, opened and kept on the item; raises with the cause when it cannot be.
void OpenItemData(TVazCompressionItem& item) {
  if (!item.Stream() && !item.FileName().empty())
    throw EFOpenError(FOpenErrorMessage(item.FileName(), DirectoryExists(item.FileName()) ? EISDIR : ENOENT));
}

}  // namespace

TVazSevenzipUpdateCallback::TVazSevenzipUpdateCallback(TVazCompressionArchive* AArchive) : FArchive(AArchive) {}

HRESULT TVazSevenzipUpdateCallback::SetTotal(UInt64 total) {
  return Guarded([&] { ReportTotal(*FArchive, total); });
}

HRESULT TVazSevenzipUpdateCallback::SetCompleted(const UInt64* completeValue) {
  return Guarded([&] { ReportCompleted(*FArchive, completeValue); });
}

HRESULT TVazSevenzipUpdateCallback::SetRatioInfo(const UInt64* inSize, const UInt64* outSize) {
  return Guarded([&] { ReportRatio(*FArchive, inSize, outSize); });
}

HRESULT TVazSevenzipUpdateCallback::GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps,
                                                      UInt32* indexInArchive) {
  return Guarded([&] {
    TVazCompressionItem& item = CallbackItem(*FArchive, index);
    TVazCompressionItemProperties others = item.ModifiedProperties();
    const bool hasNewData = others.Contains(ipFileName) || others.Contains(ipStream);
    // A file that could not be queried when it was added has no size, and the library never asks
    // for the data of an empty item: unless it can be opened now, it would be stored as an empty
    // file and the writing would report success.
    if (hasNewData && item.Kind() != ikDirectory && !item.ValidProperties().Contains(ipFileSize)) OpenItemData(item);
    others.Exclude(ipFileName);
    others.Exclude(ipStream);
    if (newData) *newData = hasNewData ? 1 : 0;
    if (newProps) *newProps = others.Empty() ? 0 : 1;
    if (indexInArchive) *indexInArchive = item.PackedIndex();
  });
}

HRESULT TVazSevenzipUpdateCallback::GetProperty(UInt32 index, PROPID propID, PROPVARIANT* value) {
  return Guarded([&] {
    const TVazCompressionItem& item = CallbackItem(*FArchive, index);
    const TVazCompressionItemProperties valid = item.ValidProperties();
    TPropVariant answer;
    // A time or mode the item does not hold is left to the format's default: a zero would be
    // stored as 1601 or as mode 0.
    auto fileTime = [&](TVazCompressionItemProperty p, TFileTime (TVazCompressionItem::*get)() const) {
      if (valid.Contains(p)) answer.SetFileTime((item.*get)());
    };
    switch (propID) {
      case kpidNoProperty: break;
      case kpidPath: answer.SetString(NameForLibrary(item.PackedName())); break;
      case kpidIsDir: answer.SetBool(item.Kind() == ikDirectory); break;
      // Data that comes from a pipe has no size until it has been read: the library's word
      // for that is the largest number, and it then reads the stream to its end.
      case kpidSize:
        answer.SetUInt64(valid.Contains(ipFileSize) ? static_cast<uint64_t>(item.FileSize()) : UINT64_MAX);
        break;
      case kpidAttrib: answer.SetUInt32(item.Attributes()); break;
      case kpidCTime: fileTime(ipCreationTime, &TVazCompressionItem::CreationTime); break;
      case kpidATime: fileTime(ipLastAccessTime, &TVazCompressionItem::LastAccessTime); break;
      case kpidMTime: fileTime(ipLastWriteTime, &TVazCompressionItem::LastWriteTime); break;
      case kpidSolid: answer.SetBool(true); break;
      case kpidIsAnti: answer.SetBool(false); break;
      case kpidUser: answer.SetString(item.User()); break;
      case kpidGroup: answer.SetString(item.Group()); break;
      case kpidTimeType: answer.SetUInt32(0); break;
      case kpidPosixAttrib:
        if (valid.Contains(ipPosixAttrib)) answer.SetUInt32(item.PosixAttrib());
        break;
      case kpidSymLink: answer.SetString(item.Link()); break;
      case kpidHardLink:
        if (!item.HardLink().empty()) answer.SetString(item.HardLink());
        break;
      case kpidUserId:
        if (const auto ids = item.OwnerIds()) answer.SetUInt32(ids->first);
        break;
      case kpidGroupId:
        if (const auto ids = item.OwnerIds()) answer.SetUInt32(ids->second);
        break;
      default: break;
    }
    if (!value) return;
    // The library reads only the type and the value of what it is handed.
    answer.Detach(value);
    if (propID == kpidNoProperty) value->vt = VT_NULL;
  });
}

HRESULT TVazSevenzipUpdateCallback::GetStream(UInt32 index, ISequentialInStream** inStream) {
  return Guarded([&] {
    if (inStream) *inStream = nullptr;
    TVazCompressionItem& item = CallbackItem(*FArchive, index);
    FLastStream.store(index);
    // A directory has no data; tar asks all the same, and no stream is its answer.
    if (item.Kind() == ikDirectory || !inStream) return;
    // The item's file is opened now rather than at the first read: a file that went missing
    // since it was added must fail the writing, and the 7z handler stores an empty item for a
    // stream that fails only when read.
    OpenItemData(item);
    TComPtr<ISequentialInStream> stream;
    if (item.Stream() && item.Stream()->Sequential())
      stream = TComPtr<ISequentialInStream>(new TVazSevenzipSequentialInStream(FArchive, static_cast<int32_t>(index)));
    else
      stream = TComPtr<ISequentialInStream>(new TVazSevenzipInStream(FArchive, static_cast<int32_t>(index)));
    *inStream = stream.Detach();
  });
}

HRESULT TVazSevenzipUpdateCallback::SetOperationResult(Int32 operationResult) {
  return Guarded([&] {
    TVazCompressionItem& item = CallbackItem(*FArchive, FLastStream.load());
    switch (operationResult) {
      case 0: item.SetOperationSuccess(osOK); break;
      case 1: item.SetOperationSuccess(osUnsupportedMethod); break;
      case 2: item.SetOperationSuccess(osDataError); break;
      case 3: item.SetOperationSuccess(osCRCError); break;
      default: item.SetOperationSuccess(osUnknownError); break;
    }
  });
}

HRESULT TVazSevenzipUpdateCallback::GetVolumeSize(UInt32, UInt64* size) {
  // Volumes are cut by the splitting stream, not by the library.
  if (size) *size = 0;
  return S_FALSE;
}

HRESULT TVazSevenzipUpdateCallback::GetVolumeStream(UInt32, ISequentialOutStream** volumeStream) {
  return Guarded([&] {
    if (volumeStream) *volumeStream = nullptr;
    throw ENotImplemented("Volume streams are made by the splitting stream");
  });
}

HRESULT TVazSevenzipUpdateCallback::CryptoGetTextPassword2(Int32* passwordIsDefined, BSTR* password) {
  return Guarded([&] {
    const std::string& text = FArchive->Password();
    if (passwordIsDefined) *passwordIsDefined = text.empty() ? 0 : -1;
    if (password) *password = AllocSecretBStr(text);
  });
}

}  // namespace vaz
