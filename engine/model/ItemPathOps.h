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
std::string ExtractPackedExt(std::string_view Path);
// The text after the last '/' or ';'; the whole path when there is none.
std::string ExtractPackedName(std::string_view Path);
// Replaces the extension of the last component, or appends Ext when it has none.
std::string ChangePackedExt(std::string_view Path, std::string_view Ext);

// Opens FileName for Access, or answers nullptr where the mode reads and the file is missing
// (and for the writing modes when FileName is empty, saCreate excepted). Linux has no share
// modes: the two reading modes open alike. A file that exists but cannot be opened raises
// EFOpenError / EFCreateError.
std::unique_ptr<TStream> OpenAccessStream(const std::string& FileName, TVazStreamAccess Access);

}  // namespace vaz
