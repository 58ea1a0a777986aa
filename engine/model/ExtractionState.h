#pragma once
// What the decompress and the update archive share for listing and extraction: the six
// fields, the busy guard and the choice of each item's target. Both archive branches inherit
// it beside their own base, since the update archive is a compress archive too.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/model/ArchiveEvents.h"
#include "platform/Stream.h"

namespace vaz {

class TVazCompressionArchive;

class TVazExtractionState {
 public:
  // "Operation is not supported while decompressing" while an extraction runs.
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
  // False, with nothing created, for a name that would leave the destination.
  bool PrepareTarget(TVazCompressionArchive& Archive, int32_t Index, std::string& FileName, TStream*& Stream,
                     bool& OwnsStream);

  TVazCompressionExtractEvent FOnExtract;
  bool FAutoCreateSubDir = false;
  std::atomic<bool> FDecompressing{false};
  std::atomic<bool> FListing{false};
  std::string FDestinationDir;
  int32_t FExtractingAllIndex = -1;
};

// The target of packed name Name below DestinationDir, or empty when Name starts with '/' or
// leads out of it with '..'. DestinationDir may be relative (taken from the working folder).
std::string ExtractionTargetName(const std::string& DestinationDir, const std::string& Name);

}  // namespace vaz
