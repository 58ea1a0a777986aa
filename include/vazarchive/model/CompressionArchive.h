#pragma once
// The root of every archive class: items, volumes, the events through which the user
// supplies passwords and volumes and hears of progress, and the cancellation flag.
//
// Archives are made only through class references (ArchiveClass.h). The archive is not
// reference-counted: whoever creates it frees it, and nothing obtained from it
// (QueryOptionInterface) may outlive it.
//
// An archive object is used by one thread at a time: no two operations, nor an operation and a
// change of its items, volumes or settings, run on it at once; different archives may be used
// on different threads. The library writes FProgressMax and FCurrentItemIndex from its worker
// threads and reads the cancellation flag there, hence the atomics; everything else belongs to
// the one operation that runs at a time. Which events run on the library's threads:
// ArchiveEvents.h.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vazarchive/Export.h>
#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/model/ArchiveEvents.h>
#include <vazarchive/model/CompressionItem.h>
#include <vazarchive/model/Volume.h>
#include <vazarchive/model/VolumeMask.h>
#include <vazarchive/platform/Secret.h>

namespace vaz {

class TVazListedEntries;

// One of the two stream slots of a volume: the volume's own, or its temporary copy's.
struct VAZ_API TVazVolumeSide {
  TVazStreamHolder TVazCompressionVolume::*Stream;
  std::string TVazCompressionVolume::*Name;
  bool TVazCompressionVolume::*OwnsNext;
  static const TVazVolumeSide Main;
  static const TVazVolumeSide Tmp;
};

// The base of every archive: its items and volumes, the password, the events and the stop flag.
// Made by a class reference's Create (or OpenArchiveByContent) and owned by whoever made it.
class VAZ_API TVazCompressionArchive {
 public:
  virtual ~TVazCompressionArchive();
  TVazCompressionArchive(const TVazCompressionArchive&) = delete;
  TVazCompressionArchive& operator=(const TVazCompressionArchive&) = delete;

  static const TVazArchiveClassInfo& StaticClassInfo();
  // The descriptor of the instance's own class.
  virtual const TVazArchiveClassInfo& ClassInfo() const { return StaticClassInfo(); }
  bool InheritsFrom(const TVazArchiveClassInfo& Ancestor) const { return ClassInfo().InheritsFrom(Ancestor); }
  // The archive as one of the three kinds, nullptr when it is of another: what a dynamic_cast
  // answers, at the price of a call. Items convert their archive on every property write.
  virtual TVazCompressArchive* AsCompressArchive() { return nullptr; }
  virtual TVazDecompressArchive* AsDecompressArchive() { return nullptr; }
  virtual TVazUpdateArchive* AsUpdateArchive() { return nullptr; }

  // Called last by both constructors; format classes set their default settings here.
  virtual void InitializeDefaults();
  // Here EAbstractError; the concrete classes answer their item class.
  virtual TVazCompressionItemClass ItemClassType() const;
  virtual bool SupportsNestedArchive();
  virtual TVazStreamAccess VolumeAccess() const { return ClassInfo().VolumeAccess; }
  virtual TVazStreamAccess ItemAccess() const { return ClassInfo().ItemAccess; }
  // The option interface of that IID, or nullptr; format classes answer theirs.
  virtual void* QueryOptionInterface(const TGUID& IID);

  // A volume of the archive, with its size limit (0: none). A stream given with OwnsStream
  // (OwnsTmpStream) true is the archive's to free from the call on, also when it fails; one
  // given with false stays the caller's and must live as long as the archive uses it.
  virtual int32_t AddVolume(const std::string& VolumeFileName, int64_t MaxSize);
  virtual int32_t AddVolume(const std::string& VolumeFileName, const std::string& TmpVolumeFileName,
                            int64_t MaxSize);
  virtual int32_t AddVolume(TStream* VolumeStream, int64_t MaxSize, bool OwnsStream);
  virtual int32_t AddVolume(TStream* VolumeStream, TStream* TmpVolumeStream, int64_t MaxSize,
                            bool OwnsStream, bool OwnsTmpStream);

  void ClearItems();
  void ClearVolumes();
  void ClearOperationSuccess();
  // "Unsupported method", "Data error", "CRC error" or "Unknown error" for the first failed item;
  // "Write error: NAME: reason" for an item that could not be written, an
  // EVazCompressionWriteError with its file and errno when the system refused it.
  void CheckOperationSuccess() const;
  void SelectAll();
  void UnselectAll();

