#pragma once
// Filling an item from one entry of an opened library archive, as a listing does.
#include <cstdint>

#include <vazarchive/model/ItemProperties.h>
#include "Interfaces.h"

namespace vaz {

class TVazCompressionItem;

// The item is numbered Index, loses its file name and stream, takes every property the
// library reports, and ends with no modified properties.
void LoadItemFromArchive(IInArchive* Archive, int32_t Index, TVazCompressionItem& Item);

// The properties LoadItemFromArchive would make valid for entry Index (checked: EListError
// for one the archive does not hold), without their values; a value of a type no property
// takes raises as it would there.
TVazCompressionItemProperties ListedEntryProperties(IInArchive* Archive, uint32_t Index);

}  // namespace vaz
