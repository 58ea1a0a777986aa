/*
 * Takes path text apart at '/' and builds new text from the pieces. CanonicalPath first tests
 * whether the path can be returned unchanged and rebuilds it only if not. ExtractRelativePath
 * compares canonical forms component by component. It alone can depend on the working folder,
 * through ExpandFileName, when one path is absolute and the other is not.
 */
#include "PathNames.h"

#include "FileUtils.h"

#include <vector>

namespace vaz {

namespace {

// The parts are views into path, so its text must outlive them. Empty components are skipped:
// "/a//b/" gives "a" and "b", and whether the path was absolute is lost.
std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string JoinComponents(const std::vector<std::string_view>& parts, bool absolute,
                           bool trailing) {
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // Without parts no delimiter is added, as it would turn an empty relative path into "/".
  if (trailing && !parts.empty()) out += '/';
  return out;
}

size_t LastDelimiter(std::string_view path) { return path.rfind('/'); }

}  // namespace

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  // An empty path becomes "/", the root.
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string ExtractFilePath(std::string_view fileName) {
  const size_t slash = LastDelimiter(fileName);
  return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash + 1));
}

std::string ExtractFileDir(std::string_view fileName) {
  const size_t slash = LastDelimiter(fileName);
  if (slash == std::string_view::npos) return std::string();
  // The slash is kept only when it is the root itself: "/a" gives "/", but "/a/b" gives "/a".
  return std::string(fileName.substr(0, slash == 0 ? 1 : slash));
}

std::string ExtractFileName(std::string_view fileName) {
  const size_t slash = LastDelimiter(fileName);
  return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view fileName) {
  // The folder is cut off first, so that a dot in it is not taken for an extension: "a.b/c" has
  // none. A name such as ".profile" is all extension.
  const std::string name = ExtractFileName(fileName);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view fileName, std::string_view ext) {
  const size_t slash = LastDelimiter(fileName);
  const size_t dot = fileName.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/c" with ".txt" becomes "a.b/c.txt". ext
  // brings its own dot, and an empty one removes the extension.
  const bool hasExt = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string out(hasExt ? fileName.substr(0, dot) : fileName);
  out += ext;
  return out;
}

namespace {

// True when no component is "." or ".." and no delimiter follows another (a leading one makes
// the path absolute, a trailing one is kept): such a path is already canonical. Most names met
// while extracting are, so they are taken as they are.
bool IsCanonicalPath(std::string_view path) {
  size_t start = 0;
  // Runs one past the last character so that the final component is checked like the others.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const size_t length = i - start;
    // An empty component is accepted only at the very start or end, so "/a/" passes and "a//b"
    // does not.
    if (length == 0 && i != 0 && i != path.size()) return false;
    if (length == 1 && path[start] == '.') return false;
    if (length == 2 && path[start] == '.' && path[start + 1] == '.') return false;
    start = i + 1;
  }
  return true;
}

}  // namespace

// One pass, building the result in place: a ".." takes back the last component written,
// unless that is a ".." itself.
std::string CanonicalPath(std::string_view path) {
  if (IsCanonicalPath(path)) return std::string(path);
  const bool absolute = !path.empty() && path.front() == '/';
  const bool trailing = !path.empty() && path.back() == '/';
  std::string out;
  out.reserve(path.size());
  if (absolute) out += '/';
  // The length that ".." may never cut into: 1 for the leading '/', 0 for a relative path.
  const size_t root = out.size();
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (out.size() > root) {
        const size_t delimiter = out.rfind('/');
        const size_t last = delimiter == std::string::npos ? 0 : delimiter + 1;
        if (std::string_view(out).substr(last) != "..") {
          // Drops the component with the delimiter before it, but keeps the root: ".." turns
          // "/a/b" into "/a" and "/a" into "/". A relative "a" becomes empty, so a second ".." is
          // then written out, and "a/../../b" ends as "../b".
          out.resize(last > root ? last - 1 : root);
          continue;
        }
      } else if (absolute) {
        // Above the root there is only the root again.
        continue;
      }
    }
    if (out.size() > root) out += '/';
    out += part;
  }
  // A relative path that cancelled out, such as "a/../", stays empty here instead of becoming "/".
  if (trailing && out.size() > root) out += '/';
  return out;
}

std::string ExtractRelativePath(const std::string& baseName, const std::string& destName) {
  // An absolute and a relative path share no starting point, so both are then expanded from the
  // working folder.
  const bool mixed = (!baseName.empty() && baseName.front() == '/') !=
                     (!destName.empty() && destName.front() == '/');
  const std::string base = mixed ? ExpandFileName(baseName) : CanonicalPath(baseName);
  const std::string dest = mixed ? ExpandFileName(destName) : CanonicalPath(destName);
  // These views point into base and dest, which must live until the result is joined.
  const auto baseParts = SplitComponents(base);
  const auto destParts = SplitComponents(dest);
  size_t common = 0;
  while (common < baseParts.size() && common < destParts.size() &&
         baseParts[common] == destParts[common])
    ++common;
  std::vector<std::string_view> parts;
  // One ".." for each base component past the common ones: from "/a/b" to "/a/c/d" only "a" is
  // shared, which gives "../c/d".
  for (size_t i = common; i < baseParts.size(); ++i) parts.push_back("..");
  for (size_t i = common; i < destParts.size(); ++i) parts.push_back(destParts[i]);
  if (parts.empty()) return ".";
  return JoinComponents(parts, false, !dest.empty() && dest.back() == '/');
}

// Bytes are compared as unsigned, since a signed char would make UTF-8 bytes negative and trim
// them as blanks. Text of blanks alone gives an empty string.
std::string TrimBlanks(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace vaz
