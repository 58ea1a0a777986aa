#pragma once
// What the decompress and the update archive share for listing and extraction: the six
// fields, the busy guard and the choice of each item's target. Both archive branches inherit
// it beside their own base, since the update archive is a compress archive too.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include <vazarchive/model/ArchiveEvents.h>
#include <vazarchive/model/CompressionItem.h>
#include <vazarchive/platform/Stream.h>

namespace vaz {

class TVazCompressionArchive;

class TVazExtractionState {
 public:
  // "Operation is not supported while decompressing" while an extraction runs. Every
  // extraction starts with it, so it also forgets what the last one learnt of the disk.
  void GuardNotDecompressing() const;
  bool Decompressing() const { return FDecompressing.load(); }
  bool Listing() const { return FListing.load(); }

  const TVazCompressionExtractEvent& OnExtract() const { return FOnExtract; }
  void SetOnExtract(TVazCompressionExtractEvent Value) { FOnExtract = std::move(Value); }
  const std::string& DestinationDir() const { return FDestinationDir; }
  bool AutoCreateSubDir() const { return FAutoCreateSubDir; }
  int32_t ExtractingAllIndex() const { return FExtractingAllIndex; }

 protected:
  // The target of item Index below FDestinationDir (a relative one taken from the working
  // folder), unless FileName or Stream already name one; then OnExtract; then the folders.
  // False, with nothing created and the reason noted in the item, for a name that
  // ExtractionNameRefusal refuses (OnExtract is not called then), and for a target of the
  // engine's own that a symbolic link on disk would take out of the destination (checked
  // after OnExtract, and only when the engine itself is to create the file: a handler that
  // hands in a stream writes nowhere on disk).
  bool PrepareTarget(TVazCompressionArchive& Archive, int32_t Index, std::string& FileName, TStream*& Stream,
                     bool& OwnsStream);

  TVazCompressionExtractEvent FOnExtract;
  bool FAutoCreateSubDir = false;
  std::atomic<bool> FDecompressing{false};
  std::atomic<bool> FListing{false};
  std::string FDestinationDir;
  int32_t FExtractingAllIndex = -1;
  // The folder below the destination that the running extraction last found free of links:
  // items come folder by folder, and the engine makes no links, so the next item there needs
  // a look at its own name only. Forgotten when the extraction ends (the disk may change
  // before the next one).
  std::string FLinkFreeFolder;
};

// Why packed name Name gets no target below a destination folder; erNone when it gets one.
// Refused: a name that starts with '/' or whose canonical form starts with a '..' component;
// a name holding a control character (0x00-0x1F, 0x7F) in any component, since such a name
// cannot be shown or typed faithfully; and, for a file (Directory false), a name whose last
// component is empty, "." or "..", which names a folder (a file "." would be the destination
// itself); and a name with a component longer than NAME_MAX bytes. '\' is an ordinary
// character. Looks at the text alone.
TVazExtractionRefusal ExtractionNameRefusal(std::string_view Name, bool Directory);

// The target of packed name Name below DestinationDir, or empty when ExtractionNameRefusal
// refuses it or the target would be PATH_MAX bytes or longer (erNameTooLong). DestinationDir
// may be relative (taken from the working folder).
std::string ExtractionTargetName(const std::string& DestinationDir, const std::string& Name, bool Directory = false);

// True when Target, a path below DestinationDir, would lead out of it on disk: some existing
// component of it below the folder is a symbolic link (dangling or not) that the system
// would follow to a place outside DestinationDir, or links nest too deep to tell. Links of
// DestinationDir itself are the caller's and followed. Costs one lstat per component below
// the folder when no link is met.
bool LinkLeadsOutside(const std::string& DestinationDir, const std::string& Target);

// The reason in words for messages, e.g. "the name leads outside /out" (the folder shown
// through PrintableName); empty for erNone.
std::string ExtractionRefusalText(TVazExtractionRefusal Reason, std::string_view DestinationDir);

// Text for messages with control characters (and bytes that are no UTF-8) shown as escapes
// ("\n", "\x1B", "\u009B"): a name taken from an archive must not drive the terminal or start
// a line of its own. Other text, '\' included, is shown as it is.
std::string PrintableName(std::string_view Name);

}  // namespace vaz
