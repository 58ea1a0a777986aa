#pragma once
// What the decompress and the update archive share for listing and extraction: the six
// fields, the busy guard and the choice of each item's target. Both archive branches inherit
// it beside their own base, since the update archive is a compress archive too.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vazarchive/Export.h>
#include <vazarchive/model/ArchiveEvents.h>
#include <vazarchive/model/CompressionItem.h>
#include <vazarchive/platform/Stream.h>

namespace vaz {

class TVazCompressionArchive;
class TVazTargetFolders;

// Frees the destination's folders where their type is known (the model's own).
struct VAZ_API TVazTargetFoldersRelease {
  void operator()(TVazTargetFolders* Folders) const noexcept;
};

// What decompress and update archives share for extraction: OnExtract, OnExistingTarget and the
// destination of the running extraction.
class VAZ_API TVazExtractionState {
 public:
  TVazExtractionState();

  // "Operation is not supported while decompressing" while an extraction runs. Every
  // extraction starts with it, so it also forgets what the last one learnt of the disk.
  void GuardNotDecompressing() const;
  bool Decompressing() const { return FDecompressing.load(); }
  bool Listing() const { return FListing.load(); }

  const TVazCompressionExtractEvent& OnExtract() const { return FOnExtract; }
  void SetOnExtract(TVazCompressionExtractEvent Value) { FOnExtract = std::move(Value); }
  const TVazExistingTargetEvent& OnExistingTarget() const { return FOnExistingTarget; }
  void SetOnExistingTarget(TVazExistingTargetEvent Value) { FOnExistingTarget = std::move(Value); }
  const std::string& DestinationDir() const { return FDestinationDir; }
  bool AutoCreateSubDir() const { return FAutoCreateSubDir; }
  int32_t ExtractingAllIndex() const { return FExtractingAllIndex.load(); }

  // How many handlers extract at once, each over its own view of the volumes, for archives
  // whose items or blocks decode apart (zip, 7z that is not solid or has several blocks):
  // 0 (the default) lets the engine choose from the cores, the size of the work and the
  // memory each handler needs; 1 extracts on one handler, every item in the archive's order.
  // With more than one, OnExtract, OnExistingTarget, OnProgress and OnRatio are still called
  // one at a time (CurrentItemIndex is the item each call concerns), progress counts all
  // handlers, and a cancellation stops them all; but items finish in no fixed order, so
  // streams that OnExtract hands out get their data concurrently (each one in order). An
  // archive class with IVazArchiveNumberOfThreads gives the number with a value above 1.
  uint32_t ExtractionWorkers() const { return FExtractionWorkers; }
  void SetExtractionWorkers(uint32_t Value) {
    GuardNotDecompressing();
    FExtractionWorkers = Value;
  }

  // Whether an extraction works out each item's target below the destination (true, the
  // default). Without, OnExtract is asked for every item with the name and stream the item
  // already has (none, unless given beforehand), no name is refused and nothing on disk is
  // looked at for it: for runs that send the data elsewhere, such as a test into counting
  // streams. A name the handler gives is taken as it is, as any name it chooses.
  bool WorksOutTargets() const { return FWorksOutTargets; }
  void SetWorksOutTargets(bool Value) {
    GuardNotDecompressing();
    FWorksOutTargets = Value;
  }

 protected:
  // The target of item Index below FDestinationDir (a relative one taken from the working
  // folder), unless FileName or Stream already name one or WorksOutTargets is off; then OnExtract; then, unless the
  // handler gave a stream, the place on disk: the folders (made when FAutoCreateSubDir) and,
  // for a file, a fresh temporary file beside the target that takes the target's name only
  // when its data is complete (the item's ApplyFileTimes). False, with nothing created and
  // the reason noted in the item, for a name that ExtractionNameRefusal refuses (OnExtract is
  // not called then), for a link on the way that leads out of the destination, for a clash
  // with what is on disk or a refusal of the system (these also set the item's outcome to
  // osWriteError), for a target that is a file of the archive itself, and for an existing
  // target that OnExistingTarget keeps. An item with no name at all (the one stream of a
  // nameless gzip read from a pipe) has no target of its own: OnExtract may give one.
  bool PrepareTarget(TVazCompressionArchive& Archive, int32_t Index, std::string& FileName, TStream*& Stream,
                     bool& OwnsStream);
  // Around every extraction: notes the archive's own files (never a target), and at the end
  // gives the folders made their modes and times and lets go of the folders held.
  void BeginExtraction(const TVazCompressionArchive& Archive);
  void EndExtraction() noexcept;

