/*
 * Switches an item between reading a listing's entry and holding the values itself. Attach drops
 * the item's blocks and leaves an entry number with a few flags; Hold later fills the own-values
 * block through the item's own read path, so a copied value equals what a read would have given.
 */
#include "ListedItems.h"

#include <vazarchive/model/CompressionArchive.h>
#include "ItemBlocks.h"

namespace vaz {

void TVazListedItems::Attach(TVazCompressionItem& Item, uint32_t Entry, const TEntryFacts& Facts) {
  Item.FOwn.reset();
  Item.ReleaseStream();
  Item.FWork.reset();
  Item.FPackedIndex = Entry;
  Item.FValidProperties = Facts.Present;
  Item.FModifiedProperties = {};
  Item.FListed = true;
  Item.FListedDirectory = Facts.Directory;
  Item.FListedHardLink = Facts.HardLink;
}

void TVazListedItems::Hold(TVazCompressionItem& Item, bool ForAWhile) {
  TVazListedEntries* listed = Item.FListed && Item.FArchive ? Item.FArchive->ListedEntries() : nullptr;
  // An item with no archive or no listed entries is left untouched, even when asked to hold for
  // good.
  if (!listed) return;
  using TOwn = TVazCompressionItem::TOwnValues;
  TOwn& own = Item.Own();
  uint32_t copied = 0;
  auto number = [&]<class T>(TVazCompressionItemProperty Property, T TOwn::*Field) {
    // A value the item was given wins over the entry's.
    if (own.Has & (1u << Property)) return;
    own.*Field = Item.OwnNumber(Property, Field);
    copied |= 1u << Property;
  };
  number(ipPackedSize, &TOwn::PackedSize);
  number(ipFileSize, &TOwn::FileSize);
  number(ipCreationTime, &TOwn::CreationTime);
  number(ipLastAccessTime, &TOwn::LastAccessTime);
  number(ipLastWriteTime, &TOwn::LastWriteTime);
  number(ipAttributes, &TOwn::Attributes);
  number(ipCRC, &TOwn::CRC);
  number(ipPosixAttrib, &TOwn::PosixAttrib);
  number(ipEncrypted, &TOwn::Encrypted);
  if (!(own.Has & (1u << ipPackedName))) {
    own.PackedName.Assign(Item.ListedText(ipPackedName));
    copied |= 1u << ipPackedName;
  }
  auto shared = [&](TVazCompressionItemProperty Property, const std::string* TOwn::*Field) {
    if (own.Has & (1u << Property)) return;
    const std::string text = Item.ListedText(Property);
    own.*Field = text.empty() ? nullptr : Item.FArchive->ShareItemText(text);
    copied |= 1u << Property;
  };
  shared(ipHostOS, &TOwn::HostOS);
  shared(ipMethod, &TOwn::Method);
  shared(ipUser, &TOwn::User);
  shared(ipGroup, &TOwn::Group);
  for (const int field : {int(ipComment), int(ipHostFS), int(ipLink), int(ipPackedExtension), kVazHardLinkField}) {
    if (own.Has & (1u << field)) continue;
    std::string text = Item.ListedText(field);
    // Without the block, an empty text still gets its bit below, and RareText answers empty for
    // it.
    if (!text.empty() && !own.Rare) own.Rare = std::make_unique<TOwn::TRare>();
    if (own.Rare) (*own.Rare).*TOwn::RareField(field) = std::move(text);
    copied |= 1u << field;
  }
  // Merged only now: with its bit already set, OwnNumber would return the still unfilled field
  // instead of the entry's value.
  own.Has |= copied;
  if (ForAWhile) {
    own.Loaded |= copied;
  } else {
    // Values loaded by an earlier temporary hold become permanent too.
    own.Loaded = 0;
    Item.FListed = false;
  }
}

}  // namespace vaz
