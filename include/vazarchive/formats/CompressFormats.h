#pragma once
// The classes that write a new archive, one per format the engine writes. Each is the 7-Zip
// compress base with its format's settings (FormatSettings.h); the registry searches them in
// the order they stand here.
#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include <vazarchive/formats/FormatArchive.h>

namespace vaz {

// The base of a compress class with the given settings.
template <class Settings>
using TVazCompressFormat = TVazFormatArchive<TVazSevenzipCompressArchive, Settings>;

class VAZ_API TVazZipCompressArchive final : public TVazCompressFormat<TVazZipSettings<ZipCompressMethods>> {
  VAZ_ARCHIVE_CLASS(TVazZipCompressArchive)
};
class VAZ_API TVazBZ2CompressArchive final : public TVazCompressFormat<TVazBZip2Settings> {
  VAZ_ARCHIVE_CLASS(TVazBZ2CompressArchive)
};
class VAZ_API TVaz7zCompressArchive final : public TVazCompressFormat<TVaz7zCompressSettings> {
  VAZ_ARCHIVE_CLASS(TVaz7zCompressArchive)
};
class VAZ_API TVazTarCompressArchive final : public TVazCompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazTarCompressArchive)
};
class VAZ_API TVazGZipCompressArchive final : public TVazCompressFormat<TVazGZipSettings> {
  VAZ_ARCHIVE_CLASS(TVazGZipCompressArchive)
};
class VAZ_API TVazXzCompressArchive final : public TVazCompressFormat<TVazXzSettings> {
  VAZ_ARCHIVE_CLASS(TVazXzCompressArchive)
};
class VAZ_API TVazSwfcCompressArchive final : public TVazCompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazSwfcCompressArchive)
};
class VAZ_API TVazWimCompressArchive final : public TVazCompressFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazWimCompressArchive)
};

}  // namespace vaz