  TVazCompressionExtractEvent FOnExtract;
  TVazExistingTargetEvent FOnExistingTarget;
  bool FAutoCreateSubDir = false;
  std::atomic<bool> FDecompressing{false};
  std::atomic<bool> FListing{false};
  std::string FDestinationDir;
  std::atomic<int32_t> FExtractingAllIndex{-1};
  uint32_t FExtractionWorkers = 0;
  bool FWorksOutTargets = true;
  // The destination's folders while an extraction runs, and the archive's own files
  // (device, inode), which no item may replace.
  std::unique_ptr<TVazTargetFolders, TVazTargetFoldersRelease> FFolders;
  std::vector<std::pair<uint64_t, uint64_t>> FArchiveFiles;  // device and file number
  bool FArchiveFilesKnown = false;

 private:
  bool PlaceOnDisk(TVazCompressionArchive& Archive, int32_t Index, TVazCompressionItem& Item, std::string& FileName,
                   const std::string* Relative, TStream*& Stream, bool& OwnsStream);
};

// Why packed name Name gets no target below a destination folder; erNone when it gets one.
// Refused: a name that starts with '/' or whose canonical form starts with a '..' component;
// a name holding a control character (0x00-0x1F, 0x7F) in any component, since such a name
// cannot be shown or typed faithfully; and, for a file (Directory false), a name whose last
// component is empty, "." or "..", which names a folder (a file "." would be the destination
// itself); and a name with a component longer than NAME_MAX bytes. '\' is an ordinary
// character. Looks at the text alone.
VAZ_API TVazExtractionRefusal ExtractionNameRefusal(std::string_view Name, bool Directory);

// The rules Windows adds, which ExtractionNameRefusal applies there: '\' and '/' both
// separate folders, so a name that starts with either (a UNC or "\\?\" path, a rooted one) or
// with a drive ("C:"), or that leads out with '..' through either, leads outside
// (erLeadsOutside); a ':' elsewhere (an alternate data stream), a reserved device name as a
// component (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension), a component
// that ends in '.' or ' ' (Windows strips them, so "a." is "a" and ".. " is ".."), one of
// the characters < > " | ? *, or a '\' that is left (the engine's names separate with '/')
// is erWindowsName. Pure text rules, the same on every system.
VAZ_API TVazExtractionRefusal WindowsNameRefusal(std::string_view Name);

// The target of packed name Name below DestinationDir, or empty when ExtractionNameRefusal
// refuses it or the target would be PATH_MAX bytes or longer (erNameTooLong). DestinationDir
// may be relative (taken from the working folder).
VAZ_API std::string ExtractionTargetName(const std::string& DestinationDir, const std::string& Name, bool Directory = false);

// The mode an extracted file or folder gets: the archive's (the POSIX mode, else the read-only
// attribute taken from the default), set-user-id and set-group-id dropped (an archive must not
// hand out privileges), the sticky bit kept for folders only, and Umask taken away.
VAZ_API mode_t ExtractedMode(const TVazCompressionItem& Item, bool Directory, mode_t Umask);

// The reason in words for messages, e.g. "the name leads outside /out" (the folder shown
// through PrintableName), with the system's reason for Error when it is not 0; empty for
// erNone.
VAZ_API std::string ExtractionRefusalText(TVazExtractionRefusal Reason, std::string_view DestinationDir, int Error = 0);

// Text for messages with control characters (and bytes that are no UTF-8) shown as escapes
// ("\n", "\x1B", "\u009B"): a name taken from an archive must not drive the terminal or start
// a line of its own. Other text, '\' included, is shown as it is.
VAZ_API std::string PrintableName(std::string_view Name);

}  // namespace vaz
