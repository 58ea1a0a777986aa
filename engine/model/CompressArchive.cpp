#include "engine/model/CompressArchive.h"

#include "engine/model/Errors.h"
#include "platform/FileAttributes.h"
#include "platform/FileTime.h"
#include "platform/FileUtils.h"

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazCompressArchive, TVazCompressionArchive, [](TVazArchiveClassInfo& c) {
  c.Kind = akCompress;
  c.VolumeAccess = saWriteOnly;
  c.ItemAccess = saReadOnly;
})

std::string DuplicateNameMessage(const std::string& PackedName) {
  return "The file " + PackedName + " already exists in the archive";
}

void TVazCompressArchive::RaiseDuplicate(const std::string& PackedName) {
  throw EVazCompressionError(DuplicateNameMessage(PackedName));
}

void TVazCompressArchive::GuardNotCompressing() const {
  if (FCompressing.load()) throw EVazCompressionError("Operation is not supported while compressing");
}

void TVazCompressArchive::Compress() {}

int32_t TVazCompressArchive::AddFile(const std::string& PackedName, const std::string& FileName) {
  GuardNotCompressing();
  return AppendItem(PrepareItem([&](TVazCompressionItem& item) {
    item.SetPackedName(PackedName);
    item.SetFileName(FileName);
  }));
}

int32_t TVazCompressArchive::AddFile(const std::string& PackedName, TStream* AStream, bool AOwnsStream) {
  // Refused before the item exists: the stream handed over is still freed as promised.
  std::unique_ptr<TStream> pending(AOwnsStream ? AStream : nullptr);
  GuardNotCompressing();
  // The item's size is read from the stream, so there must be one.
  if (!AStream) throw EArgumentException("No stream given for \"" + PackedName + "\"");
  std::unique_ptr<TVazCompressionItem> item = CreateItem();
  item->SetPackedName(PackedName);
  item->SetStream(AStream);
  item->SetOwnsStream(AOwnsStream);
  pending.release();
  item->SetFileSize(AStream->GetSize() - AStream->Position());
  const TFileTime now = NowFileTime();
  item->SetAttributes(0);
  item->SetCreationTime(now);
  item->SetLastAccessTime(now);
  item->SetLastWriteTime(now);
  item->SetHostOS(kVazHostOS);
  return AppendItem(std::move(item));
}

int32_t TVazCompressArchive::AddDirectory(const std::string& PackedName, const std::string& DirName,
                                          bool RecurseIntoDir, bool AddFilesInDir) {
  GuardNotCompressing();
  if (!DirName.empty()) {
    FBaseRelName = PackedName;
    FBaseDirName = ExcludeTrailingPathDelimiter(DirName);
    FAddFilesInDir = AddFilesInDir;
    if (RecurseIntoDir) {
      const int32_t count = ItemCount();
      // Links to directories are never entered, so a link loop cannot recurse.
      WalkDirectoryTree(DirName, [this](const std::string& directory) { AddFoundDirectory(directory); });
      return count;
    }
  }
  const int32_t result = AppendItem(PrepareItem([&](TVazCompressionItem& item) {
    item.SetDirectory(true);
    item.SetPackedName(PackedName);
    item.SetFileName(DirName);
  }));
  if (!DirName.empty() && AddFilesInDir) AddFilesOfDirectory(DirName);
  return result;
}

void TVazCompressArchive::AddFilesOfDirectory(const std::string& DirName) {
  EnumerateFolder(DirName, [&](const TFindEntry& entry) {
    if (!(entry.Attributes & faDirectory)) AddFoundFile(DirName, entry);
  });
}

namespace {

// Names found below a directory are relative to the archive root: no leading '/', and a
// directory's name is given as the library returns it, without a trailing one.
std::string FoundPackedName(std::string name) {
  while (!name.empty() && name.back() == '/') name.pop_back();
  const size_t start = name.find_first_not_of('/');
  return start == std::string::npos ? std::string() : name.substr(start);
}

}  // namespace

void TVazCompressArchive::AddFoundDirectory(const std::string& Directory) {
  AddDirectory(FoundPackedName(RebasePath(Directory, FBaseDirName, FBaseRelName)), Directory, false,
               FAddFilesInDir);
}

void TVazCompressArchive::AddFoundFile(const std::string& Directory, const TFindEntry& FoundEntry) {
  const std::string path = IncludeTrailingPathDelimiter(Directory) + FoundEntry.Name;
  AppendItem(PrepareItem([&](TVazCompressionItem& item) {
    item.SetPackedName(FoundPackedName(RebasePath(path, FBaseDirName, FBaseRelName)));
    item.SetFileName(path);
  }));
}

void TVazCompressArchive::ForgetItem(const TVazCompressionItem& Item) {
  if (!FPackedNames) return;
  const auto entry = FPackedNames->find(Item.PackedName());
  if (entry != FPackedNames->end() && entry->second == &Item) FPackedNames->erase(entry);
}

void TVazCompressArchive::BuildPackedNameIndex() {
  FPackedNames.emplace();
  // From the last item to the first, so that a name held by several items refers to the one
  // with the highest index.
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) FPackedNames->emplace((*it)->PackedName(), it->get());
}

int32_t TVazCompressArchive::AppendItem(std::unique_ptr<TVazCompressionItem> Item) {
  if (FDuplicateCheck == dcNone) return AppendToItemList(std::move(Item));
  if (!FPackedNames) BuildPackedNameIndex();
  const std::string name = Item->PackedName();
  TVazPackedNameIndex::iterator entry;
  if (FDuplicateCheck == dcAll) {
    bool inserted;
    std::tie(entry, inserted) = FPackedNames->emplace(name, Item.get());
    if (inserted) {
      try {
        return AppendToItemList(std::move(Item));
      } catch (...) {
        FPackedNames->erase(entry);
        throw;
      }
    }
  } else {
    entry = FPackedNames->find(name);
    if (entry == FPackedNames->end()) return AppendToItemList(std::move(Item));
  }
  switch (FDuplicateAction) {
    case daOverwrite: {
      const int32_t oldIndex = IndexOfItem(entry->second);
      // The replacing item goes to the end; the replaced one is freed.
      const int32_t newIndex = AppendToItemList(std::move(Item));
      if (FDuplicateCheck == dcAll)
        entry->second = FItems.back().get();
      else
        FPackedNames->erase(entry);
      if (oldIndex >= 0) {
        DeleteFromItemList(oldIndex);
        return newIndex - 1;
      }
      return newIndex;
    }
    case daError:
      RaiseDuplicate(name);
    case daSkip:
      break;
  }
  return -1;
}

}  // namespace vaz
