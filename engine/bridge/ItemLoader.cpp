/*
 * Copies what an opened archive reports about one entry into an item object. The index is checked
 * first, then the item is reset, and then each property is fetched, converted and passed to its
 * setter through one shared lambda. The conversions come from the property readers and work on a
 * value already fetched, so a property the library leaves empty never reaches its setter.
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
  // Tested before the cast, so that the error is given the caller's own number: -1 would turn into
  // 4294967295.
  if (Index < 0) RaiseListError(Index);
  const auto index = static_cast<uint32_t>(Index);
  CheckArchiveItemIndex(Archive, index);
  Item.ClearValidProperties();
  Item.SetPackedIndex(index);
  Item.SetFileName("");
  Item.SetStream(nullptr);

  // One value record for all properties; the index was checked above and the item count
  // does not change while the item is read, so the readers' own check per property is left out.
  TPropVariant value;
  // T is deduced from the converter's output and V from the setter's parameter, so this one lambda
  // serves strings, numbers, times and flags alike.
  auto read = [&]<class T, class V>(PROPID Id, bool (*Convert)(const PROPVARIANT&, PROPID, T&),
                                    void (TVazCompressionItem::*Set)(V)) {
    CheckSevenzipCall(Archive->GetProperty(index, Id, value.Put()));
    T converted{};
    // On false the setter is skipped, and the property stays as the reset above left it.
    if (Convert(value.Value(), Id, converted)) (Item.*Set)(std::move(converted));
  };
  auto text = [&](PROPID Id, void (TVazCompressionItem::*Set)(std::string)) { read(Id, PropVariantToText, Set); };
  // Used for the path alone; the other strings, link targets included, keep the separators the
  // library gave.
  auto name = [&](PROPID Id, void (TVazCompressionItem::*Set)(std::string)) { read(Id, PropVariantToName, Set); };
  auto cardinal = [&](PROPID Id, void (TVazCompressionItem::*Set)(uint32_t)) {
    read(Id, PropVariantToCardinal, Set);
  };
  auto int64 = [&](PROPID Id, void (TVazCompressionItem::*Set)(int64_t)) { read(Id, PropVariantToInt64, Set); };
  auto fileTime = [&](PROPID Id, void (TVazCompressionItem::*Set)(TFileTime)) {
    read(Id, PropVariantToFileTime, Set);
  };
  auto boolean = [&](PROPID Id, void (TVazCompressionItem::*Set)(bool)) { read(Id, PropVariantToBoolean, Set); };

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

  // Must stay last, after every setter, so that nothing set while loading remains listed as
  // modified.
  Item.SetModifiedProperties({});
}

}  // namespace vaz
