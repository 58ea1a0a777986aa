/*
 * Keeps an archive's volumes and items, both owned by the archive, and supplies volume streams by
 * index. A stream request enters at ProvideVolumeStream and goes on to ProvideSideStream, which
 * offers the choice to the event handler, opens a file if still needed and stores the result in
 * the volume. FVolumeIndex remembers the volume in use, so asking for it again rewinds its stream
 * instead of opening another. Each item carries the result of the last operation, and
 * CheckOperationSuccess turns the first failure into an exception. ClearItems and
 * DeleteFromItemList call ForgetItem while the item still exists, so that an index of names can
 * drop its pointer.
 */
#include <vazarchive/model/CompressionArchive.h>

#include "FileAttributes.h"
#include "FileModes.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include <vazarchive/model/Errors.h>
#include <vazarchive/model/ExtractionState.h>
#include "ItemPathOps.h"
#include "ListedItems.h"
#include <vazarchive/model/OutOfPlaceUpdateArchive.h>
#include <vazarchive/platform/Errors.h>
#include "FileUtils.h"
#include "PathNames.h"
#include "UnnamedVolumes.h"

namespace vaz {

const TVazArchiveClassInfo& TVazCompressionArchive::StaticClassInfo() {
  // Built by the lambda on the first call; C++ guards the initialization of a static local against
  // concurrent callers, and later calls return the same object.
  static const TVazArchiveClassInfo info = [] {
    TVazArchiveClassInfo c;
    c.ClassName = "TVazCompressionArchive";
    c.Kind = akArchive;
    c.CreateOnStream = &TVazArchiveFactory<TVazCompressionArchive>::CreateOnStream;
    c.CreateOnFile = &TVazArchiveFactory<TVazCompressionArchive>::CreateOnFile;
    return c;
  }();
  return info;
}

// A pool of texts that many items repeat, such as user, group and method names. Items keep bare
// pointers into it, so a text must not be erased while an item may still point to it.
struct TVazCompressionArchive::TSharedItemTexts {
  std::mutex Lock;
  std::unordered_set<std::string> Texts;  // nodes stay where they are while the set grows
};

TVazCompressionArchive::TVazCompressionArchive() : FSharedItemTexts(std::make_unique<TSharedItemTexts>()) {}

// Defined here because TSharedItemTexts is complete only in this file, and a unique_ptr needs the
// complete type to delete it.
TVazCompressionArchive::~TVazCompressionArchive() = default;

// insert returns the element already there when the text is known, so two items with the user
// "root" get the same pointer. The lock covers the insert; the text itself is const and can be
// read without it.
const std::string* TVazCompressionArchive::ShareItemText(const std::string& Text) {
  std::lock_guard<std::mutex> hold(FSharedItemTexts->Lock);
  return &*FSharedItemTexts->Texts.insert(Text).first;
}

void TVazCompressionArchive::ConstructOnStream(TVazStreamHolder Volume0, int64_t VolumeMaxSize) {
  FVolumeMaxSize = VolumeMaxSize;
  if (Volume0) {
    // AddVolume takes the stream over on entry, also when it fails.
    TStream* stream = Volume0.Get();
    // The flag has to be read before SetOwned(false) clears it. From there on Volume0 merely
    // borrows, so its destructor does not free the stream a second time.
    const bool owned = Volume0.Owned();
    Volume0.SetOwned(false);
    AddVolume(stream, VolumeMaxSize, owned);
  }
  InitializeDefaults();
}

void TVazCompressionArchive::ConstructOnFile(const std::string& VolumeFileName, int64_t VolumeMaxSize,
                                             bool VolumeMask) {
  FVolumeMaxSize = VolumeMaxSize;
  // A mask adds no volume yet: AppendMissingVolumes makes the entries as they are asked for. A
  // plain file name adds one entry without a stream, and the file is opened later by
  // ProvideSideStream.
  if (VolumeMask)
    FVolumeFileNameMask = TVazVolumeMask::ParseOrRaise(VolumeFileName);
  else
    AddVolume(VolumeFileName, VolumeMaxSize);
  InitializeDefaults();
}

void TVazCompressionArchive::InitializeDefaults() {}

// The base class has no item type, so CreateItem raises unless a derived class supplies one.
TVazCompressionItemClass TVazCompressionArchive::ItemClassType() const { throw EAbstractError(); }

bool TVazCompressionArchive::SupportsNestedArchive() { return false; }

void* TVazCompressionArchive::QueryOptionInterface(const TGUID&) { return nullptr; }

int32_t TVazCompressionArchive::AddVolume(const std::string& VolumeFileName, int64_t MaxSize) {
  return AddVolume(VolumeFileName, std::string(), MaxSize);
}

int32_t TVazCompressionArchive::AddVolume(const std::string& VolumeFileName, const std::string& TmpVolumeFileName,
                                          int64_t MaxSize) {
  // Both stream holders are empty: just the names and the size limit are recorded here.
  FVolumes.push_back(std::make_unique<TVazCompressionVolume>(TVazStreamHolder(), TVazStreamHolder(), VolumeFileName,
                                                             TmpVolumeFileName, MaxSize));
  return VolumeCount() - 1;
}

int32_t TVazCompressionArchive::AddVolume(TStream* VolumeStream, int64_t MaxSize, bool OwnsStream) {
  return AddVolume(VolumeStream, nullptr, MaxSize, OwnsStream, true);
}

int32_t TVazCompressionArchive::AddVolume(TStream* VolumeStream, TStream* TmpVolumeStream, int64_t MaxSize,
                                          bool OwnsStream, bool OwnsTmpStream) {
  // Taken over first, so that a stream given away is freed also when the list cannot grow.
  TVazStreamHolder stream(VolumeStream, OwnsStream);
  TVazStreamHolder tmpStream(TmpVolumeStream, OwnsTmpStream);
  FVolumes.push_back(std::make_unique<TVazCompressionVolume>(std::move(stream), std::move(tmpStream), std::string(),
                                                             std::string(), MaxSize));
  // An empty holder cannot tell who would own a stream that comes later. These flags keep that
  // answer, and ProvideSideStream offers it to the handler when the volume has no stream.
  FVolumes.back()->FOwnsNextStream = OwnsStream;
  FVolumes.back()->FOwnsNextTmpStream = OwnsTmpStream;
  return VolumeCount() - 1;
}

void TVazCompressionArchive::ClearItems() {
  // Done for the whole list while the items are still alive. The listed entries go last, because
  // items read their values through them.
  for (const auto& item : FItems) ForgetItem(*item);
  FItems.clear();
  FListedEntries.reset();
}

// Items that still read from the old entries go through Hold first, since the move at the end
// frees those entries.
void TVazCompressionArchive::SetListedEntries(std::unique_ptr<TVazListedEntries> Entries) {
  if (FListedEntries)
    for (const auto& item : FItems)
      if (TVazListedItems::ReadsEntries(*item)) TVazListedItems::Hold(*item, false);
  FListedEntries = std::move(Entries);
}

void TVazCompressionArchive::ClearVolumes() { FVolumes.clear(); }

// Clears old results so that CheckOperationSuccess does not report a failure of an earlier
// operation; osNoOperation passes there like osOK.
void TVazCompressionArchive::ClearOperationSuccess() {
  for (auto& item : FItems) item->SetOperationSuccess(osNoOperation);
}

namespace {

// The item and what the system refused for it (its folder, its file, the move into place).
std::string WriteErrorText(const TVazCompressionItem& Item) {
  const TVazExtractionRefusal refusal = Item.ExtractionRefusal();
  const int error = Item.ExtractionError();
  // Without a refusal or an errno value there is no cause to tell, so the text stays bare and the
  // item's name is not read.
  if (refusal == erNone && error == 0) return "Write error";
  return "Write error: " + PrintableName(Item.PackedName()) + ": " +
         (refusal != erNone ? ExtractionRefusalText(refusal, "", error) : SysErrorMessage(error));
}

// For an item the system refused: the file it was to be, else its target below the
// destination, with the errno value.
[[noreturn]] void RaiseWriteError(const TVazCompressionItem& Item) {
  std::string name = Item.FileName();
  const std::string packed = Item.ValidProperties().Contains(ipPackedName) ? Item.PackedName() : std::string();
  // Only an archive that is also a TVazExtractionState knows a destination folder. For others an
  // empty file name falls through to the packed name.
  if (const auto* state = dynamic_cast<const TVazExtractionState*>(Item.Archive()); name.empty() && state)
    name = ExtractionTargetName(state->DestinationDir(), packed, Item.Directory());
  if (name.empty()) name = packed;
  throw EVazCompressionWriteError(WriteErrorText(Item), Item.ExtractionError(), name);
}

}  // namespace

// Stops at the first failed item in list order: with the results osOK, osCRCError, osDataError it
// raises "CRC error" and the third item is not reported.
void TVazCompressionArchive::CheckOperationSuccess() const {
  for (const auto& item : FItems) {
    switch (item->OperationSuccess()) {
      case osNoOperation:
      case osOK:
        continue;
      case osUnsupportedMethod:
        throw EVazCompressionError("Unsupported method");
      case osDataError:
        throw EVazCompressionError("Data error");
      case osCRCError:
        throw EVazCompressionError("CRC error");
      case osWriteError:
        // With an errno value the exception also carries the code and the file name. A refusal
        // without one still gets its own text from WriteErrorText.
        if (item->ExtractionError() != 0) RaiseWriteError(*item);
        throw EVazCompressionError(WriteErrorText(*item));
      case osUnavailable:
        throw EVazCompressionError("Unavailable data");
      case osUnexpectedEnd:
        throw EVazCompressionError("Unexpected end of data");
      case osDataAfterEnd:
        throw EVazCompressionError("There are some data after the end of the payload data");
      case osIsNotArchive:
        throw EVazCompressionError("Is not archive");
      case osHeadersError:
        throw EVazCompressionError("Headers Error");
      case osWrongPassword:
        throw EVazCompressionError("Wrong password");
      default:
        throw EVazCompressionError("Unknown error");
    }
  }
}

void TVazCompressionArchive::SelectAll() {
  for (auto& item : FItems) item->SetSelected(true);
}

void TVazCompressionArchive::UnselectAll() {
  for (auto& item : FItems) item->SetSelected(false);
}

TVazCompressionItem& TVazCompressionArchive::Items(int32_t Index) const {
  // Checked before the cast to size_t, which would turn -1 into a huge index.
  CheckListIndex(Index, ItemCount());
  return *FItems[static_cast<size_t>(Index)];
}

TVazCompressionVolume& TVazCompressionArchive::Volumes(int32_t Index) const {
  CheckListIndex(Index, VolumeCount());
  return *FVolumes[static_cast<size_t>(Index)];
}

std::unique_ptr<TStream> TVazCompressionArchive::OpenVolumeStream(const std::string& FileName) {
  return OpenAccessStream(FileName, VolumeAccess());
}

// Index counts volumes from 0 and the offset shifts it to the number used in file names: with an
// offset of 1, volume 0 is formatted as 1.
std::string TVazCompressionArchive::VolumeMaskName(int32_t Index) const {
  return FVolumeFileNameMask.Format(Index + FVolumeIndexOffset);
}

// Grows the list to Count entries and does nothing when it is long enough. With 2 volumes and a
// Count of 4 it adds entries 2 and 3, named by the mask and without streams.
void TVazCompressionArchive::AppendMissingVolumes(int32_t Count) {
  for (int32_t i = VolumeCount(); i < Count; ++i)
    FVolumes.push_back(std::make_unique<TVazCompressionVolume>(TVazStreamHolder(), TVazStreamHolder(),
                                                               VolumeMaskName(i), std::string(), FVolumeMaxSize));
}

// Pointers to members, so that ProvideSideStream runs the same code for the main stream and the
// temporary one.
const TVazVolumeSide TVazVolumeSide::Main{&TVazCompressionVolume::FStream, &TVazCompressionVolume::FFileName,
                                          &TVazCompressionVolume::FOwnsNextStream};
const TVazVolumeSide TVazVolumeSide::Tmp{&TVazCompressionVolume::FTmpStream, &TVazCompressionVolume::FTmpFileName,
                                         &TVazCompressionVolume::FOwnsNextTmpStream};

TStream* TVazCompressionArchive::ProvideVolumeStream(int32_t Index) {
  // Filled inside the opener by CreateFreshTmpFile. It stays empty when no such file was made, and
  // then the volume's temporary name is left alone.
  std::string beside;
  TStream* stream = ProvideSideStream(
      Index, FVolumeIndex, TVazVolumeSide::Main, FOnVolume, VolumeMaskName(Index),
      [this, &beside](std::string& FileName) -> std::unique_ptr<TStream> {
        TFileAttributeData st;
        // Asks about the name itself and does not follow a link, so a link is seen as one and
        // takes the write-through path below.
        const bool there = !FileName.empty() && QueryFileAttributes(FileName, st, false);
        // Links, devices and pipes are written through as they are.
        if (!WritesVolumesBeside() || FileName.empty() || (there && !S_ISREG(st.PosixAttrib)))
          return OpenVolumeStream(FileName);
        // The file that the new one replaces keeps its permissions.
        const uint32_t kept = st.PosixAttrib & 0777;
        // Without a name until it is complete (CommitVolumeFiles names it), where it can be.
        if (std::unique_ptr<TStream> unnamed = CreateUnnamedVolume(FileName, there ? &kept : nullptr)) return unnamed;
        // Reached when no file without a name could be made; this one has a name, which is kept in
        // the volume.
        std::unique_ptr<TStream> file = CreateFreshTmpFile(FileName, beside);
        if (there) SetTmpFileMode(file, beside, kept);
        return file;
      },
      [](const TVazCompressionVolume& v) { return v.FFileName; });
  // Stored after the call, because the entry for this index may have been created only during it.
  if (!beside.empty() && Index < VolumeCount()) FVolumes[static_cast<size_t>(Index)]->FTmpFileName = beside;
  return stream;
}

TStream* TVazCompressionArchive::ProvideSideStream(
    int32_t Index, int32_t& SideIndex, const TVazVolumeSide& Side, const TVazCompressionVolumeEvent& Event,
    std::string FileName, const TVazSideOpener& Open,
    const std::function<std::string(const TVazCompressionVolume&)>& ExistingName) {
  TVazCompressionVolume* volume = Index < VolumeCount() ? FVolumes[static_cast<size_t>(Index)].get() : nullptr;
  // The volume is already in use: its stream goes back to the start, and the handler is not asked
  // again. Without a stream the result is null.
  if (Index == SideIndex) {
    TStream* current = volume ? (volume->*Side.Stream).Get() : nullptr;
    if (current) current->SetPosition(0);
    return current;
  }
  // The handler sees the volume's stream and whether the volume frees it; an entry without a
  // stream yet frees what it is given, and so does a new volume of a mask.
  TStream* stream = nullptr;
  bool ownsStream = !FVolumeFileNameMask.Empty();
  if (volume) {
    const TVazStreamHolder& current = volume->*Side.Stream;
    stream = current.Get();
    ownsStream = current ? current.Owned() : volume->*Side.OwnsNext;
    FileName = ExistingName(*volume);
  }
  // The handler may change the name, the stream and the ownership; all three are used below.
  if (Event) Event(this, Index, FileName, stream, ownsStream);
  // A stream the handler swapped in replaces the volume's; the old one goes as it would.
  TVazStreamHolder held;
  // The holder is moved out so that the addresses can be compared: when the handler left the
  // stream as it was, it is not reset and simply gets the ownership flag the handler chose.
  if (volume) held = std::move(volume->*Side.Stream);
  if (stream != held.Get()) held.Reset();
  held.Accept(stream, ownsStream);
  if (volume) volume->*Side.OwnsNext = ownsStream;
  // Fills the gap below Index only. The entry for Index itself waits until there is a stream, so a
  // request that yields none adds no entry for it. With 1 volume and Index 3, entries 1 and 2 are
  // made here and 3 further down.
  if (!volume) AppendMissingVolumes(Index);
  // A file the engine opens on its own name is always the engine's to close.
  if (!held) held = Open(FileName);
  stream = held.Get();
  if (!volume && stream) {
    AppendMissingVolumes(Index + 1);
    // The list was no longer than Index, so after growing to Index + 1 its last entry is the one
    // asked for.
    volume = FVolumes.back().get();
  }
  if (volume) {
    volume->*Side.Name = FileName;
    volume->*Side.Stream = std::move(held);
  }
  // Set last: when the handler or the opener raises, the old index stays and the next request for
  // this volume starts over.
  SideIndex = Index;
  return stream;
}

int64_t TVazCompressionArchive::ProvideVolumeMaxSize(int32_t Index) {
  // The handler is asked only for a volume that is not current, so the size has to be requested
  // before ProvideVolumeStream moves on to that volume. Afterwards the stored limit is returned.
  if (Index != FVolumeIndex) {
    TVazCompressionVolume* volume = Index < VolumeCount() ? FVolumes[static_cast<size_t>(Index)].get() : nullptr;
    int64_t size = volume ? volume->FVolumeMaxSize : FVolumeMaxSize;
    if (FOnVolumeMaxSize) FOnVolumeMaxSize(this, Index, size);
    if (!volume) {
      AppendMissingVolumes(Index + 1);
      volume = FVolumes.back().get();
    }
    volume->FVolumeMaxSize = size;
  }
  return Index < VolumeCount() ? FVolumes[static_cast<size_t>(Index)]->FVolumeMaxSize : FVolumeMaxSize;
}

// Without a handler the answer is true. A handler edits FPassword in place, and its result
// decides.
bool TVazCompressionArchive::QueryOpenPassword() {
  return FOnOpenPassword ? FOnOpenPassword(this, FPassword.Edit()) : true;
}

void TVazCompressionArchive::SetArchiveDamage(std::vector<std::string> Errors, std::vector<std::string> Warnings) {
  FArchiveErrors.clear();
  FArchiveWarnings.clear();
  AddArchiveDamage(Errors, Warnings);
}

void TVazCompressionArchive::AddArchiveDamage(const std::vector<std::string>& Errors,
                                              const std::vector<std::string>& Warnings) {
  // Skips texts already in the list and keeps the order of first appearance: A, B, A is stored as
  // A, B.
  auto add = [](std::vector<std::string>& to, const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
      if (std::find(to.begin(), to.end(), text) == to.end()) to.push_back(text);
  };
  add(FArchiveErrors, Errors);
  add(FArchiveWarnings, Warnings);
}

std::string TVazCompressionArchive::ArchiveErrorText() const {
  std::string text;
  // The separator is added only once there is text: errors A and B give "A; B", and no errors give
  // an empty string.
  for (const std::string& error : FArchiveErrors) text += (text.empty() ? "" : "; ") + error;
  return text;
}

// Warnings alone do not raise.
void TVazCompressionArchive::CheckArchiveDamage() const {
  if (!FArchiveErrors.empty()) throw EVazCompressionDamaged(ArchiveErrorText());
}

bool TVazCompressionArchive::NotifyProgress(int64_t Value, int64_t MaxValue) {
  if (FOnProgress) FOnProgress(this, Value, MaxValue);
  // Asked after the handler has run, so a cancel made inside it takes effect in this very call.
  // False tells the caller to stop.
  return !CancelCurrentOperation();
}

bool TVazCompressionArchive::NotifyRatio(int64_t InSize, int64_t OutSize) {
  if (FOnRatio) FOnRatio(this, InSize, OutSize);
  return !CancelCurrentOperation();
}

std::string TVazCompressionArchive::RebasePath(const std::string& Path, const std::string& OldBase,
                                               const std::string& NewBase) {
  // The delimiter keeps the new base and the relative part from running together: /a/b/c.txt moved
  // from /a/ to /x becomes /x/b/c.txt.
  return CanonicalPath(IncludeTrailingPathDelimiter(NewBase) + ExtractRelativePath(OldBase, Path));
}

// The new item knows this archive but is not in its list until AppendToItemList takes it.
std::unique_ptr<TVazCompressionItem> TVazCompressionArchive::CreateItem() { return ItemClassType()(this); }

// Appends without looking at names; the duplicate policy belongs to AppendItem of the compressing
// archive.
int32_t TVazCompressionArchive::AppendToItemList(std::unique_ptr<TVazCompressionItem> Item) {
  FItems.push_back(std::move(Item));
  return ItemCount() - 1;
}

void TVazCompressionArchive::DeleteFromItemList(int32_t Index) {
  CheckListIndex(Index, ItemCount());
  // Must come before the erase, which frees the item. Items behind it then move down by one, so
  // indexes kept by a caller no longer fit.
  ForgetItem(*FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
}

// Compares addresses one by one, so the cost grows with the list; -1 means the item is not in it.
int32_t TVazCompressionArchive::IndexOfItem(const TVazCompressionItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace vaz
