/*
 * Fills a caller's item with what an opened archive reports for one entry. The item is reset
 * first, then each property takes the same path: fetched into one shared value record, converted
 * by a PropVariantTo function, and handed to the item's setter only when the conversion yields a
 * value. Properties the archive leaves empty therefore never reach the item. A value type that
 * cannot be converted leaves by exception, with the item filled only up to that point.
 */
#include "ItemLoader.h"

#include <utility>

#include "ItemPropertyReaders.h"
#include "ResultCheck.h"
#include <vazarchive/model/CompressionItem.h>
#include <vazarchive/platform/Errors.h>
#include "PropIds.h"
#include "Values.h"

namespace vaz {

void LoadItemFromArchive(IInArchive* Archive, int32_t Index, TVazCompressionItem& Item) {
  // Tested while still signed, since the cast below would turn -1 into 4294967295; the error is
  // raised with the caller's own number.
  if (Index < 0) RaiseListError(Index);
  const auto index = static_cast<uint32_t>(Index);
  CheckArchiveItemIndex(Archive, index);
  // Clearing has to come before the reads: an empty property calls no setter, so nothing later
  // would displace what an earlier load left in the item.
  Item.ClearValidProperties();
  Item.SetPackedIndex(index);
  Item.SetFileName("");
  Item.SetStream(nullptr);

  // One value record for all properties; the index was checked above and the item count
  // does not change while the item is read, so the readers' own check per property is left out.
  TPropVariant value;
  // T is deduced from the converter's output parameter and V from the setter's parameter, so the
  // wrappers below need only name the two functions.
  auto read = [&]<class T, class V>(PROPID id, bool (*convert)(const PROPVARIANT&, PROPID, T&),
                                    void (TVazCompressionItem::*set)(V)) {
    CheckSevenzipCall(Archive->GetProperty(index, id, value.Put()));
    T converted{};
    if (convert(value.Value(), id, converted)) (Item.*set)(std::move(converted));
  };
  auto text = [&](PROPID id, void (TVazCompressionItem::*set)(std::string)) { read(id, PropVariantToText, set); };
  // Only the path goes through the name conversion; link targets are read as plain text and keep
  // the separators the library gives.
  auto name = [&](PROPID id, void (TVazCompressionItem::*set)(std::string)) { read(id, PropVariantToName, set); };
  auto cardinal = [&](PROPID id, void (TVazCompressionItem::*set)(uint32_t)) {
    read(id, PropVariantToCardinal, set);
  };
  auto int64 = [&](PROPID id, void (TVazCompressionItem::*set)(int64_t)) { read(id, PropVariantToInt64, set); };
  auto fileTime = [&](PROPID id, void (TVazCompressionItem::*set)(TFileTime)) {
    read(id, PropVariantToFileTime, set);
  };
  auto boolean = [&](PROPID id, void (TVazCompressionItem::*set)(bool)) { read(id, PropVariantToBoolean, set); };

  // The order matters: the directory flag lives in the attributes, so it is read after them.
  name(kpidPath, &TVazCompressionItem::SetPackedName);
  text(kpidExtension, &TVazCompressionItem::SetPackedExtension);
  cardinal(kpidAttrib, &TVazCompressionItem::SetAttributes);
  boolean(kpidIsDir, &TVazCompressionItem::SetDirectory);
  int64(kpidSize, &TVazCompressionItem::SetFileSize);
  int64(kpidPackSize, &TVazCompressionItem::SetPackedSize);
  fileTime(kpidCTime, &TVazCompressionItem::SetCreationTime);
  fileTime(kpidATime, &TVazCompressionItem::SetLastAccessTime);
  fileTime(kpidMTime, &TVazCompressionItem::SetLastWriteTime);
  text(kpidComment, &TVazCompressionItem::SetComment);
  text(kpidHostOS, &TVazCompressionItem::SetHostOS);
  text(kpidFileSystem, &TVazCompressionItem::SetHostFS);
  text(kpidUser, &TVazCompressionItem::SetUser);
  text(kpidGroup, &TVazCompressionItem::SetGroup);
  cardinal(kpidCRC, &TVazCompressionItem::SetCRC);
  text(kpidMethod, &TVazCompressionItem::SetMethod);
  boolean(kpidEncrypted, &TVazCompressionItem::SetEncrypted);
  cardinal(kpidPosixAttrib, &TVazCompressionItem::SetPosixAttrib);
  text(kpidSymLink, &TVazCompressionItem::SetLink);
  text(kpidHardLink, &TVazCompressionItem::SetHardLink);

  // Emptied last, so that any mark left by the setters above is gone and a freshly loaded item
  // does not count as edited.
  Item.SetModifiedProperties({});
}

}  // namespace vaz
