// Path text routines of items (both '/' and ';' end a component) and of files ('/' only):
// whatever they are given, a part documented to be a prefix or a suffix is one, splitting and
// joining give the path back, canonical paths match a plain reference, and the relative path
// leads from the base to the destination.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ItemPathOps.h"
#include "PathNames.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

bool IsPrefix(std::string_view part, std::string_view whole) { return whole.starts_with(part); }
bool IsSuffix(std::string_view part, std::string_view whole) { return whole.ends_with(part); }

// Component by component with a stack, the way the routine is documented.
std::string ReferenceCanonical(std::string_view path) {
  const bool absolute = path.starts_with('/');
  const bool trailing = path.ends_with('/');
  std::vector<std::string_view> stack;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !stack.empty() && stack.back() != "..") {
      stack.pop_back();
      continue;
    }
    if (part == ".." && absolute) continue;
    stack.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < stack.size(); ++i) {
    if (i) out += '/';
    out += stack[i];
  }
  if (trailing && !stack.empty()) out += '/';
  return out;
}

void CheckItemPath(const std::string& path, const std::string& ext) {
  const std::string name = ExtractPackedName(path);
  VAZ_FUZZ_CHECK(IsSuffix(name, path) && name.find_first_of("/;") == std::string::npos);
  const std::string packedExt = ExtractPackedExt(path);
  VAZ_FUZZ_CHECK(IsSuffix(packedExt, name));
  VAZ_FUZZ_CHECK(packedExt.empty() || (packedExt[0] == '.' && packedExt.find('.', 1) == std::string::npos));
  VAZ_FUZZ_CHECK(ChangePackedExt(path, packedExt) == path);
  const std::string changed = ChangePackedExt(path, ext);
  VAZ_FUZZ_CHECK(IsSuffix(ext, changed) && IsPrefix(path.substr(0, path.size() - packedExt.size()), changed));
}

void CheckFilePath(const std::string& path, const std::string& ext) {
  VAZ_FUZZ_CHECK(IncludeTrailingPathDelimiter(path).ends_with('/') && IsPrefix(path, IncludeTrailingPathDelimiter(path)));
  const std::string excluded = ExcludeTrailingPathDelimiter(path);
  VAZ_FUZZ_CHECK(IsPrefix(excluded, path) && (excluded == "/" || !excluded.ends_with('/')));
  const std::string folder = ExtractFilePath(path), name = ExtractFileName(path);
  VAZ_FUZZ_CHECK(folder.empty() || folder.ends_with('/'));
  VAZ_FUZZ_CHECK(folder + name == path && name.find('/') == std::string::npos);
  VAZ_FUZZ_CHECK(IsPrefix(ExtractFileDir(path), folder));
  const std::string fileExt = ExtractFileExt(path);
  VAZ_FUZZ_CHECK(IsSuffix(fileExt, name) && (fileExt.empty() || fileExt[0] == '.'));
  VAZ_FUZZ_CHECK(ChangeFileExt(path, fileExt) == path);
  VAZ_FUZZ_CHECK(IsSuffix(ext, ChangeFileExt(path, ext)));

  const std::string canonical = CanonicalPath(path);
  VAZ_FUZZ_CHECK(canonical == ReferenceCanonical(path));
  VAZ_FUZZ_CHECK(CanonicalPath(canonical) == canonical);
  const std::string trimmed = TrimBlanks(path);
  VAZ_FUZZ_CHECK(path.find(trimmed) != std::string::npos);
  VAZ_FUZZ_CHECK(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > ' ' &&
                            static_cast<unsigned char>(trimmed.back()) > ' '));
}

void CheckRelative(const std::string& base, const std::string& dest) {
  // Lexically a relative path can lead out of a relative base only when neither climbs above
  // its start; absolute paths always qualify.
  const std::string absBase = "/" + base, absDest = "/" + dest;
  const std::string relative = ExtractRelativePath(absBase, absDest);
  VAZ_FUZZ_CHECK(!relative.empty() && !relative.starts_with('/'));
  const std::string reached = relative == "." ? CanonicalPath(absBase) : CanonicalPath(absBase + "/" + relative);
  VAZ_FUZZ_CHECK(ExcludeTrailingPathDelimiter(reached) == ExcludeTrailingPathDelimiter(CanonicalPath(absDest)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  FuzzedDataProvider input(data, size);
  const std::string path = input.ConsumeRandomLengthString(256);
  const std::string ext = input.ConsumeRandomLengthString(16);
  const std::string other = input.ConsumeRemainingBytesAsString();
  CheckItemPath(path, ext);
  CheckFilePath(path, ext);
  CheckRelative(path, other);
  return 0;
}
