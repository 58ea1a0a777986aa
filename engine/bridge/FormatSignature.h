#pragma once
// The start signature the library lists for a format handler.
#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/platform/Guid.h>

namespace vaz {

// Empty when no handler has ClassId or the handler lists no signature. The library must be
// loaded already; when it is not, the result is empty (nothing can be asked).
TDynByteArray FindFormatSignature(const TGUID& ClassId);

}  // namespace vaz
