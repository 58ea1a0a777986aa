#include "ItemPathOps.h"


namespace vaz {

namespace {

bool IsComponentEnd(char c) { return c == '/' || c == ';'; }

// Position of the '.' that starts the last component's extension, or npos.
size_t PackedExtStart(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == '.') return i;
    if (IsComponentEnd(path[i])) break;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ExtractPackedExt(std::string_view path) {
  const size_t dot = PackedExtStart(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ExtractPackedName(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;)
    if (IsComponentEnd(path[i])) return std::string(path.substr(i + 1));
  return std::string(path);
}

std::string ChangePackedExt(std::string_view path, std::string_view ext) {
  const size_t dot = PackedExtStart(path);
  std::string out(dot == std::string_view::npos ? path : path.substr(0, dot));
  out += ext;
  return out;
}

std::unique_ptr<TStream> OpenAccessStream(const std::string& fileName, TVazStreamAccess access) {
  switch (access) {
    case saCreate:
      return std::make_unique<TFileStream>(fileName, TFileMode::fmCreate);
    case saReadOnly:
    case saReadOnlyDenyNone:
      return TFileStream::OpenExisting(fileName);
    case saWriteOnly:
      if (fileName.empty()) return nullptr;
      return std::make_unique<TFileStream>(fileName, TFileMode::fmOpenOrCreateWrite);
    case saReadWrite:
      if (fileName.empty()) return nullptr;
      return std::make_unique<TFileStream>(fileName, TFileMode::fmOpenOrCreateReadWrite);
  }
  return nullptr;
}

}  // namespace vaz
