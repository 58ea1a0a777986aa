#pragma once
// The classes that rewrite an existing archive out of place, one per format the engine updates.
// Each is the 7-Zip update base with its format's settings (FormatSettings.h), the same as the
// format's compress class has; the registry searches them in the order they stand here.
#include <vazarchive/Export.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/formats/FormatArchive.h>

namespace vaz {

// The base of a update class with the given settings.
template <class Settings>
using TVazUpdateFormat = TVazFormatArchive<TVazSevenzipUpdateArchive, Settings>;

class VAZ_API TVazZipUpdateArchive final : public TVazUpdateFormat<TVazZipSettings<ZipUpdateMethods>> {
  VAZ_ARCHIVE_CLASS(TVazZipUpdateArchive)
};
class VAZ_API TVazBZ2UpdateArchive final : public TVazUpdateFormat<TVazBZip2Settings> {
  VAZ_ARCHIVE_CLASS(TVazBZ2UpdateArchive)
};
class VAZ_API TVaz7zUpdateArchive final : public TVazUpdateFormat<TVaz7zUpdateSettings> {
  VAZ_ARCHIVE_CLASS(TVaz7zUpdateArchive)
};
class VAZ_API TVazTarUpdateArchive final : public TVazUpdateFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazTarUpdateArchive)
};
class VAZ_API TVazGZipUpdateArchive final : public TVazUpdateFormat<TVazGZipSettings> {
  VAZ_ARCHIVE_CLASS(TVazGZipUpdateArchive)
};
class VAZ_API TVazSwfcUpdateArchive final : public TVazUpdateFormat<TVazNoSettings> {
  VAZ_ARCHIVE_CLASS(TVazSwfcUpdateArchive)
};

}  // namespace vaz
