#pragma once
// Path text of items inside an archive, where both '/' and ';' end a component, and the
// opening of an item's or a volume's file for an access mode.
#include <memory>
#include <string>
#include <string_view>

#include <vazarchive/model/ItemProperties.h>
#include <vazarchive/platform/Stream.h>

namespace vaz {

// From the last '.' of the last component on ('.' included); empty when the last component
// has no '.'.
std::string ExtractPackedExt(std::string_view path);
// The text after the last '/' or ';'; the whole path when there is none.
std::string ExtractPackedName(std::string_view path);
// Replaces the extension of the last component, or appends ext when it has none.
std::string ChangePackedExt(std::string_view path, std::string_view ext);

// Opens fileName for access, or answers nullptr where the mode reads and the file is missing
// (and for the writing modes when fileName is empty, saCreate excepted). Linux has no share
// modes: the two reading modes open alike. A file that exists but cannot be opened raises
// EFOpenError / EFCreateError.
std::unique_ptr<TStream> OpenAccessStream(const std::string& fileName, TVazStreamAccess access);

}  // namespace vaz
