#pragma once
// Filling an item from one entry of an opened library archive, as a listing does.
#include <cstdint>

#include "Interfaces.h"

namespace vaz {

class TVazCompressionItem;

// The item is numbered Index, loses its file name and stream, takes every property the
// library reports, and ends with no modified properties.
void LoadItemFromArchive(IInArchive* Archive, int32_t Index, TVazCompressionItem& Item);

}  // namespace vaz