  int32_t ItemCount() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside 0..ItemCount()-1.
  TVazCompressionItem& Items(int32_t Index) const;
  int32_t VolumeCount() const { return static_cast<int32_t>(FVolumes.size()); }
  // EListError outside 0..VolumeCount()-1.
  TVazCompressionVolume& Volumes(int32_t Index) const;
  int64_t VolumeMaxSize() const { return FVolumeMaxSize; }
  const std::string& VolumeFileNameMask() const { return FVolumeFileNameMask.Text(); }
  int32_t VolumeIndexOffset() const { return FVolumeIndexOffset; }
  void SetVolumeIndexOffset(int32_t Value) { FVolumeIndexOffset = Value; }
  int32_t CurrentItemIndex() const { return FCurrentItemIndex.load(); }
  void SetCurrentItemIndex(int32_t Value) { FCurrentItemIndex.store(Value); }
  int64_t ProgressMax() const { return FProgressMax.load(); }
  void SetProgressMax(int64_t Value) { FProgressMax.store(Value); }
  const std::string& Password() const { return FPassword.Text(); }
  // The old password is wiped, and so is what the move leaves in Value.
  void SetPassword(std::string Value) { FPassword.Assign(Value); }
  bool CancelCurrentOperation() const { return FCancelCurrentOperation.load(); }
  void SetCancelCurrentOperation(bool Value) { FCancelCurrentOperation.store(Value); }

  // What the library found wrong with the archive as a whole when it last opened it, and in
  // the extractions since, in its own words ("Unexpected end of archive"). Errors also raise
  // EVazCompressionDamaged from the listing or extraction; warnings ("There are data after
  // the end of archive") are only kept here.
  const std::vector<std::string>& ArchiveErrors() const { return FArchiveErrors; }
  const std::vector<std::string>& ArchiveWarnings() const { return FArchiveWarnings; }
  // The errors in one line, "; " between them; empty when there are none.
  std::string ArchiveErrorText() const;

  // Opened on a stream that goes one way (standard input, TStream::Sequential): the data can
  // be extracted or tested once, in order. Where the format learns its items only as it reads
  // them (a tar), the list is empty after the listing and the one extraction appends each item
  // as it reaches it, selected, before OnExtract is asked about it.
  bool OpenedInOnePass() const { return FOpenedInOnePass; }
  void SetOpenedInOnePass(bool Value) { FOpenedInOnePass = Value; }

  const TVazCompressionGetPasswordEvent& OnOpenPassword() const { return FOnOpenPassword; }
  void SetOnOpenPassword(TVazCompressionGetPasswordEvent Value) { FOnOpenPassword = std::move(Value); }
  const TVazCompressionProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TVazCompressionProgressEvent Value) { FOnProgress = std::move(Value); }
  const TVazCompressionRatioEvent& OnRatio() const { return FOnRatio; }
  void SetOnRatio(TVazCompressionRatioEvent Value) { FOnRatio = std::move(Value); }
  const TVazCompressionVolumeEvent& OnVolume() const { return FOnVolume; }
  void SetOnVolume(TVazCompressionVolumeEvent Value) { FOnVolume = std::move(Value); }
  const TVazCompressionVolumeMaxSizeEvent& OnVolumeMaxSize() const { return FOnVolumeMaxSize; }
  void SetOnVolumeMaxSize(TVazCompressionVolumeMaxSizeEvent Value) { FOnVolumeMaxSize = std::move(Value); }

  // --- for the bridge (volume-splitting stream, callbacks) ---
  // OpenAccessStream with the class's VolumeAccess.
  std::unique_ptr<TStream> OpenVolumeStream(const std::string& FileName);
  // The stream of volume Index (made on demand from the mask or OnVolume), nullptr for none.
  // The stream stays with the volume.
  TStream* ProvideVolumeStream(int32_t Index);
  int64_t ProvideVolumeMaxSize(int32_t Index);
  bool QueryOpenPassword();
  // Both answer false when the operation is to be cancelled.
  bool NotifyProgress(int64_t Value, int64_t MaxValue);
  bool NotifyRatio(int64_t InSize, int64_t OutSize);
  // NewBase + the path from OldBase to Path, canonical.
  static std::string RebasePath(const std::string& Path, const std::string& OldBase, const std::string& NewBase);
  // The mask name of volume Index; empty without a mask.
  std::string VolumeMaskName(int32_t Index) const;
  // Replace (at an opening) or add to (after an extraction) what is known to be wrong; a text
  // is kept once.
  void SetArchiveDamage(std::vector<std::string> Errors, std::vector<std::string> Warnings);
  void AddArchiveDamage(const std::vector<std::string>& Errors, const std::vector<std::string>& Warnings);
  // Raises EVazCompressionDamaged with the errors, when there are any.
  void CheckArchiveDamage() const;
  // Makes an item of ItemClassType for this archive (not yet in the list).
  std::unique_ptr<TVazCompressionItem> CreateItem();
  // The archive's one copy of a text its items share (host, method, owner and group names),
  // kept while the archive lives; safe to call from several threads.
  const std::string* ShareItemText(const std::string& Text);
  // Where the items of the last listing read the properties they were not given (the listing's
  // handler), nullptr when they hold all they have. Replacing it (nullptr when the handler is
  // about to close or to write) first gives those items their values to hold.
  TVazListedEntries* ListedEntries() const { return FListedEntries.get(); }
  void SetListedEntries(std::unique_ptr<TVazListedEntries> Entries);

