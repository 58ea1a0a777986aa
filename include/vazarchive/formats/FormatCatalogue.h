#pragma once
// The format classes: the compress, decompress and update class of every format, with its
// settings, and the order in which the registry searches them. The facts that tell the formats
// apart (names, masks, class ids) go into each class's descriptor when it is first used.
#include <string_view>

#include <vazarchive/Export.h>
#include <vazarchive/formats/CompressFormats.h>
#include <vazarchive/formats/DecompressFormats.h>
#include <vazarchive/formats/FormatRegistry.h>
#include <vazarchive/formats/UpdateFormats.h>

namespace vaz {

// Registers the classes of CompressFormats.h, DecompressFormats.h and UpdateFormats.h, kind by
// kind, in the order they stand there: the search order of the lookups.
VAZ_API void RegisterBuiltinFormats(TVazCompressionArchiveFormats& Registry);

// For front ends where the user names the type ("zip", "7z", "gz"): the first registered class
// of the kind whose format has that short name (letter case ignored), or none.
VAZ_API TVazCompressArchiveClass FindCompressFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                               std::string_view ShortName);
VAZ_API TVazDecompressArchiveClass FindDecompressFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                                   std::string_view ShortName);
VAZ_API TVazUpdateArchiveClass FindUpdateFormatByShortName(const TVazCompressionArchiveFormats& Formats,
                                                           std::string_view ShortName);

}  // namespace vaz
