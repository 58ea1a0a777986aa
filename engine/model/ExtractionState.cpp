#include <vazarchive/model/ExtractionState.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/model/Errors.h>
#include "FileUtils.h"

namespace vaz {

void TVazExtractionState::GuardNotDecompressing() const {
  if (FDecompressing.load()) throw EVazCompressionError("Operation is not supported while decompressing");
}

namespace {

// The components of Path in order; empty ones (from "//" or a trailing '/') included.
template <class F>
void ForEachComponent(std::string_view Path, F&& Visit) {
  size_t start = 0;
  while (true) {
    const size_t end = Path.find('/', start);
    Visit(Path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

TVazExtractionRefusal ExtractionNameRefusal(std::string_view Name, bool Directory) {
  if (!Name.empty() && Name.front() == '/') return erLeadsOutside;
  const std::string canonical = CanonicalPath(Name);
  if (canonical == ".." || canonical.starts_with("../")) return erLeadsOutside;
  for (const char c : Name)
    if (IsControlByte(static_cast<unsigned char>(c))) return erControlCharacter;
  std::string_view last;
  bool tooLong = false;
  ForEachComponent(Name, [&](std::string_view part) {
    last = part;
    tooLong = tooLong || part.size() > NAME_MAX;
  });
  if (!Directory && (last.empty() || last == "." || last == "..")) return erNoFileName;
  // The system refuses such a name with ENAMETOOLONG, which would end the whole extraction.
  if (tooLong) return erNameTooLong;
  return erNone;
}

namespace {

// The target of a name ExtractionNameRefusal accepts; empty when the system could not take
// a path that long.
std::string TargetBelow(const std::string& DestinationDir, std::string_view Name) {
  std::string target =
      CanonicalPath(IncludeTrailingPathDelimiter(ExpandFileName(DestinationDir)) + CanonicalPath(Name));
  if (target.size() >= PATH_MAX) target.clear();
  return target;
}

}  // namespace

std::string ExtractionTargetName(const std::string& DestinationDir, const std::string& Name, bool Directory) {
  if (ExtractionNameRefusal(Name, Directory) != erNone) return std::string();
  return TargetBelow(DestinationDir, Name);
}

namespace {

// Past this many links the system gives up with ELOOP; so does the walk below.
constexpr int kMaxLinks = 40;

std::string ReadLinkText(const std::string& Path) {
  std::string text(256, '\0');
  while (true) {
    const ssize_t length = readlink(Path.c_str(), text.data(), text.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Where the absolute Path leads on disk: each component is looked at as the system would
// when opening or creating it, a symbolic link replaced by its text (read against the
// physical folder reached so far, so that '..' in a link means what it means to the system),
// and a part that does not exist taken as written. Empty when links nest too deep or a link
// cannot be read.
std::string PhysicalPath(std::string_view Path) {
  std::vector<std::string> pending;  // components still to walk, the next one last
  auto push = [&](std::string_view path) {
    const size_t first = pending.size();
    ForEachComponent(path, [&](std::string_view part) {
      if (!part.empty() && part != ".") pending.emplace_back(part);
    });
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  };
  push(Path);
  std::string current;  // no link in it; "" for the root
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == "..") {
      const size_t slash = current.rfind('/');
      current.resize(slash == std::string::npos ? 0 : slash);
      continue;
    }
    std::string next = current + '/' + part;
    struct stat st {};
    if (lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return std::string();
      const std::string text = ReadLinkText(next);
      if (text.empty()) return std::string();
      if (text.front() == '/') current.clear();
      push(text);
      continue;
    }
    current = std::move(next);
  }
  return current.empty() ? std::string("/") : current;
}

bool IsSameOrBelow(const std::string& Path, const std::string& Folder) {
  if (Folder == "/") return true;
  return Path == Folder || (Path.starts_with(Folder) && Path[Folder.size()] == '/');
}

// LinkLeadsOutside, where LinkFree names a folder below DestinationDir known to hold no link
// (or is empty); it becomes Target's folder when that is found so.
bool LinkLeadsOutside(const std::string& DestinationDir, const std::string& Target, std::string& LinkFree) {
  const std::string folder = ExcludeTrailingPathDelimiter(ExpandFileName(DestinationDir));
  const std::string target = ExcludeTrailingPathDelimiter(ExpandFileName(Target));
  if (!IsSameOrBelow(target, folder)) return true;
  // Most targets meet no link: each component below the folder (or below LinkFree) is looked
  // at once, and the first one missing ends the look (nothing can exist below it).
  size_t end = folder == "/" ? 0 : folder.size();
  if (!LinkFree.empty() && LinkFree != folder && IsSameOrBelow(LinkFree, folder) && target.size() > LinkFree.size() &&
      target.starts_with(LinkFree) && target[LinkFree.size()] == '/')
    end = LinkFree.size();
  const size_t parentEnd = target.rfind('/');
  bool linked = false;
  while (end < target.size() && !linked) {
    end = target.find('/', end + 1);
    if (end == std::string::npos) end = target.size();
    struct stat st {};
    if (lstat(target.substr(0, end).c_str(), &st) != 0) return false;
    linked = S_ISLNK(st.st_mode);
    if (!linked && end == parentEnd && parentEnd > folder.size()) LinkFree = target.substr(0, parentEnd);
  }
  if (!linked) return false;
  const std::string physicalFolder = PhysicalPath(folder);
  const std::string physicalTarget = PhysicalPath(target);
  return physicalFolder.empty() || physicalTarget.empty() || !IsSameOrBelow(physicalTarget, physicalFolder);
}

}  // namespace

bool LinkLeadsOutside(const std::string& DestinationDir, const std::string& Target) {
  std::string linkFree;
  return LinkLeadsOutside(DestinationDir, Target, linkFree);
}

std::string ExtractionRefusalText(TVazExtractionRefusal Reason, std::string_view DestinationDir) {
  const std::string folder = PrintableName(ExcludeTrailingPathDelimiter(DestinationDir));
  switch (Reason) {
    case erNone: return std::string();
    case erLeadsOutside: return "the name leads outside " + folder;
    case erControlCharacter: return "the name holds control characters";
    case erNoFileName: return "the name gives a folder, not a file";
    case erLinkLeadsOutside: return "a symbolic link leads outside " + folder;
    case erNameTooLong: return "the name is too long for the file system";
  }
  return std::string();
}

namespace {

// Length of the UTF-8 sequence at Text[Pos], 0 when none starts there.
size_t Utf8SequenceLength(std::string_view Text, size_t Pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[i]); };
  const unsigned char lead = byte(Pos);
  size_t length = 0;
  uint32_t min = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, min = 0x10000;
  else return 0;
  if (Pos + length > Text.size()) return 0;
  uint32_t code = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    if ((byte(Pos + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(Pos + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendHex(std::string& Out, const char* Prefix, unsigned Value, int Digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Out += Prefix;
  for (int shift = (Digits - 1) * 4; shift >= 0; shift -= 4) Out += kDigits[(Value >> shift) & 0xF];
}

}  // namespace

std::string PrintableName(std::string_view Name) {
  std::string out;
  out.reserve(Name.size());
  for (size_t i = 0; i < Name.size();) {
    const auto c = static_cast<unsigned char>(Name[i]);
    const size_t length = Utf8SequenceLength(Name, i);
    if (length == 0) {
      AppendHex(out, "\\x", c, 2);
      ++i;
    } else if (c == '\n') {
      out += "\\n", ++i;
    } else if (c == '\r') {
      out += "\\r", ++i;
    } else if (c == '\t') {
      out += "\\t", ++i;
    } else if (IsControlByte(c)) {
      AppendHex(out, "\\x", c, 2);
      ++i;
    } else if (c == 0xC2 && static_cast<unsigned char>(Name[i + 1]) < 0xA0) {
      // U+0080 to U+009F: the C1 controls, which some terminals obey as well.
      AppendHex(out, "\\u", static_cast<unsigned char>(Name[i + 1]), 4);
      i += 2;
    } else {
      out.append(Name.substr(i, length));
      i += length;
    }
  }
  return out;
}

namespace {

void ForceDirectoriesOrRaise(const std::string& dir) {
  if (!ForceDirectories(dir)) {
    const int code = errno;
    throw EOSError(code, "Unable to create directory \"" + PrintableName(dir) + "\". " + SysErrorMessage(code));
  }
}

}  // namespace

bool TVazExtractionState::PrepareTarget(TVazCompressionArchive& Archive, int32_t Index, std::string& FileName,
                                        TStream*& Stream, bool& OwnsStream) {
  if (FExtractingAllIndex != -1) FExtractingAllIndex = Index;
  TVazCompressionItem& item = Archive.Items(Index);
  item.FEngineTarget.clear();
  item.FExtractionRefusal = erNone;
  std::string target;
  if (FileName.empty() && !Stream) {
    std::string name = item.PackedName();
    if (name.empty()) name = ChangeFileExt(ExtractFileName(Archive.Volumes(0).FileName()), item.PackedExtension());
    item.FExtractionRefusal = ExtractionNameRefusal(name, item.Directory());
    if (item.FExtractionRefusal != erNone) return false;
    target = TargetBelow(FDestinationDir, name);
    if (target.empty()) {
      item.FExtractionRefusal = erNameTooLong;
      return false;
    }
    FileName = target;
  }
  bool result = true;
  if (FOnExtract) result = FOnExtract(&Archive, Index, FileName, Stream, OwnsStream);
  // Kept only while it is still the one worked out here: the handler may have chosen another.
  const bool ownTarget = !target.empty() && FileName == target;
  if (ownTarget) item.FEngineTarget = target;
  // Where the engine is to create the item on its own, it follows no link out of the
  // destination: opening a dangling link with O_CREAT would create its far end, and a linked
  // folder would take every file below it along.
  if (result && !Stream && ownTarget && LinkLeadsOutside(FDestinationDir, target, FLinkFreeFolder)) {
    item.FExtractionRefusal = erLinkLeadsOutside;
    item.FEngineTarget.clear();
    FileName.clear();
    return false;
  }
  if (result && !Stream && FAutoCreateSubDir)
    ForceDirectoriesOrRaise(item.Directory() ? FileName : ExtractFileDir(FileName));
  return result;
}

}  // namespace vaz
