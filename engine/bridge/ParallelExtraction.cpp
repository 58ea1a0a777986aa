#include "ParallelExtraction.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "ExtractedFile.h"
#include "ExtractionGate.h"
#include "ListedItems.h"
#include "ResultCheck.h"
#include "SevenzipExtractCallback.h"
#include "SevenzipHandler.h"
#include "SevenzipInStream.h"
#include "SevenzipOpenCallback.h"
#include "SplitStream.h"
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/formats/OptionInterfaces.h>
#include "FileAttributes.h"
#include "FileModes.h"
#include "PathNames.h"
#include "ComPtr.h"
#include "PropIds.h"
#include "Values.h"

namespace vaz {

namespace {

// Past this many the measured extraction of small and of large files gains no more.
constexpr uint32_t kMostWorkers = 8;
// What one more handler holds: its own state, and its parsed directory per entry.
constexpr uint64_t kHandlerBytes = 1 << 20;
constexpr uint64_t kEntryBytes = 330;
// For all the handlers beyond the first.
constexpr uint64_t kMemoryBudget = 56ull << 20;
// The work of an item beside its bytes (its file made, timed and named), in bytes' worth.
constexpr uint64_t kItemWeight = 32 * 1024;
// Opening one more handler, once and per entry of the archive, in the same measure; a handler
// is opened only when its share of the work is at least twice that.
constexpr uint64_t kOpenWeight = 256 * 1024;
constexpr uint64_t kOpenWeightPerEntry = 1024;
// How far into a file the library looks for a signature, as on the first opening.
constexpr UInt64 kMaxCheckStartPosition = 4 * 1024 * 1024;

// Entries First to First + Count - 1 of the selected ones, decoded together (a 7z block).
struct TUnit {
  size_t First = 0, Count = 0;
  UInt64 Size = 0, Weight = 0;
};

bool IsFormat(const TVazCompressionArchive& Archive, uint8_t Id) {
  return Archive.ClassInfo().ArchiveCLSID == SevenzipFormatClassId(Id);
}

// The number asked for, else the cores up to kMostWorkers; Chosen tells which.
uint32_t WantedWorkers(TVazSevenzipDecompressArchive& Archive, bool& Chosen) {
  Chosen = false;
  if (const uint32_t workers = Archive.ExtractionWorkers()) return workers;
  if (auto* threads = Supports<IVazArchiveNumberOfThreads>(Archive); threads && threads->GetNumberOfThreads() > 1)
    return threads->GetNumberOfThreads();
  Chosen = true;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
}

// The volumes as files, read once before the other handlers start: the first handler may
// extend the archive's volume list while it reads.
struct TVolumeFiles {
  std::vector<std::string> Names;
  std::vector<int64_t> MaxSizes;
  int64_t Beyond = 0;  // the size limit of volumes past the last
};

// Nothing when a volume is no plain file of its own.
std::optional<TVolumeFiles> VolumeFiles(const TVazCompressionArchive& Archive) {
  TVolumeFiles files;
  for (int32_t i = 0; i < Archive.VolumeCount(); ++i) {
    const TVazCompressionVolume& volume = Archive.Volumes(i);
    if (volume.FileName().empty()) return std::nullopt;
    TFileAttributeData data;
    // The reader may have asked for one more than there are.
    if (!QueryFileAttributes(volume.FileName(), data)) break;
    // A pipe or a device cannot be read a second time.
    const uint32_t type = data.PosixAttrib & S_IFMT;
    if ((data.Attributes & 0x10) || (type != 0 && type != S_IFREG)) return std::nullopt;
    files.Names.push_back(volume.FileName());
    files.MaxSizes.push_back(volume.VolumeMaxSize());
  }
  if (files.Names.empty()) return std::nullopt;
  files.Beyond = Archive.VolumeMaxSize();
  return files;
}

// Items whose order on disk matters: links, made when their item completes and followed by
// later names, and two items with one name, of which the later one wins.
bool NeedsArchiveOrder(const TVazCompressionArchive& Archive, const std::vector<UInt32>& Entries,
                       const std::vector<int32_t>& ItemOfEntry) {
  std::unordered_set<std::string> names;
  names.reserve(Entries.size());
  for (const UInt32 entry : Entries) {
    const TVazCompressionItem& item = Archive.Items(ItemOfEntry[entry]);
    const TVazCompressionItemProperties valid = item.ValidProperties();
    if (ExtractedFileType(item) == S_IFLNK || (valid.Contains(ipLink) && !item.Link().empty()) ||
        !item.HardLink().empty())
      return true;
    if (valid.Contains(ipPackedName) && !names.insert(CanonicalPath(item.PackedName())).second) return true;
  }
  return false;
}

std::vector<TUnit> Units(const TVazCompressionArchive& Archive, IInArchive* Handler, const std::vector<UInt32>& Entries,
                         const std::vector<int32_t>& ItemOfEntry, bool ByBlock) {
  std::vector<TUnit> units;
  // The block of the last unit; -1 while it holds only entries with no data (folders, empty
  // files), which lie between the files of a block in the archive's order. They go with the
  // unit they meet, so that a block is never split: each part of a block would be decoded
  // from the block's start on a handler of its own.
  int64_t unitBlock = -1;
  for (size_t i = 0; i < Entries.size(); ++i) {
    const TVazCompressionItem& item = Archive.Items(ItemOfEntry[Entries[i]]);
    const UInt64 size =
        item.ValidProperties().Contains(ipFileSize) && item.FileSize() > 0 ? static_cast<UInt64>(item.FileSize()) : 0;
    int64_t block = -1;
    if (ByBlock) {
      TPropVariant value;
      if (Handler->GetProperty(Entries[i], kpidBlock, value.Put()) == S_OK && value.Type() == VT_UI4)
        block = value.Value().ulVal;
    }
    const bool joins = ByBlock && !units.empty() && (block < 0 || unitBlock < 0 || block == unitBlock);
    if (!joins) {
      units.push_back(TUnit{i, 0, 0, 0});
      unitBlock = block;
    } else if (block >= 0) {
      unitBlock = block;
    }
    TUnit& unit = units.back();
    ++unit.Count;
    unit.Size += size;
    unit.Weight += size + kItemWeight;
  }
  return units;
}

// Hands out runs of units, large at first and smaller towards the end, so that the slots
// finish together.
class TRunQueue {
 public:
  TRunQueue(const std::vector<TUnit>& Units, size_t Slots) : FUnits(Units), FSlots(Slots) {
    for (const TUnit& unit : FUnits) FLeft += unit.Weight;
  }

