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
void OpenItemData(TVazCompressionItem& Item) {
  if (Item.Stream() || Item.FileName().empty()) return;
  const int code = DirectoryExists(Item.FileName()) ? EISDIR : ENOENT;
  throw EFOpenError(FOpenErrorMessage(Item.FileName(), code), code, Item.FileName());
}

}  // namespace

TVazSevenzipUpdateCallback::TVazSevenzipUpdateCallback(TVazCompressionArchive* Archive) : FArchive(Archive) {}

HRESULT TVazSevenzipUpdateCallback::SetTotal(UInt64 Total) {
  return Guarded([&] { ReportTotal(*FArchive, Total); });
}

HRESULT TVazSevenzipUpdateCallback::SetCompleted(const UInt64* CompleteValue) {
  return Guarded([&] { ReportCompleted(*FArchive, CompleteValue); });
}

HRESULT TVazSevenzipUpdateCallback::SetRatioInfo(const UInt64* InSize, const UInt64* OutSize) {
  return Guarded([&] { ReportRatio(*FArchive, InSize, OutSize); });
}

HRESULT TVazSevenzipUpdateCallback::GetUpdateItemInfo(UInt32 Index, Int32* NewData, Int32* NewProps,
                                                      UInt32* IndexInArchive) {
  return Guarded([&] {
    TVazCompressionItem& item = CallbackItem(*FArchive, Index);
    TVazCompressionItemProperties others = item.ModifiedProperties();
    const bool hasNewData = others.Contains(ipFileName) || others.Contains(ipStream);
    // A file that could not be queried when it was added has no size, and the library never asks
    // for the data of an empty item: unless it can be opened now, it would be stored as an empty
    // file and the writing would report success.
    if (hasNewData && item.Kind() != ikDirectory && !item.ValidProperties().Contains(ipFileSize)) OpenItemData(item);
    others.Exclude(ipFileName);
    others.Exclude(ipStream);
    if (NewData) *NewData = hasNewData ? 1 : 0;
    if (NewProps) *NewProps = others.Empty() ? 0 : 1;
    if (IndexInArchive) *IndexInArchive = item.PackedIndex();
  });
}

HRESULT TVazSevenzipUpdateCallback::GetProperty(UInt32 Index, PROPID PropID, PROPVARIANT* Value) {
  return Guarded([&] {
    const TVazCompressionItem& item = CallbackItem(*FArchive, Index);
    const TVazCompressionItemProperties valid = item.ValidProperties();
    TPropVariant answer;
    // A time or mode the item does not hold is left to the format's default: a zero would be
    // stored as 1601 or as mode 0.
    auto fileTime = [&](TVazCompressionItemProperty Property, TFileTime (TVazCompressionItem::*Get)() const) {
      if (valid.Contains(Property)) answer.SetFileTime((item.*Get)());
    };
    switch (PropID) {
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
    if (!Value) return;
    // The library reads only the type and the value of what it is handed.
    answer.Detach(Value);
    if (PropID == kpidNoProperty) Value->vt = VT_NULL;
  });
}

HRESULT TVazSevenzipUpdateCallback::GetStream(UInt32 Index, ISequentialInStream** InStream) {
  return Guarded([&] {
    if (InStream) *InStream = nullptr;
    TVazCompressionItem& item = CallbackItem(*FArchive, Index);
    FLastStream.store(Index);
    // A directory has no data; tar asks all the same, and no stream is its answer.
    if (item.Kind() == ikDirectory || !InStream) return;
    // The item's file is opened now rather than at the first read: a file that went missing
    // since it was added must fail the writing, and the 7z handler stores an empty item for a
    // stream that fails only when read.
    OpenItemData(item);
    const auto index = static_cast<int32_t>(Index);
    TComPtr<ISequentialInStream> stream;
    if (item.Stream() && item.Stream()->Sequential()) {
      auto* oneWay = new TVazSevenzipSequentialInStream(FArchive, index);
      stream = TComPtr<ISequentialInStream>(oneWay);
      oneWay->KeepFailuresIn(Failures());
    } else {
      auto* seekable = new TVazSevenzipInStream(FArchive, index);
      stream = TComPtr<ISequentialInStream>(seekable);
      seekable->KeepFailuresIn(Failures());
    }
    *InStream = stream.Detach();
  });
}

HRESULT TVazSevenzipUpdateCallback::SetOperationResult(Int32 OperationResult) {
  return Guarded([&] {
    TVazCompressionItem& item = CallbackItem(*FArchive, FLastStream.load());
    switch (OperationResult) {
      case 0: item.SetOperationSuccess(osOK); break;
      case 1: item.SetOperationSuccess(osUnsupportedMethod); break;
      case 2: item.SetOperationSuccess(osDataError); break;
      case 3: item.SetOperationSuccess(osCRCError); break;
      default: item.SetOperationSuccess(osUnknownError); break;
    }
  });
}

HRESULT TVazSevenzipUpdateCallback::GetVolumeSize(UInt32, UInt64* Size) {
  // Volumes are cut by the splitting stream, not by the library.
  if (Size) *Size = 0;
  return S_FALSE;
}

HRESULT TVazSevenzipUpdateCallback::GetVolumeStream(UInt32, ISequentialOutStream** VolumeStream) {
  return Guarded([&] {
    if (VolumeStream) *VolumeStream = nullptr;
    throw ENotImplemented("Volume streams are made by the splitting stream");
  });
}

HRESULT TVazSevenzipUpdateCallback::CryptoGetTextPassword2(Int32* PasswordIsDefined, BSTR* Password) {
  return Guarded([&] {
    const std::string& text = FArchive->Password();
    if (PasswordIsDefined) *PasswordIsDefined = text.empty() ? 0 : -1;
    if (Password) *Password = AllocSecretBStr(text);
  });
}

}  // namespace vaz
