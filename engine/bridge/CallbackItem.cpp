/*
 * Turns a library index into an item; the unsigned comparison comes first, so the cast to int32_t
 * cannot produce a negative index.
 */
#include "CallbackItem.h"

#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/platform/Errors.h>

namespace vaz {

TVazCompressionItem& CallbackItem(TVazCompressionArchive& Archive, UInt32 Index) {
  if (Index >= static_cast<UInt32>(Archive.ItemCount()))
    throw EArgumentException("Item index " + std::to_string(Index) + " out of range");
  return Archive.Items(static_cast<int32_t>(Index));
}

}  // namespace vaz
