#pragma once
// Opening, listing and extracting through a library handler: what the decompress and the
// update archive share. The archive classes keep their own steps (which stream to open, which
// busy guards apply); the rest is here, once.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "SevenzipHandler.h"
#include "SplitStream.h"
#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/CompressionArchive.h>
#include "ComPtr.h"
#include "Interfaces.h"

namespace vaz {

// A splitting stream whose volumes are the archive's (ProvideVolumeStream, ProvideVolumeMaxSize).
std::unique_ptr<TVazDynamicSplitStream> ArchiveVolumeStream(TVazCompressionArchive& Archive, bool ForcePosition);

// The stream of an archive made on one stream that goes one way (a pipe: Sequential), with
// no volume limit; nullptr for every other archive. Such an archive is read or written in one
// pass, through adapters that offer the library no seeking.
TStream* SequentialVolumeStream(const TVazCompressionArchive& Archive);

// Hands the settings to Handler and opens it over Stream with an open callback; the result
// goes through CheckSevenzipResult (S_OK and E_ABORT pass). What the handler found wrong with
// the archive replaces the archive's ArchiveErrors and ArchiveWarnings.
// The stream and the callback keep their failures in Failures, and a failed opening raises
// what they kept in place of the library's bare result code.
void OpenSevenzipArchive(TVazCompressionArchive& Archive, IInArchive* Handler, TComPtr<TVazSevenzipInStream> Stream,
                         const TVazKeptFailures& Failures);
// The same over a stream that goes one way, for the handlers that read in one pass;
// EVazCompressionError naming the format when the handler cannot.
// Adapter receives the adapter the handler reads through.
void OpenSevenzipArchiveInOnePass(TVazCompressionArchive& Archive, IInArchive* Handler, TStream& Stream,
                                  TComPtr<TVazSevenzipSequentialInStream>& Adapter, const TVazKeptFailures& Failures);

// Fills Item from entry Entry of the opened Handler.
void LoadSevenzipItem(IInArchive* Handler, UInt32 Entry, TVazCompressionItem& Item);

// Makes and fills one item per entry of the opened Handler, in the library's order.
void ListSevenzipArchive(TVazCompressionArchive& Archive, IInArchive* Handler,
                         const std::function<void(std::unique_ptr<TVazCompressionItem>)>& Append);

// Extracts the selected items (All: every item, each marked selected) of the opened Handler,
// then raises for the first item that failed, else for the archive's errors (what it had and
// what the extraction found). Only items that stand for an entry of the
// handler are passed to it, by their entry number and in ascending order, as the library
// requires; items added since the listing have nothing to extract. The callbacks keep their
// failures in Failures, where the stream the handler was opened over keeps its own; a failed
// extraction raises what they kept in place of the library's result code.
// Opened in one pass with its items not known (a tar), every entry is extracted as the handler
// reaches it, each first made an item by LearnEntry, which returns its index.
void ExtractSevenzipItems(TVazCompressionArchive& Archive, IInArchive* Handler, const TVazKeptFailures& Failures,
                          bool All, const std::function<int32_t(UInt32 Entry)>& LearnEntry);

// The steps around listing and extraction, on the fields of either archive branch. A friend
// of the archive classes that use it.
struct TVazSevenzipReading {
  template <class TArchive>
  static void List(TArchive& Archive) {
    GuardBusy(Archive);
    TFlag listing(Archive.FListing);
    Archive.ClearItems();
    Archive.OpenInArchive();
    ListSevenzipArchive(Archive, SevenzipInArchive(Archive).Get(),
                        [&](std::unique_ptr<TVazCompressionItem> Item) { Archive.AppendToItemList(std::move(Item)); });
    Archive.CheckArchiveDamage();
  }

  template <class TArchive>
  static void Extract(TArchive& Archive, const std::string& DestinationDir, bool AutoCreateSubDir, bool All) {
    GuardBusy(Archive);
    Archive.FDestinationDir = DestinationDir;
    if (!DestinationDir.empty() && DestinationDir.back() != '/') Archive.FDestinationDir += '/';
    Archive.FAutoCreateSubDir = AutoCreateSubDir;
    Archive.FDecompressing = true;
    if (All) Archive.FExtractingAllIndex = 0;
    auto close = [&] {
      // However the extraction ended: the next one works out its own targets.
      for (int32_t i = 0; i < Archive.ItemCount(); ++i) Archive.Items(i).EndExtraction();
      Archive.FDestinationDir.clear();
      Archive.EndExtraction();
      Archive.FDecompressing = false;
      if (All) Archive.FExtractingAllIndex = -1;
      Archive.SetCurrentItemIndex(-1);
    };
    try {
      Archive.BeginExtraction(Archive);
      Archive.OpenInArchive();
      IInArchive* handler = SevenzipInArchive(Archive).Get();
      ExtractSevenzipItems(Archive, handler, Archive.Handler().Failures, All, [&](UInt32 Entry) {
        // The new item is filled in before it takes part in the extraction.
        std::unique_ptr<TVazCompressionItem> item = Archive.CreateItem();
        Archive.FDecompressing = false;
        try {
          LoadSevenzipItem(handler, Entry, *item);
          item->SetSelected(true);
        } catch (...) {
          Archive.FDecompressing = true;
          throw;
        }
        Archive.FDecompressing = true;
        return Archive.AppendToItemList(std::move(item));
      });
    } catch (...) {
      close();
      throw;
    }
    close();
  }

 private:
  template <class TArchive>
  static void GuardBusy(const TArchive& Archive) {
    Archive.GuardNotDecompressing();
    if constexpr (std::is_base_of_v<TVazCompressArchive, TArchive>) Archive.GuardNotCompressing();
  }

  // Set for the scope, also when it is left by an error.
  struct TFlag {
    explicit TFlag(std::atomic<bool>& F) : Flag(F) { Flag = true; }
    ~TFlag() { Flag = false; }
    std::atomic<bool>& Flag;
  };
};

}  // namespace vaz