  struct TRun {
    size_t First = 0, Count = 0;  // of the selected entries
    UInt64 Size = 0;
  };

  std::optional<TRun> Next() {
    std::lock_guard<std::mutex> lock(FLock);
    if (FNext >= FUnits.size()) return std::nullopt;
    const UInt64 want = std::max<UInt64>(FLeft / (FSlots * 3), 1);
    TRun run;
    run.First = FUnits[FNext].First;
    UInt64 weight = 0;
    while (FNext < FUnits.size() && (weight == 0 || weight + FUnits[FNext].Weight <= want)) {
      weight += FUnits[FNext].Weight;
      run.Count += FUnits[FNext].Count;
      run.Size += FUnits[FNext].Size;
      ++FNext;
    }
    FLeft -= weight;
    return run;
  }

 private:
  std::mutex FLock;
  const std::vector<TUnit>& FUnits;
  const size_t FSlots;
  size_t FNext = 0;
  UInt64 FLeft = 0;
};

// Another handler of the archive's format, opened over the same volume files through streams
// of its own; nothing when it does not open as the first one did. What its streams raise
// while it opens is its own affair (the others do its work); afterwards they keep their
// failures in Failures.
TComPtr<IInArchive> OpenAnotherHandler(TVazSevenzipDecompressArchive& Archive, const TGUID& ClassId,
                                       const TVolumeFiles& Files, UInt32 Entries, const TVazKeptFailures& Failures) {
  TComPtr<IInArchive> handler = CreateSevenzipHandler<IInArchive>(ClassId, kNoInArchiveMessage);
  auto opened = std::make_shared<std::vector<std::unique_ptr<TStream>>>(Files.Names.size());
  auto split = std::make_unique<TVazDynamicSplitStream>(false);
  split->SetOnVolume([opened, names = Files.Names](int32_t Index) -> TStream* {
    if (Index < 0 || static_cast<size_t>(Index) >= names.size()) return nullptr;
    std::unique_ptr<TStream>& stream = (*opened)[static_cast<size_t>(Index)];
    if (!stream) stream = std::make_unique<TFileStream>(names[static_cast<size_t>(Index)], TFileMode::fmOpenRead);
    return stream.get();
  });
  split->SetOnVolumeMaxSize([sizes = Files.MaxSizes, beyond = Files.Beyond](int32_t Index) {
    return Index >= 0 && static_cast<size_t>(Index) < sizes.size() ? sizes[static_cast<size_t>(Index)] : beyond;
  });
  TComPtr<TVazSevenzipInStream> stream(new TVazSevenzipInStream(std::move(split)));
  TComPtr<IArchiveOpenCallback> callback(new TVazSevenzipOpenCallback(&Archive, Files.Names.front()));
  const UInt64 maxCheckStart = kMaxCheckStartPosition;
  UInt32 count = 0;
  if (handler->Open(stream.Get(), &maxCheckStart, callback.Get()) != S_OK ||
      handler->GetNumberOfItems(&count) != S_OK || count != Entries)
    return {};
  stream->KeepFailuresIn(Failures);
  return handler;
}

// While the runs go on: the archive's extraction and target events are called one at a
// time, each with its item as the current one. Put back as they were at the end.
class TSerializedEvents {
 public:
  TSerializedEvents(TVazSevenzipDecompressArchive& Archive, std::mutex& Lock)
      : FArchive(Archive), FExtract(Archive.OnExtract()), FExisting(Archive.OnExistingTarget()) {
    if (FExtract)
      FArchive.SetOnExtract([this, &Lock](TVazCompressionArchive* Sender, int32_t Index, std::string& FileName,
                                          TStream*& Stream, bool& OwnsStream) {
        TVazEventHold hold(Lock);
        FArchive.SetCurrentItemIndex(Index);
        return FExtract(Sender, Index, FileName, Stream, OwnsStream);
      });
    if (FExisting)
      FArchive.SetOnExistingTarget([this, &Lock](TVazCompressionArchive* Sender, int32_t Index,
                                                 const std::string& Target, TVazExistingTarget Existing,
                                                 std::string& NewName) {
        TVazEventHold hold(Lock);
        FArchive.SetCurrentItemIndex(Index);
        return FExisting(Sender, Index, Target, Existing, NewName);
      });
  }
  ~TSerializedEvents() {
    FArchive.SetOnExtract(std::move(FExtract));
    FArchive.SetOnExistingTarget(std::move(FExisting));
  }
  TSerializedEvents(const TSerializedEvents&) = delete;
  TSerializedEvents& operator=(const TSerializedEvents&) = delete;

