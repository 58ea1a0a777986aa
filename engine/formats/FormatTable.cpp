/*
 * Gathers the rows of the format macro into one array of pointers, in table order, and searches it
 * by short name.
 */
#include "FormatTable.h"

#include <vazarchive/platform/CaseFold.h>
#include "WildCard.h"

namespace vaz {

namespace {

#define VAZ_FORMAT_POINTER(Id, Short, Name, Masks, Sub, Byte, Several) &Vaz##Id##Format,
constexpr const TVazFormatEntry* Entries[] = {VAZ_FORMAT_ROWS(VAZ_FORMAT_POINTER)};
#undef VAZ_FORMAT_POINTER

}  // namespace

std::span<const TVazFormatEntry* const> FormatEntries() { return Entries; }

const TVazFormatEntry* FindFormatEntry(std::string_view ShortName) {
  // Each alternative is compared whole, so "gz" finds "gzip;gz" but "gzi" finds nothing.
  for (const TVazFormatEntry* entry : Entries)
    for (const std::string& name : SplitMaskList(entry->ShortNames))
      if (SameText(name, ShortName)) return entry;
  return nullptr;
}

}  // namespace vaz
