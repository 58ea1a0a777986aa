#pragma once
// Formats the catalogue has no class for, found in the loaded library: a reading class for
// every handler, an updating one for every handler that writes. Their descriptors are made at
// run time from what the library lists (names, masks from its extensions, class id) and kept
// by the registry; each instance answers for the descriptor it was created from.
#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/formats/FormatArchive.h>
#include <vazarchive/formats/FormatSettings.h>
#include <vazarchive/formats/FormatRegistry.h>

namespace vaz {

// Registers, after the classes already there, one reading class for each handler of the
// library that no reading class of Registry covers (by class id), and one update class for each
// handler that can write and no update class covers; the library's hash handler is no archive
// and stays out. Masks are the handler's extensions ("*.zst;*.tzst"); for a format the
// catalogue knows in another kind (xz, written by the catalogue) the catalogue's row gives names
// and masks. Calling it again adds nothing. False when the library cannot be loaded (nothing is
// registered). Not to be called while another thread looks formats up.
VAZ_API bool RegisterLibraryFormats(TVazCompressionArchiveFormats& Registry = GetFormatRegistry());

class VAZ_API TVazLibraryDecompressArchive final
    : public TVazFormatArchive<TVazSevenzipDecompressArchive, TVazNoSettings> {
 public:
  // The common parent of the run-time descriptors.
  static const TVazArchiveClassInfo& StaticClassInfo();
  const TVazArchiveClassInfo& ClassInfo() const override { return *FClass; }

 private:
  TVazLibraryDecompressArchive() = default;
  friend struct TVazArchiveFactory<TVazLibraryDecompressArchive>;
  const TVazArchiveClassInfo* FClass = &StaticClassInfo();
};

class VAZ_API TVazLibraryUpdateArchive final : public TVazFormatArchive<TVazSevenzipUpdateArchive, TVazNoSettings> {
 public:
  static const TVazArchiveClassInfo& StaticClassInfo();
  const TVazArchiveClassInfo& ClassInfo() const override { return *FClass; }

 private:
  TVazLibraryUpdateArchive() = default;
  friend struct TVazArchiveFactory<TVazLibraryUpdateArchive>;
  const TVazArchiveClassInfo* FClass = &StaticClassInfo();
};

// Instances answer for the descriptor they are created from, set before the virtual steps of
// construction run (they read the class id and access modes).
template <class T>
  requires std::is_same_v<T, TVazLibraryDecompressArchive> || std::is_same_v<T, TVazLibraryUpdateArchive>
struct TVazArchiveFactory<T> {
  static std::unique_ptr<TVazCompressionArchive> CreateOnStream(const TVazArchiveClassInfo& Class, TVazStreamHolder Volume0,
                                                                int64_t AVolumeMaxSize) {
    std::unique_ptr<T> archive(new T());
    archive->FClass = &Class;
    archive->ConstructOnStream(std::move(Volume0), AVolumeMaxSize);
    return archive;
  }
  static std::unique_ptr<TVazCompressionArchive> CreateOnFile(const TVazArchiveClassInfo& Class,
                                                              const std::string& VolumeFileName,
                                                              int64_t AVolumeMaxSize, bool VolumeMask) {
    std::unique_ptr<T> archive(new T());
    archive->FClass = &Class;
    archive->ConstructOnFile(VolumeFileName, AVolumeMaxSize, VolumeMask);
    return archive;
  }
};

}  // namespace vaz
