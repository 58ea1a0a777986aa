/*
 * Splits and rebuilds item paths as plain text, without touching the disk, and opens a file stream
 * for an access mode. The extension functions share one backward search, so they agree on where an
 * extension starts.
 */
#include "ItemPathOps.h"


namespace vaz {

namespace {

bool IsComponentEnd(char C) { return C == '/' || C == ';'; }

// Position of the '.' that starts the last component's extension, or npos.
size_t PackedExtStart(std::string_view Path) {
  // The search stops at a separator, so "a.b/c" has no extension. A leading dot counts: all of
  // ".profile" is extension.
  for (size_t i = Path.size(); i-- > 0;) {
    if (Path[i] == '.') return i;
    if (IsComponentEnd(Path[i])) break;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ExtractPackedExt(std::string_view Path) {
  const size_t dot = PackedExtStart(Path);
  return dot == std::string_view::npos ? std::string() : std::string(Path.substr(dot));
}

std::string ExtractPackedName(std::string_view Path) {
  // "a/b;c" gives "c", and a path ending in a separator gives an empty name.
  for (size_t i = Path.size(); i-- > 0;)
    if (IsComponentEnd(Path[i])) return std::string(Path.substr(i + 1));
  return std::string(Path);
}

std::string ChangePackedExt(std::string_view Path, std::string_view Ext) {
  const size_t dot = PackedExtStart(Path);
  std::string out(dot == std::string_view::npos ? Path : Path.substr(0, dot));
  out += Ext;
  return out;
}

std::unique_ptr<TStream> OpenAccessStream(const std::string& FileName, TVazStreamAccess Access) {
  switch (Access) {
    case saCreate:
      return std::make_unique<TFileStream>(FileName, TFileMode::fmCreate);
    case saReadOnly:
    case saReadOnlyDenyNone:
      return TFileStream::OpenExisting(FileName);
    case saWriteOnly:
      // No name means no file to write, answered with nullptr instead of an exception.
      if (FileName.empty()) return nullptr;
      return std::make_unique<TFileStream>(FileName, TFileMode::fmOpenOrCreateWrite);
    case saReadWrite:
      if (FileName.empty()) return nullptr;
      return std::make_unique<TFileStream>(FileName, TFileMode::fmOpenOrCreateReadWrite);
  }
  return nullptr;
}

}  // namespace vaz
