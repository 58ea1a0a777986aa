#pragma once
// The fixed property set of an archive item, and the small enumerations items and archives
// share. Ordinals are part of the contract: property sets keep one bit per ordinal.
#include <cstdint>

#include <vazarchive/platform/EnumSet.h>

namespace vaz {

enum TVazCompressionItemProperty : uint8_t {
  ipPackedName,
  ipPackedSize,
  ipPackedExtension,
  ipFileSize,
  ipFileName,
  ipAttributes,
  ipCreationTime,
  ipLastAccessTime,
  ipLastWriteTime,
  ipComment,
  ipHostOS,
  ipHostFS,
  ipUser,
  ipGroup,
  ipCRC,
  ipStream,
  ipMethod,
  ipEncrypted,
  ipPosixAttrib,
  ipLink,
};
inline constexpr int kVazCompressionItemPropertyCount = ipLink + 1;

// A set of item properties in one 32-bit mask, bit n for the property of ordinal n.
using TVazCompressionItemProperties = TEnumSet<TVazCompressionItemProperty, uint32_t>;
static_assert(sizeof(TVazCompressionItemProperties) == 4);

enum TVazCompressionItemKind : uint8_t { ikFile, ikDirectory };

enum TVazCompressionOperationSuccess : uint8_t {
  osNoOperation,
  osOK,
  osUnsupportedMethod,
  osDataError,
  osCRCError,
  osUnknownError,
  // The data came out whole but could not be put in place on disk (the reason is the item's
  // ExtractionError).
  osWriteError,
  // What else the library tells of an item it could not give whole.
  osUnavailable,      // its data lies in a volume that is missing
  osUnexpectedEnd,    // the archive ends inside it
  osDataAfterEnd,     // more data follows its end
  osIsNotArchive,
  osHeadersError,
  osWrongPassword,
};

// How the file behind an item or a volume is opened (see OpenAccessStream).
enum TVazStreamAccess : uint8_t { saCreate, saReadOnly, saReadOnlyDenyNone, saWriteOnly, saReadWrite };

}  // namespace vaz
