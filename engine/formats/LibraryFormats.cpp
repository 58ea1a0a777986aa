/*
 * Adds a class for each archive handler of the loaded library that the registry does not cover
 * yet, one for reading and, where the handler can update, one for updating. Coverage is judged by
 * class id, and the new descriptors are handed to the registry to own.
 */
#include <vazarchive/formats/LibraryFormats.h>

#include <memory>

#include "LibraryHandlers.h"
#include "FormatTable.h"
#include <vazarchive/model/Errors.h>
#include <vazarchive/platform/CaseFold.h>

namespace vaz {

VAZ_DEFINE_ARCHIVE_CLASS(TVazLibraryDecompressArchive, TVazSevenzipDecompressArchive)
VAZ_DEFINE_ARCHIVE_CLASS(TVazLibraryUpdateArchive, TVazSevenzipUpdateArchive)

namespace {

template <class Ref>
bool Covers(int32_t Count, Ref (TVazCompressionArchiveFormats::*At)(int32_t) const,
            const TVazCompressionArchiveFormats& Registry, const TGUID& ClassId) {
  for (int32_t i = 0; i < Count; ++i)
    if ((Registry.*At)(i)->ArchiveCLSID == ClassId) return true;
  return false;
}

const TVazFormatEntry* CatalogueRowOf(const TGUID& ClassId) {
  for (const TVazFormatEntry* entry : FormatEntries())
    if (entry->ClassId() == ClassId) return entry;
  return nullptr;
}

void DescribeHandler(TVazArchiveClassInfo& Class, const TVazLibraryHandler& Handler) {
  // A format with a table row keeps the row's names and masks even here. Xz, for example, has a
  // row but no built-in reader, so a reader added for it still answers to "*.xz;*.txz".
  if (const TVazFormatEntry* row = CatalogueRowOf(Handler.ClassId)) {
    DescribeFormat(Class, *row);
    return;
  }
  Class.ArchiveName = Handler.Name + " archive";
  Class.ShortName = FoldCase(Handler.Name);
  Class.ArchiveExtensions.clear();
  Class.ArchiveSubExtensions.clear();
  for (size_t i = 0; i < Handler.Extensions.size(); ++i) {
    const std::string& extension = Handler.Extensions[i];
    Class.ArchiveExtensions += (i ? ";*." : "*.") + extension;
    // What the one item of x.tzst is called: x.tar.
    const std::string& added = Handler.AddExtensions[i];
    // AddExtensions runs parallel to Extensions and must be as long. Extensions zst and tzst with
    // additions "" and ".tar" give the masks "*.zst;*.tzst" and the single pair ".tzst=.tar".
    if (!added.empty() && added[0] == '.')
      Class.ArchiveSubExtensions += (Class.ArchiveSubExtensions.empty() ? "." : ";.") + extension + "=" + added;
  }
  Class.MultipleItemContainer = (Handler.Flags & NArcInfoFlags::kKeepName) == 0;
  Class.ArchiveCLSID = Handler.ClassId;
}

template <class T>
std::unique_ptr<TVazArchiveClassInfo> HandlerClass(const TVazLibraryHandler& Handler) {
  // Starts from a copy of T's descriptor and makes T the parent, since RegisterFormat chooses the
  // list by ancestry.
  auto info = std::make_unique<TVazArchiveClassInfo>(T::StaticClassInfo());
  info->Parent = &T::StaticClassInfo();
  DescribeHandler(*info, Handler);
  return info;
}

}  // namespace

// False means that the handlers could not be listed; the registry is then unchanged.
bool RegisterLibraryFormats(TVazCompressionArchiveFormats& Registry) {
  std::vector<TVazLibraryHandler> handlers;
  try {
    handlers = ListLibraryHandlers();
  } catch (const EVazCompressionError&) {
    return false;
  }
  for (const TVazLibraryHandler& handler : handlers) {
    if (handler.Flags & NArcInfoFlags::kHashHandler) continue;
    // The registry is asked again for each handler, so classes adopted earlier count too and a
    // second call adds no duplicates.
    if (!Covers(Registry.DecompressFormatCount(), &TVazCompressionArchiveFormats::DecompressFormatAt, Registry,
                handler.ClassId))
      Registry.AdoptFormat(HandlerClass<TVazLibraryDecompressArchive>(handler));
    if (handler.CanUpdate &&
        !Covers(Registry.UpdateFormatCount(), &TVazCompressionArchiveFormats::UpdateFormatAt, Registry,
                handler.ClassId))
      Registry.AdoptFormat(HandlerClass<TVazLibraryUpdateArchive>(handler));
  }
  return true;
}

}  // namespace vaz