 protected:
  TVazCompressionArchive();
  // The two constructors' virtual steps, run by the class factory after construction.
  void ConstructOnStream(TVazStreamHolder Volume0, int64_t VolumeMaxSize);
  void ConstructOnFile(const std::string& VolumeFileName, int64_t VolumeMaxSize, bool VolumeMask);
  template <class T>
  friend struct TVazArchiveFactory;

  // Item list changes for the derived classes; the list owns its items.
  int32_t AppendToItemList(std::unique_ptr<TVazCompressionItem> Item);
  void DeleteFromItemList(int32_t Index);
  // Told of every item about to leave the list, so that nothing keeps referring to it.
  virtual void ForgetItem(const TVazCompressionItem& /*Item*/) {}
  int32_t IndexOfItem(const TVazCompressionItem* Item) const;
  // Appends entries up to Count volumes, each without streams, named after its own number,
  // with the archive's size limit.
  void AppendMissingVolumes(int32_t Count);
  // The volume stream, or its temporary copy's, of Index: the current one rewound, else taken
  // from the volume or made from FileName (the name for a new volume) and the handler, opened
  // by Open when none was given; a new volume is appended only when there is a stream. Open
  // may settle on another name (a temporary one taken meanwhile), which the volume keeps.
  // Whether the volume files the archive opens on their names are written under a fresh
  // temporary name beside them instead (TmpFileName), to be moved over them when complete;
  // only for names that are free or hold a plain file.
  virtual bool WritesVolumesBeside() const { return false; }
  using TVazSideOpener = std::function<std::unique_ptr<TStream>(std::string& FileName)>;
  TStream* ProvideSideStream(int32_t Index, int32_t& SideIndex, const TVazVolumeSide& Side,
                             const TVazCompressionVolumeEvent& Event, std::string FileName,
                             const TVazSideOpener& Open,
                             const std::function<std::string(const TVazCompressionVolume&)>& ExistingName);

  TVazCompressionGetPasswordEvent FOnOpenPassword;
  TVazCompressionProgressEvent FOnProgress;
  TVazCompressionRatioEvent FOnRatio;
  TVazCompressionVolumeEvent FOnVolume;
  TVazCompressionVolumeMaxSizeEvent FOnVolumeMaxSize;
  TSecret FPassword;  // wiped when replaced and when the archive goes
  int32_t FVolumeIndex = -1;
  int32_t FVolumeIndexOffset = 1;
  int64_t FVolumeMaxSize = 0;
  TVazVolumeMask FVolumeFileNameMask;
  std::atomic<int64_t> FProgressMax{0};
  std::atomic<bool> FCancelCurrentOperation{false};
  std::atomic<int32_t> FCurrentItemIndex{0};
  std::vector<std::unique_ptr<TVazCompressionVolume>> FVolumes;
  struct TSharedItemTexts;
  std::unique_ptr<TSharedItemTexts> FSharedItemTexts;  // before the items, which point into it
  std::unique_ptr<TVazListedEntries> FListedEntries;   // before the items, which read from it
  std::vector<std::unique_ptr<TVazCompressionItem>> FItems;
  std::vector<std::string> FArchiveErrors;
  std::vector<std::string> FArchiveWarnings;
  bool FOpenedInOnePass = false;
};

// The option interface I of an archive, or nullptr.
template <class I>
I* Supports(TVazCompressionArchive& Archive) {
  return static_cast<I*>(Archive.QueryOptionInterface(I::IID));
}

}  // namespace vaz
