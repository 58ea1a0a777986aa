#pragma once
// Reading one property of one item of an opened library archive. Each reader returns false for
// an empty value (the setter is not called) and raises "Sevenzip: Unknown value type (%d) for
// property ID %d" for a type it cannot convert.
#include <cstdint>
#include <functional>
#include <string>

#include <vazarchive/platform/FileTime.h>
#include "Interfaces.h"

namespace vaz {

bool ReadItemTextProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                          const std::function<void(std::string)>& Setter);
bool ReadItemCardinalProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                              const std::function<void(uint32_t)>& Setter);
bool ReadItemInt64Property(IInArchive* Archive, uint32_t Index, PROPID PropID,
                           const std::function<void(int64_t)>& Setter);
// A file time of 0 counts as empty: formats answer 0 for times they never stored, and taking
// it would date extracted files to 1601.
bool ReadItemFileTimeProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                              const std::function<void(TFileTime)>& Setter);
bool ReadItemBooleanProperty(IInArchive* Archive, uint32_t Index, PROPID PropID,
                             const std::function<void(bool)>& Setter);

// The conversions behind the readers, on a value already fetched. False for VT_EMPTY and
// VT_NULL; unknown types raise as above.
bool PropVariantToText(const PROPVARIANT& Value, PROPID PropID, std::string& Out);
// An item's name: the text with the library's separators made '/'.
bool PropVariantToName(const PROPVARIANT& Value, PROPID PropID, std::string& Out);
bool PropVariantToCardinal(const PROPVARIANT& Value, PROPID PropID, uint32_t& Out);
bool PropVariantToInt64(const PROPVARIANT& Value, PROPID PropID, int64_t& Out);
bool PropVariantToFileTime(const PROPVARIANT& Value, PROPID PropID, TFileTime& Out);
bool PropVariantToBoolean(const PROPVARIANT& Value, PROPID PropID, bool& Out);
// Whether PropVariantToText (PropVariantToName with Name) would give a text, and for a name a
// text that is not empty, without making it; unknown types raise as above.
bool PropVariantHoldsText(const PROPVARIANT& Value, PROPID PropID, bool Name);

// "Sevenzip: Unknown value type (%d) for property ID %d"
[[noreturn]] void RaiseUnknownValueType(VARTYPE Type, PROPID PropID);

// The library does not check item indices (a wrong one crashes it): raises EListError for an
// Index the archive does not hold.
void CheckArchiveItemIndex(IInArchive* Archive, uint32_t Index);

}  // namespace vaz
