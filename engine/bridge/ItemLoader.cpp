#include "engine/bridge/ItemLoader.h"

#include "engine/bridge/ItemPropertyReaders.h"
#include "engine/model/CompressionItem.h"
#include "platform/Errors.h"
#include "sevenzip/PropIds.h"

namespace vaz {

void LoadItemFromArchive(IInArchive* Archive, int32_t Index, TVazCompressionItem& Item) {
  if (Index < 0) RaiseListError(Index);
  const auto index = static_cast<uint32_t>(Index);
  CheckArchiveItemIndex(Archive, index);
  Item.ClearValidProperties();
  Item.SetPackedIndex(index);
  Item.SetFileName("");
  Item.SetStream(nullptr);
  Item.SetOwnsStream(false);

  auto text = [&](PROPID id, void (TVazCompressionItem::*set)(std::string)) {
    ReadItemTextProperty(Archive, index, id, [&](std::string v) { (Item.*set)(std::move(v)); });
  };
  auto cardinal = [&](PROPID id, void (TVazCompressionItem::*set)(uint32_t)) {
    ReadItemCardinalProperty(Archive, index, id, [&](uint32_t v) { (Item.*set)(v); });
  };
  auto int64 = [&](PROPID id, void (TVazCompressionItem::*set)(int64_t)) {
    ReadItemInt64Property(Archive, index, id, [&](int64_t v) { (Item.*set)(v); });
  };
  auto fileTime = [&](PROPID id, void (TVazCompressionItem::*set)(TFileTime)) {
    ReadItemFileTimeProperty(Archive, index, id, [&](TFileTime v) { (Item.*set)(v); });
  };
  auto boolean = [&](PROPID id, void (TVazCompressionItem::*set)(bool)) {
    ReadItemBooleanProperty(Archive, index, id, [&](bool v) { (Item.*set)(v); });
  };

  // The order matters: the directory flag lives in the attributes, so it is read after them.
  text(kpidPath, &TVazCompressionItem::SetPackedName);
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

  Item.SetModifiedProperties({});
}

}  // namespace vaz
