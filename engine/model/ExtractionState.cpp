#include <vazarchive/model/ExtractionState.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <vector>

#include <vazarchive/model/CompressionArchive.h>
#include <vazarchive/model/Errors.h>
#include "ExtractedFile.h"
#include "TargetFolders.h"
#include <vazarchive/platform/FileTime.h>
#include "FileModes.h"
#include "FileUtils.h"
#include "PathNames.h"

namespace vaz {

void TVazExtractionState::GuardNotDecompressing() const {
  if (FDecompressing.load()) throw EVazCompressionError("Operation is not supported while decompressing");
}

namespace {

// The components of Path in order; empty ones (from "//" or a trailing '/') included.
template <class F>
void ForEachComponent(std::string_view Path, F&& Visit) {
  // "a//b/" is visited as "a", "", "b" and "", and an empty path as one empty component, so the
  // last visit tells whether the name ends in a slash.
  size_t start = 0;
  while (true) {
    const size_t end = Path.find('/', start);
    Visit(Path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

bool IsControlByte(unsigned char C) { return C < 0x20 || C == 0x7F; }

}  // namespace

// The first reason that applies is returned, so a name that both leads outside and is too long
// reports erLeadsOutside. Nothing on disk is looked at here; links on the way are judged when the
// folders are opened.
TVazExtractionRefusal ExtractionNameRefusal(std::string_view Name, bool Directory) {
#ifdef _WIN32
  if (const TVazExtractionRefusal windows = WindowsNameRefusal(Name); windows != erNone) return windows;
#endif
  if (!Name.empty() && Name.front() == '/') return erLeadsOutside;
  // Only the result of the dots counts: "a/../b" becomes "b" and passes, while "a/../../b" becomes
  // "../b" and is refused.
  const std::string canonical = CanonicalPath(Name);
  if (canonical == ".." || canonical.starts_with("../")) return erLeadsOutside;
  for (const char c : Name)
    if (IsControlByte(static_cast<unsigned char>(c))) return erControlCharacter;
  // Taken from the name as given, not from its canonical form, which would hide an ending such as
  // "a/b/" or "a/.". Those name a folder, which is fine for a folder item but not for a file.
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
  // PATH_MAX counts the closing NUL, so a path of exactly that many characters is already too
  // long.
  if (target.size() >= PATH_MAX) target.clear();
  return target;
}

}  // namespace

std::string ExtractionTargetName(const std::string& DestinationDir, const std::string& Name, bool Directory) {
  if (ExtractionNameRefusal(Name, Directory) != erNone) return std::string();
  return TargetBelow(DestinationDir, Name);
}

// Looks for a mode in the POSIX attribute, then in the high half of the attributes, then falls
// back to a default, and applies the umask last. Attributes 0x81ED8000 give 0x81ED, of which 0755
// remains.
mode_t ExtractedMode(const TVazCompressionItem& Item, bool Directory, mode_t Umask) {
  constexpr uint32_t kUnixExtension = 0x8000;
  constexpr uint32_t kReadOnly = 0x01;
  const TVazCompressionItemProperties valid = Item.ValidProperties();
  uint32_t mode = 0;
  if (valid.Contains(ipPosixAttrib)) mode = Item.PosixAttrib() & 07777;
  if (mode == 0 && valid.Contains(ipAttributes) && (Item.Attributes() & kUnixExtension))
    mode = (Item.Attributes() >> 16) & 07777;
  // Zero means no mode was found, so a recorded mode of 0 gets the default as well. A read-only
  // file starts from 0444 instead of 0666.
  if (mode == 0) {
    mode = Directory ? 0777 : 0666;
    if (!Directory && valid.Contains(ipAttributes) && (Item.Attributes() & kReadOnly)) mode &= ~0222u;
  }
  // Set-user and set-group bits are dropped for both; only a folder keeps its sticky bit.
  mode &= Directory ? 01777u : 0777u;
  return static_cast<mode_t>(mode & ~static_cast<uint32_t>(Umask));
}

// Error matters only for erClash, where EISDIR picks the wording, and for erSystemError. The
// folder goes through PrintableName so that odd bytes in its path are shown escaped.
std::string ExtractionRefusalText(TVazExtractionRefusal Reason, std::string_view DestinationDir, int Error) {
  const std::string folder = PrintableName(ExcludeTrailingPathDelimiter(DestinationDir));
  switch (Reason) {
    case erClash:
      return Error == EISDIR ? "a folder is in the place of the file" : "a file is in the place of a folder";
    case erIsTheArchive: return "the target is the archive being read";
    case erSpecialFile: return "a FIFO, socket or device is at the target";
    case erSystemError: return SysErrorMessage(Error);
    case erSpecialEntry: return "devices, FIFOs and sockets are not extracted";
    case erNone: return std::string();
    case erLeadsOutside: return "the name leads outside " + folder;
    case erControlCharacter: return "the name holds control characters";
    case erNoFileName: return "the name gives a folder, not a file";
    case erLinkLeadsOutside: return "a symbolic link leads outside " + folder;
    case erNameTooLong: return "the name is too long for the file system";
    case erWindowsName: return "Windows would take the name for another (a device, a stream, a stripped end)";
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
  // C0 and C1 could only start overlong forms, and leads above F4 only codes past U+10FFFF, so
  // they start no sequence.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, min = 0x10000;
  else return 0;
  if (Pos + length > Text.size()) return 0;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2 82
  // AC starts with 2, becomes 0x82, then 0x20AC.
  uint32_t code = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    if ((byte(Pos + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(Pos + i) & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are not
  // characters in UTF-8 either.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendHex(std::string& Out, const char* Prefix, unsigned Value, int Digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Out += Prefix;
  // The highest digit comes first: 0x1B with two digits uses shifts 4 and 0 and gives "1B".
  for (int shift = (Digits - 1) * 4; shift >= 0; shift -= 4) Out += kDigits[(Value >> shift) & 0xF];
}

}  // namespace

std::string PrintableName(std::string_view Name) {
  std::string out;
  out.reserve(Name.size());
  for (size_t i = 0; i < Name.size();) {
    const auto c = static_cast<unsigned char>(Name[i]);
    // Measured before the byte is looked at, so a C2 lead that gets past the zero check is known
    // to have its second byte, which the C1 test below reads.
    const size_t length = Utf8SequenceLength(Name, i);
    // Only the one bad byte is escaped and skipped, so a valid character right after it is still
    // shown whole.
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

void TVazExtractionState::BeginExtraction(const TVazCompressionArchive& Archive) {
  // Identities are device and inode pairs, so a target that is an archive volume is recognised
  // under another path or hard link too. Volumes without a name, or whose identity cannot be read,
  // add nothing.
  FArchiveFiles.clear();
  for (int32_t i = 0; i < Archive.VolumeCount(); ++i) {
    TFileIdentity identity;
    const std::string& name = Archive.Volumes(i).FileName();
    if (!name.empty() && FileIdentityOf(name, identity)) FArchiveFiles.emplace_back(identity.Device, identity.Inode);
  }
  // Set even when the list is empty, or an archive read from a stream would be searched again for
  // each item.
  FArchiveFilesKnown = true;
}

// Defined where TVazTargetFolders is a complete type, which delete needs to run its destructor.
void TVazTargetFoldersRelease::operator()(TVazTargetFolders* Folders) const noexcept { delete Folders; }

TVazExtractionState::TVazExtractionState() : FFolders(new TVazTargetFolders()) {}

void TVazExtractionState::EndExtraction() noexcept {
  FFolders->End();
  FArchiveFiles.clear();
  // The next extraction must collect the identities afresh, since its volumes may be other files.
  FArchiveFilesKnown = false;
}

namespace {

// The times the item stores for its file, UTIME_OMIT for those it has none of.
void ItemTimes(const TVazCompressionItem& Item, timespec Times[2]) {
  const TVazCompressionItemProperties valid = Item.ValidProperties();
  Times[0] = valid.Contains(ipLastAccessTime) ? FileTimeToTimespec(Item.LastAccessTime()) : timespec{0, UTIME_OMIT};
  // The write time falls back to the creation time, then to the access time, so an item with only
  // an access time gets it for both. UTIME_OMIT leaves a time unset.
  Times[1] = valid.Contains(ipLastWriteTime)    ? FileTimeToTimespec(Item.LastWriteTime())
             : valid.Contains(ipCreationTime)   ? FileTimeToTimespec(Item.CreationTime())
             : valid.Contains(ipLastAccessTime) ? Times[0]
                                                : timespec{0, UTIME_OMIT};
}

std::optional<timespec> Given(const timespec& Time) {
  if (Time.tv_nsec == UTIME_OMIT) return std::nullopt;
  return Time;
}

// A name OnExistingTarget gives instead: one more entry of the same folder.
bool IsPlainName(const std::string& Name) {
  return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string::npos &&
         Name.size() <= NAME_MAX;
}

}  // namespace

bool TVazExtractionState::PrepareTarget(TVazCompressionArchive& Archive, int32_t Index, std::string& FileName,
                                        TStream*& Stream, bool& OwnsStream) {
  if (FExtractingAllIndex.load() != -1) FExtractingAllIndex.store(Index);
  TVazCompressionItem& item = Archive.Items(Index);
  item.DropExtractedFile();
  item.NoteEngineTarget({});
  item.FExtractionRefusal = erNone;
  item.FExtractionError = 0;
  std::string target;
  std::string relative;
  if (FileName.empty() && !Stream && FWorksOutTargets) {
    std::string name = item.PackedName();
    // The one item of a single-stream archive is named after the archive's first volume
    // (foo-1.2.3.tgz holds foo-1.2.3.tar); without one there is no name (EListError).
    if (name.empty()) {
      (void)Archive.Volumes(0);
      try {
        name = item.NestedArchiveName();
      } catch (const EVazCompressionError&) {
        // A stream read from a pipe has no name at all: OnExtract may give it a target.
        if (!FOnExtract || !FOnExtract(&Archive, Index, FileName, Stream, OwnsStream)) return false;
        if (Stream) return true;
        if (FileName.empty()) return false;
        return PlaceOnDisk(Archive, Index, item, FileName, nullptr, Stream, OwnsStream);
      }
    }
    item.FExtractionRefusal = ExtractionNameRefusal(name, item.Directory());
    if (item.FExtractionRefusal != erNone) return false;
    target = TargetBelow(FDestinationDir, name);
    if (target.empty()) {
      item.FExtractionRefusal = erNameTooLong;
      return false;
    }
    FileName = target;
    relative = CanonicalPath(name);
    if (relative == ".") relative.clear();
  }
  bool result = true;
  if (FOnExtract) result = FOnExtract(&Archive, Index, FileName, Stream, OwnsStream);
  if (!result || Stream || FileName.empty()) return result;
  // Kept only while it is still the one worked out here: the handler may have chosen another.
  const bool ownTarget = !target.empty() && FileName == target;
  if (ownTarget) item.NoteEngineTarget(target);
  return PlaceOnDisk(Archive, Index, item, FileName, ownTarget ? &relative : nullptr, Stream, OwnsStream);
}

bool TVazExtractionState::PlaceOnDisk(TVazCompressionArchive& Archive, int32_t Index, TVazCompressionItem& Item,
                                      std::string& FileName, const std::string* Relative, TStream*& Stream,
                                      bool& OwnsStream) {
  if (!FArchiveFilesKnown) BeginExtraction(Archive);
  // Opened for the first item that needs it: an extraction of nothing makes no destination.
  // One that cannot be opened fails every item with the reason.
  if (Relative) (void)FFolders->BeginOnce(FDestinationDir, FAutoCreateSubDir);
  auto refuse = [&](TVazExtractionRefusal Why, int Error, bool Failed) {
    Item.FExtractionRefusal = Why;
    Item.FExtractionError = Error;
    if (Failed) Item.SetOperationSuccess(osWriteError);
    if (Relative) {
      Item.NoteEngineTarget({});
      FileName.clear();
    }
    return false;
  };
  auto refuseLookup = [&](const TVazFolderLookup& Lookup) {
    return refuse(Lookup.Refusal, Lookup.Error, Lookup.Refusal != erLinkLeadsOutside);
  };
  const bool directory = Item.Directory();
  // A name the handler chose is its own: its folders are taken as they are named.
  auto folderByName = [&](const std::string& Folder) -> TVazFolderLookup {
    TVazFolderLookup lookup;
    if (FAutoCreateSubDir && !ForceDirectories(Folder)) {
      lookup.Refusal = errno == ENOTDIR || errno == EEXIST ? erClash : erSystemError;
      lookup.Error = errno == EEXIST ? ENOTDIR : errno;
      return lookup;
    }
    lookup.Folder = OpenFolderHandle(Folder);
    if (!lookup.Folder) lookup.Refusal = errno == ENOTDIR ? erClash : erSystemError, lookup.Error = errno;
    return lookup;
  };
  if (directory) {
    // Folders are made only on request; without it a folder item is done.
    if (!FAutoCreateSubDir) return true;
    if (!Relative) {
      const TVazFolderLookup lookup = folderByName(ExcludeTrailingPathDelimiter(FileName));
      return lookup.Folder ? true : refuseLookup(lookup);
    }
    if (!FFolders->Root()) return refuse(erSystemError, ENOENT, true);
    const TVazFolderLookup lookup = FFolders->Open(*Relative, FAutoCreateSubDir);
    if (!lookup.Folder) return refuseLookup(lookup);
    timespec times[2];
    ItemTimes(Item, times);
    FFolders->NoteFolderItem(lookup.Resolved, ExtractedMode(Item, true, FFolders->Umask()), Given(times[0]),
                            Given(times[1]));
    return true;
  }

  std::string leaf = ExtractFileName(FileName);
  TVazFolderLookup lookup;
  if (Relative) {
    if (!FFolders->Root()) return refuse(erSystemError, ENOENT, true);
    const size_t slash = Relative->rfind('/');
    lookup = FFolders->Open(slash == std::string::npos ? std::string_view() : std::string_view(*Relative).substr(0, slash),
                           FAutoCreateSubDir);
  } else {
    lookup = folderByName(ExtractFileDir(FileName));
  }
  if (!lookup.Folder) return refuseLookup(lookup);

  auto extracted = std::make_unique<TVazExtractedFile>();
  extracted->Folder = lookup.Folder;
  extracted->Relative = lookup.Resolved;
  extracted->Folders = FFolders.get();
  extracted->Mode = ExtractedMode(Item, false, FFolders->Umask());
  // Links and special entries are what they are only below the destination; a name the
  // handler chose elsewhere gets the item's data as a plain file.
  const mode_t type = Relative ? ExtractedFileType(Item) : S_IFREG;
  const std::string hardLink = Relative ? Item.HardLink() : std::string();
  if (type == S_IFCHR || type == S_IFBLK || type == S_IFIFO || type == S_IFSOCK) return refuse(erSpecialEntry, 0, false);
  if (!hardLink.empty() && !(Item.ValidProperties().Contains(ipFileSize) && Item.FileSize() > 0)) {
    // Another name of a file extracted before: linked to it, never an empty file.
    if (ExtractionNameRefusal(hardLink, false) != erNone) return refuse(erLinkLeadsOutside, 0, false);
    const std::string source = CanonicalPath(hardLink);
    const size_t slash = source.rfind('/');
    const TVazFolderLookup from =
        FFolders->Open(slash == std::string::npos ? std::string_view() : std::string_view(source).substr(0, slash), false);
    if (!from.Folder) return refuse(from.Refusal, from.Error, from.Refusal != erLinkLeadsOutside);
    extracted->Kind = TVazExtractedFile::efHardLink;
    extracted->Source = from.Folder;
    extracted->SourceName = ExtractFileName(source);
    extracted->LinkData = NewLinkTextSink();
  } else if (type == S_IFLNK || (type == 0 && Item.ValidProperties().Contains(ipLink) && !Item.Link().empty())) {
    extracted->Kind = TVazExtractedFile::efSymbolicLink;
    extracted->LinkText = Item.ValidProperties().Contains(ipLink) ? Item.Link() : std::string();
    if (!extracted->LinkText.empty() && LinkTextLeadsOut(*FFolders, lookup.Resolved, extracted->LinkText))
      return refuse(erLinkLeadsOutside, 0, false);
    extracted->LinkData = NewLinkTextSink();
  }

  bool replace = false;
  TFileIdentity identity;
  // In a folder this extraction made, a name no item took before is free: unless the folder
  // takes files without a name, which only the common local file systems do, it is looked at
  // all the same. The name is taken in any case, for the items after this one.
  const bool free = Relative && TVazTargetFolders::TakeNewName(lookup, leaf) &&
                    lookup.Folder->UnnamedFiles() == TFolderHandle::TUnnamedFiles::ufNameable;
  TEntryType there = TEntryType::etMissing;
  if (!free) there = EntryTypeAt(lookup.Folder->Handle(), leaf, &identity);
  if (there != TEntryType::etMissing) {
    for (const auto& [dev, ino] : FArchiveFiles)
      if (identity == TFileIdentity{dev, ino}) return refuse(erIsTheArchive, 0, true);
    if (there == TEntryType::etFolder) return refuse(erClash, EISDIR, true);
    const TVazExistingTarget existing = there == TEntryType::etFile   ? etFile
                                        : there == TEntryType::etLink ? etLink
                                                                      : etSpecial;
    std::string newName;
    TVazExistingTargetAction action = existing == etSpecial ? eaSkip : eaReplace;
    if (FOnExistingTarget) action = FOnExistingTarget(&Archive, Index, FileName, existing, newName);
    switch (action) {
      case eaReplace: replace = true; break;
      case eaSkip:
        if (!FOnExistingTarget) return refuse(erSpecialFile, 0, false);
        if (Relative) FileName.clear(), Item.NoteEngineTarget({});
        return false;
      case eaRenameNew:
        if (!IsPlainName(newName)) return refuse(erSystemError, EINVAL, true);
        FileName = IncludeTrailingPathDelimiter(ExtractFileDir(FileName)) + newName;
        if (Relative) Item.NoteEngineTarget(FileName), (void)TVazTargetFolders::TakeNewName(lookup, newName);
        leaf = std::move(newName);
        break;
    }
  } else if (!free && errno != ENOENT) {
    return refuse(erSystemError, errno, true);
  }
  extracted->Name = leaf;
  extracted->Replace = replace;
  if (extracted->Kind == TVazExtractedFile::efFile) {
    int error = 0;
    extracted->File = TReplacingFileStream::Create(lookup.Folder, leaf, PrintableName(FileName), error, extracted->Mode);
    if (!extracted->File) return refuse(erSystemError, error, true);
  }
  Stream = Item.KeepExtractedFile(std::move(extracted));
  OwnsStream = false;
  return true;
}

}  // namespace vaz
