#pragma once
// The item a library callback names by index. The library's indices are checked: one outside
// the list is answered E_INVALIDARG (EArgumentException through the guard), never followed.
#include <vazarchive/model/CompressionItem.h>
#include "Types.h"

namespace vaz {

TVazCompressionItem& CallbackItem(TVazCompressionArchive& Archive, UInt32 Index);

}  // namespace vaz
