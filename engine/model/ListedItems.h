#pragma once
// The entries of a listing as their items see them. An item made for an entry holds its number,
// which properties the entry has, and only the values it is given; it reads the others from
// the archive's listed entries when they are asked for. Private to the engine.
#include <cstdint>
#include <string>

#include <vazarchive/model/CompressionItem.h>

namespace vaz {

// The hard link, read as a text beside the twenty properties.
inline constexpr int kVazHardLinkField = kVazCompressionItemPropertyCount;

// Where the values come from: the handler the listing read, for as long as the items stand
// for its entries. Safe to call from several threads, one at a time with the handler's other
// work (an extraction that runs on several threads has its items hold their values first).
class TVazListedEntries {
 public:
  virtual ~TVazListedEntries() = default;
  // A number of Entry, as the item's setter would have stored it: a size, a time, the
  // attributes (whose directory flag the item takes from the listing), the CRC, the mode, or
  // Encrypted as 0 or 1; 0 for none.
  virtual int64_t Number(uint32_t Entry, TVazCompressionItemProperty Property) = 0;
  // A text of Entry (a property, or kVazHardLinkField), as the item's setter would have stored
  // it; empty for none.
  virtual std::string Text(uint32_t Entry, int Field) = 0;
};

// What the engine does with items of listed entries, beside their public interface.
struct TVazListedItems {
  // What a listing learns of each entry beside its name.
  struct TEntryFacts {
    TVazCompressionItemProperties Present;  // what the item loader would make valid
    bool Directory = false;                 // the directory flag of its attributes
    bool HardLink = false;                  // it names a file before it
  };
  // Makes Item stand for Entry: no values of its own, none modified, no file name or stream.
  static void Attach(TVazCompressionItem& Item, uint32_t Entry, const TEntryFacts& Facts);
  // Copies what Item would read from the listed entries into its own values. For a while
  // (ForAWhile, an extraction on several threads) they are read from the entries again once
  // the extraction ends; else for good, and the item no longer reads the entries.
  static void Hold(TVazCompressionItem& Item, bool ForAWhile);
  // Whether Item reads the listed entries, holds values of its own, or has a work block.
  static bool ReadsEntries(const TVazCompressionItem& Item) { return Item.FListed; }
  static bool HoldsValues(const TVazCompressionItem& Item) { return Item.FOwn != nullptr; }
  static bool HoldsWorkState(const TVazCompressionItem& Item) { return Item.FWork != nullptr; }
};

}  // namespace vaz