 private:
  TVazSevenzipDecompressArchive& FArchive;
  TVazCompressionExtractEvent FExtract;
  TVazExistingTargetEvent FExisting;
};

}  // namespace

std::optional<HRESULT> ExtractInParallel(TVazCompressionArchive& Archive, IInArchive* Handler,
                                         const std::vector<UInt32>& Entries, const std::vector<int32_t>& ItemOfEntry,
                                         const TVazKeptFailures& Failures, TVazArchiveDamage& Damage) {
  auto* reader = dynamic_cast<TVazSevenzipDecompressArchive*>(&Archive);
  if (!reader || Entries.size() < 2) return std::nullopt;
  const bool zip = IsFormat(Archive, 0x01);
  if (!zip && !IsFormat(Archive, 0x07)) return std::nullopt;
  bool chosen = false;
  uint32_t workers = WantedWorkers(*reader, chosen);
  if (workers < 2 || !Archive.ArchiveErrors().empty()) return std::nullopt;
  const std::optional<TVolumeFiles> files = VolumeFiles(Archive);
  if (!files || NeedsArchiveOrder(Archive, Entries, ItemOfEntry)) return std::nullopt;

  const std::vector<TUnit> units = Units(Archive, Handler, Entries, ItemOfEntry, !zip);
  UInt64 weight = 0, size = 0;
  for (const TUnit& unit : units) weight += unit.Weight, size += unit.Size;
  const UInt64 entries = ItemOfEntry.size();
  const UInt64 openWeight = kOpenWeight + entries * kOpenWeightPerEntry;
  const UInt64 handlerBytes = kHandlerBytes + entries * kEntryBytes;
  // A number asked for is taken as it is, as far as there are runs and memory for it.
  workers = static_cast<uint32_t>(std::min<UInt64>({workers, units.size(), 1 + kMemoryBudget / handlerBytes}));
  if (chosen) workers = static_cast<uint32_t>(std::min<UInt64>(workers, weight / (2 * openWeight)));
  if (workers < 2) return std::nullopt;
  // The workers, and the events they call, read nothing from the archive's own handler, which
  // extracts beside them: every item holds its values until the extraction ends.
  for (int32_t i = 0; i < Archive.ItemCount(); ++i) TVazListedItems::Hold(Archive.Items(i), true);

  TVazExtractionGate gate(Archive, workers, size);
  TSerializedEvents events(*reader, gate.Events());
  TRunQueue queue(units, workers);
  std::mutex outcomeLock;
  HRESULT outcome = S_OK;
  auto fail = [&](HRESULT Result) {
    {
      std::lock_guard<std::mutex> lock(outcomeLock);
      // A run stopped because another failed says nothing of its own.
      if (Failed(Result) && (outcome == S_OK || outcome == E_ABORT)) outcome = Result;
    }
    gate.Stop();
  };
  auto runs = [&](size_t Slot, IInArchive* OwnHandler) {
    while (!gate.Stopped()) {
      const std::optional<TRunQueue::TRun> run = queue.Next();
      if (!run) return;
      const std::vector<UInt32> indices(Entries.begin() + static_cast<std::ptrdiff_t>(run->First),
                                        Entries.begin() + static_cast<std::ptrdiff_t>(run->First + run->Count));
      TComPtr<TVazSevenzipExtractCallback> callback(
          new TVazSevenzipExtractCallback(&Archive, &ItemOfEntry, TVazExtractionSlot{&gate, Slot, run->Size}));
      callback->KeepFailuresIn(Failures);
      const HRESULT result = OwnHandler->Extract(indices.data(), static_cast<UInt32>(indices.size()), 0, callback.Get());
      if (Failed(result)) {
        callback->RemoveUnfinishedItem();
        fail(result);
        return;
      }
    }
  };
  const TGUID classId = reader->ArchiveCLSID();
  std::vector<TVazArchiveDamage> found(workers);
  std::vector<std::thread> threads;
  // What the engine raises on the threads, beside the library's calls, is kept as theirs is.
  auto guarded = [&](auto&& Body) {
    const HRESULT result = SafeCall(Body, *Failures);
    if (Failed(result)) fail(result);
  };
  for (uint32_t slot = 1; slot < workers; ++slot) {
    try {
      threads.emplace_back([&, slot] {
        guarded([&] {
          TComPtr<IInArchive> own =
              OpenAnotherHandler(*reader, classId, *files, static_cast<UInt32>(entries), Failures);
          // The others do the work of one that could not open.
          if (!own) return;
          runs(slot, own.Get());
          found[slot] = ReadArchiveDamage(own.Get(), -1);
        });
      });
    } catch (const std::system_error&) {
      break;  // no more threads: those started do the work
    }
  }
  guarded([&] { runs(0, Handler); });
  for (std::thread& thread : threads) thread.join();
  gate.Flush();
  for (const TVazArchiveDamage& damage : found) {
    for (const std::string& text : damage.Errors)
      if (std::find(Damage.Errors.begin(), Damage.Errors.end(), text) == Damage.Errors.end()) Damage.Errors.push_back(text);
    for (const std::string& text : damage.Warnings)
      if (std::find(Damage.Warnings.begin(), Damage.Warnings.end(), text) == Damage.Warnings.end())
        Damage.Warnings.push_back(text);
  }
  return outcome;
}

}  // namespace vaz
