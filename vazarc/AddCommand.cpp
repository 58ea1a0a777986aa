// a: new archives and updates. The update class writes out of place (the old archive stays
// until the new one is complete); the compress class is used only for a new archive whose
// settings the update class lacks, and whatever it wrote is removed when it fails.
#include "FileModes.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vazarc/Engine.h"
#include "DirWalk.h"
#include "FileAttributes.h"
#include "FileUtils.h"
#include "PathNames.h"
#include "FolderHandle.h"
#include <vazarchive/platform/FileTime.h>
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/CompressedTar.h"
#include "vazarc/CompressedTarWriting.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Listing.h"
#include "vazarc/NameFilter.h"
#include "vazarc/Session.h"
#include "vazarc/Settings.h"
#include "vazarc/StandardInputSource.h"
#include "vazarc/StandardOutputSink.h"
#include "vazarc/StoredNames.h"

namespace vaz::cli {
namespace {

constexpr uint32_t kReadOnlyAttribute = 0x01;
constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kUnixExtensionAttribute = 0x8000;

// The folder listing has already looked at each entry: its attributes carry the POSIX mode in
// their high half, which spares a second look per file. Windows lists its own attributes only:
// a folder or a file, read-only or not.
uint32_t ModeOf(const TFindEntry& entry) {
  if (entry.Attributes & kUnixExtensionAttribute) return entry.Attributes >> 16;
  if (entry.Attributes & kDirectoryAttribute) return S_IFDIR | 0755;
  return S_IFREG | ((entry.Attributes & kReadOnlyAttribute) ? 0444 : 0644);
}

// Where a name with wild cards (or any name, under -r) is looked for: the folder its leading
// components without wild cards name, and the mask of the rest below that folder.
struct TSearch {
  std::string Folder;       // "." when the name starts with a mask
  std::string StoredFolder;  // what stored names start with: "" or "dir/"
  TPathMask Mask;
};

TSearch SearchOf(const TNameMask& name) {
  const std::string& text = name.Text;
  size_t cut = 0;  // the end of the leading folder part
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('/', pos);
    if (end == std::string::npos) break;  // the last component is always matched
    if (HasWildCards(std::string_view(text).substr(pos, end - pos))) break;
    cut = end + 1;
    pos = end + 1;
  }
  TSearch search;
  search.Folder = cut == 0 ? "." : text.substr(0, cut);
  search.Mask = ParsePathMask(std::string_view(text).substr(cut), name.Mask.Recursive);
  search.StoredFolder = StoredFolderPrefix(search.Folder);
  return search;
}

// What the rules compare a file with: its item's time and size, where the archive keeps them.
struct TStoredItem {
  TFileTime Time = 0;
  bool HasTime = false;
  int64_t Size = 0;
  bool HasSize = false;
};

class TItemAdder {
 public:
  TItemAdder(TVazCompressArchive& archive, TSession& session, TNameFilter& filter, std::string ownFile)
      : FArchive(archive), FSession(session), FFilter(filter), FOwnFile(std::move(ownFile)) {}

  // A plain name is the file or folder it names; a name with wild cards, or any under -r, is
  // a mask over what lies below its folder.
  void AddName(TNameMask& name) {
    if (!name.Mask.Recursive && !HasWildCards(name.Text)) {
      AddArgument(name.Text);
      name.Matched = true;  // a missing file has had its warning
      return;
    }
    const TSearch search = SearchOf(name);
    std::vector<std::string> roots;
    if (!DirectoryExists(search.Folder)) {
      name.Matched = false;
    } else {
      AddMatches(search, search.Folder, ExpandFileName(search.Folder), "", roots);
      name.Matched = !roots.empty();
    }
    FEarlierRoots.insert(FEarlierRoots.end(), roots.begin(), roots.end());
  }

  void AddArgument(const std::string& path) {
    TFileAttributeData st;
    // A link named on the command line is stored as a link too, where links are stored.
    const bool links = FArchive.StoresLinks();
    if (!QueryFileAttributes(path, st, !links)) {
      FSession.Warn("cannot find " + path);
      return;
    }
    const std::string absolute = ExpandFileName(path);
    const uint32_t mode = st.PosixAttrib;
    if (S_ISDIR(mode) && AddsContentsOnly(path)) {
      AddContents(path, absolute, "");
      FEarlierRoots.push_back("");
      return;
    }
    const std::string name = StoredName(path);
    if (FFilter.Excludes(name) || !FirstTime(name, path)) return;
    if (S_ISLNK(mode)) {
      AddFileItem(name, path);
    } else if (S_ISDIR(mode)) {
      AddDirectoryItem(name, path);
      AddContents(path, absolute, name + "/");
    } else if (!IsOwnFile(absolute) && Packable(path, mode)) {
      AddFileItem(name, path, true);
    }
    FEarlierRoots.push_back(name);
  }

  int64_t Added() const { return FAdded; }

  // An existing archive: each file found is weighed against the item of its name by the -u
  // rules (the command's defaults without -u), and Seen() tells afterwards which items had a
  // file on disk; Dropped() the items the rules leave out of the new archive.
  void UseRules(std::unordered_map<std::string, TStoredItem> stored, bool updateCommand) {
    FStored = std::move(stored);
    FUpdateCommand = updateCommand;
    FRules = &FSession.CommandLine().Update;
  }
  bool Seen(const std::string& name) const { return FSeen.count(name) != 0; }
  const std::vector<std::string>& Dropped() const { return FDropped; }

 private:
  // mustRead: a regular file, which goes in only when it can be read (see Packable).
  void AddFileItem(const std::string& name, const std::string& path, bool mustRead = false) {
    if (FRules) {
      // Before the rules: an unreadable file counts as not there.
      if (mustRead && !CanReadFile(path)) return LeaveUnreadableOut(path);
      FSeen.insert(name);
      const TUpdateAction action = FRules->Action(StateOf(name, path), FUpdateCommand);
      if (action == TUpdateAction::Drop && FStored.count(name)) FDropped.push_back(name);
      if (action != TUpdateAction::Pack) return;
      FArchive.AddFile(name, path);
    } else if (mustRead) {
      // The archive answers from the file's mode where it can, without asking the system.
      if (!FArchive.AddReadableFile(name, path)) return LeaveUnreadableOut(path);
    } else {
      FArchive.AddFile(name, path);
    }
    ++FAdded;
  }

  void LeaveUnreadableOut(const std::string& path) { FSession.Warn("cannot read " + path + "; left out"); }

  // A folder follows the rules too (its time changes with what it holds); what it holds is
  // weighed on its own whatever the folder's fate.
  void AddDirectoryItem(const std::string& name, const std::string& path) {
    if (FRules) {
      FSeen.insert(name);
      const TUpdateAction action = FRules->Action(StateOf(name, path), FUpdateCommand);
      if (action == TUpdateAction::Drop && FStored.count(name)) FDropped.push_back(name);
      if (action != TUpdateAction::Pack) return;
    }
    FArchive.AddDirectory(name, path, false, false);
    ++FAdded;
  }

  // Where the archive keeps whole seconds only (tar; zip without its time extra, whose DOS
  // times are even seconds), times within that rounding of each other are the same.
  TUpdateState StateOf(const std::string& name, const std::string& path) const {
    const auto it = FStored.find(name);
    if (it == FStored.end()) return TUpdateState::NewOnDisk;
    TFileAttributeData st;
    if (!it->second.HasTime || !QueryFileAttributes(path, st, false)) return TUpdateState::ItemOlder;
    constexpr TFileTime kSecond = 10000000;
    const TFileTime file = st.LastWriteTime, kept = it->second.Time;
    const bool whole = kept % kSecond == 0;
    const int64_t a = whole ? file / kSecond : file, b = whole ? kept / kSecond : kept;
    const int64_t slack = whole ? 1 : 0;
    if (a > b + slack) return TUpdateState::ItemOlder;
    if (b > a + slack) return TUpdateState::ItemNewer;
    if (!it->second.HasSize || S_ISLNK(st.PosixAttrib) || it->second.Size == st.FileSize) return TUpdateState::Same;
    return TUpdateState::SameTimeOnly;
  }

  // relative: the folder's path below search.Folder, "" or ending in '/'. Whatever matches is
  // added with all it holds; other folders are entered only where the mask may match below.
  void AddMatches(const TSearch& search, const std::string& dir, const std::string& absoluteDir,
                  const std::string& relative, std::vector<std::string>& roots) {
    std::vector<TFindEntry> entries;
    if (!EnumerateFolder(dir, [&](const TFindEntry& e) { entries.push_back(e); })) {
      FSession.Warn("cannot read the folder " + dir);
      return;
    }
    std::sort(entries.begin(), entries.end(), [](const TFindEntry& a, const TFindEntry& b) { return a.Name < b.Name; });
    const std::string dirSlash = dir == "." ? "" : IncludeTrailingPathDelimiter(dir);
    const std::string absoluteSlash = IncludeTrailingPathDelimiter(absoluteDir);
    for (const TFindEntry& e : entries) {
      const std::string path = dirSlash + e.Name;
      const std::string inSearch = relative + e.Name;
      const std::string name = search.StoredFolder + inSearch;
      const bool folder = (e.Attributes & kDirectoryAttribute) != 0;
      if (FFilter.Excludes(name)) continue;
      if (!MatchesPathMask(inSearch, search.Mask, TLetterCase::lcMatch)) {
        // The search does not go through links: they could lead it round in a circle.
        if (folder && !e.IsSymlink && MayMatchBelow(inSearch, search.Mask, TLetterCase::lcMatch))
          AddMatches(search, path, absoluteSlash + e.Name, inSearch + "/", roots);
        continue;
      }
      if (!FirstTime(name, path)) continue;
      roots.push_back(name);
      if (e.IsSymlink && FArchive.StoresLinks()) {
        AddFileItem(name, path);
      } else if (folder) {
        AddDirectoryItem(name, path);
        AddContents(path, absoluteSlash + e.Name, name + "/");
      } else if (!IsOwnFile(absoluteSlash + e.Name) && Packable(path, ModeOf(e))) {
        AddFileItem(name, path, true);
      }
    }
  }

  // The archive being written, and its volumes, are never packed into themselves.
  bool IsOwnFile(const std::string& absolute) const {
    if (absolute == FOwnFile) return true;
    return absolute.size() == FOwnFile.size() + 4 && absolute.compare(0, FOwnFile.size(), FOwnFile) == 0 &&
           absolute[FOwnFile.size()] == '.' &&
           std::all_of(absolute.end() - 3, absolute.end(), [](char c) { return c >= '0' && c <= '9'; });
  }

  // One unreadable file would fail the whole archive inside the library; like the 7z command,
  // leave it out with a warning. Devices and pipes are no files to pack (a pipe would block).
  // Two paths of the command line may lead to one name ("a" and "./a", or a folder and a file
  // in it): the archive gets it once. Names within one path cannot clash, so a name is only
  // compared with what the earlier paths covered (their stored names; "" for a folder's
  // contents), which needs no record of every name.
  bool FirstTime(const std::string& name, const std::string& path) {
    for (const std::string& root : FEarlierRoots) {
      const bool covered = root.empty() || name == root ||
                           (name.size() > root.size() && name.compare(0, root.size(), root) == 0 &&
                            name[root.size()] == '/');
      if (!covered) continue;
      FSession.Warn(path + " gives the name " + name + " a second time; added once");
      return false;
    }
    return true;
  }

  // mode is the file's (links followed), or the link's own when it leads nowhere. Whether the
  // file can be read is AddFileItem's to find out.
  bool Packable(const std::string& path, uint32_t mode) {
    if (S_ISLNK(mode)) {
      FSession.Warn("cannot read " + path + " (a link that leads nowhere); left out");
      return false;
    }
    if (!S_ISREG(mode)) {
      FSession.Warn(path + " is no regular file; left out");
      return false;
    }
    return true;
  }

  // Sorted, so that the same folder always gives the same archive.
  void AddContents(const std::string& dir, const std::string& absoluteDir, const std::string& prefix) {
    // Followed links can make cycles: a folder already on the way down is not entered again.
    TFileIdentity identity;
    if (!FileIdentityOf(dir, identity)) {
      FSession.Warn("cannot read the folder " + dir);
      return;
    }
    if (std::find(FAncestors.begin(), FAncestors.end(), identity) != FAncestors.end()) {
      FSession.Warn(dir + " leads back to a folder it is in; its contents are not added again");
      return;
    }
    FAncestors.push_back(identity);
    struct TPop {
      std::vector<TFileIdentity>& Stack;
      ~TPop() { Stack.pop_back(); }
    } pop{FAncestors};
    std::vector<TFindEntry> entries;
    if (!EnumerateFolder(dir, [&](const TFindEntry& e) { entries.push_back(e); })) {
      FSession.Warn("cannot read the folder " + dir);
      return;
    }
    std::sort(entries.begin(), entries.end(), [](const TFindEntry& a, const TFindEntry& b) { return a.Name < b.Name; });
    const std::string dirSlash = IncludeTrailingPathDelimiter(dir);
    const std::string absoluteSlash = IncludeTrailingPathDelimiter(absoluteDir);
    for (const TFindEntry& e : entries) {
      const std::string path = dirSlash + e.Name;
      const std::string name = prefix + e.Name;
      if (FFilter.Excludes(name) || !FirstTime(name, path)) continue;
      if (e.IsSymlink && FArchive.StoresLinks()) {
        AddFileItem(name, path);
      } else if (e.Attributes & kDirectoryAttribute) {
        AddDirectoryItem(name, path);
        AddContents(path, absoluteSlash + e.Name, name + "/");
      } else if (!IsOwnFile(absoluteSlash + e.Name) && Packable(path, ModeOf(e))) {
        AddFileItem(name, path, true);
      }
    }
  }

  TVazCompressArchive& FArchive;
  TSession& FSession;
  TNameFilter& FFilter;
  std::unordered_map<std::string, TStoredItem> FStored;
  const TUpdateRules* FRules = nullptr;
  bool FUpdateCommand = false;
  std::unordered_set<std::string> FSeen;
  std::vector<std::string> FDropped;
  std::vector<TFileIdentity> FAncestors;  // the folders being added, outermost first
  std::string FOwnFile;
  int64_t FAdded = 0;
  std::vector<std::string> FEarlierRoots;
};

// Names of the volumes that existed before a compress archive ran, so that a failure removes
// only what it made.
std::vector<std::string> ExistingVolumes(const TCommandLine& cl) {
  std::vector<std::string> names;
  if (cl.VolumeSize == 0) {
    if (FileExists(cl.Archive)) names.push_back(cl.Archive);
    return names;
  }
  for (int n = 1; n < 1000; ++n) {
    std::string name = cl.Archive + "." + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
    if (!FileExists(name)) break;
    names.push_back(name);
  }
  return names;
}

void RemoveWrittenVolumes(TVazCompressArchive& archive, const std::vector<std::string>& before) {
  std::vector<std::string> written;
  for (int32_t i = 0; i < archive.VolumeCount(); ++i) written.push_back(archive.Volumes(i).FileName());
  archive.ClearVolumes();  // closes them
  // After a failure, whose error is the one to report: a volume that cannot be removed stays.
  for (const std::string& name : written)
    if (!name.empty() && std::find(before.begin(), before.end(), name) == before.end()) (void)DeleteFile(name);
}

std::unique_ptr<TVazCompressArchive> CreateWriter(const TSession& session, const TWriterClasses& classes) {
  const TCommandLine& cl = session.CommandLine();
  const bool volumes = cl.VolumeSize > 0;
  const std::string target = volumes ? VolumeMaskOf(cl.Archive) : cl.Archive;
  std::unique_ptr<TVazCompressArchive> update, compress;
  if (classes.Update) {
    update = classes.Update.Create(target, cl.VolumeSize, volumes);
    if (MissingSetting(*update, cl).empty()) return update;
  }
  if (classes.Compress) {
    compress = classes.Compress.Create(target, cl.VolumeSize, volumes);
    if (MissingSetting(*compress, cl).empty() || !update) return compress;
  }
  return update;  // ApplySettings names what it lacks
}

// a -so: the compress class of the format on standard output, written in one pass.
std::unique_ptr<TVazCompressArchive> CreateStdoutWriter(const TSession& session, int64_t& written) {
  const TWriterClasses classes = FindWriterClasses(session);
  if (!classes.Compress)
    throw ECommandLineError("the " + FormatLabel(*classes.Update.Info()) +
                            " format cannot be written to standard output, only to a file");
  return classes.Compress.Create(new TStandardOutputSink(written), 0, true);
}

// a -si: standard input is the data of one new item, named by -siNAME, else after the archive
// (x.7z holds x, x.tar.xz holds x.tar), as the 7z command names it. It is read once, while the
// archive is written; its mode is a new file's.
void AddStandardInput(TSession& session, TVazCompressArchive& archive, const std::string& label) {
  const TCommandLine& cl = session.CommandLine();
  if (isatty(STDIN_FILENO))
    throw ECommandLineError("-si: standard input is a terminal; send the data through a pipe or from a file (< FILE)");
  if (label == "tar")
    throw ECommandLineError("a tar stores each file's size before its data, so the data of a tar item cannot come "
                            "from standard input; write it to a file first, or pack it with -tgzip, -txz or -t7z");
  std::string name = cl.StdinName;
  if (name.empty()) {
    const std::string file = ExtractFileName(cl.Archive);
    const std::string ext = ExtractFileExt(file);
    name = file.substr(0, file.size() - ext.size());
  }
  if (name.empty() && label != "gzip" && label != "bzip2" && label != "xz")
    throw ECommandLineError("-si: name the item with -siNAME");
  const int32_t index = archive.AddFile(name, new TStandardInputSource(), true);
  TVazCompressionItem& item = archive.Items(index);
  const mode_t mask = umask(0);
  umask(mask);
  const uint32_t mode = 0666 & ~mask;
  item.SetPosixAttrib(S_IFREG | mode);
  item.SetAttributes((static_cast<uint32_t>(S_IFREG | mode) << 16) | kUnixExtensionAttribute | 0x20);
}

}  // namespace

int RunAdd(TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  TNameFilter filter(cl);
  // -so: the new archive goes to standard output and nothing is written at its name, which
  // only tells the type (and names a single stream's item).
  if (!cl.ToStdout && DirectoryExists(cl.Archive)) throw EVazCompressionError(cl.Archive + " is a folder");
  if (cl.ToStdout && isatty(STDOUT_FILENO))
    throw ECommandLineError("-so: standard output is a terminal; send the archive to a file or a pipe");
  const bool volumes = cl.VolumeSize > 0;
  const bool exists = !cl.ToStdout && FileExists(volumes ? cl.Archive + ".001" : cl.Archive);
  if (volumes && exists)
    throw EVazCompressionError("a multi-volume archive cannot be updated; " + cl.Archive +
                               ".001 exists already");

  // A new x.tar.gz is a tar compressed in one step; an existing one is updated as what it holds.
  // Under -si the data is the one stream's, whatever it holds.
  const TCompressedTarName tarName =
      cl.Type.empty() && !exists && !cl.FromStdin ? CompressedTarName(cl.Archive) : TCompressedTarName{};
  if (!tarName.Outer.empty() && !OuterFormatWritable(tarName.Outer))
    throw ECommandLineError("the library cannot write the " + tarName.Outer + " format, so " + cl.Archive +
                            " is not created; .tar.gz, .tar.bz2 and .tar.xz can be written");

  std::unique_ptr<TVazCompressArchive> archive;
  std::unique_ptr<TVazNestedCompression> nested;
  int64_t writtenOut = 0;
  TVazUpdateArchive* updater = nullptr;
  // An existing x.tar.gz is rewritten as the tar it holds, compressed as it is written.
  std::unique_ptr<TCompressedTarUpdate> tarUpdate =
      exists && !cl.FromStdin
          ? OpenCompressedTarUpdater(session, [&](TVazCompressArchive& a) { ApplySettings(a, cl, false); })
          : nullptr;
  if (tarUpdate) {
    archive = std::move(tarUpdate->Outer);
    nested = std::move(tarUpdate->Nested);
    updater = tarUpdate->Tar;
  } else if (exists) {
    // An existing archive is updated in its own format, whatever its name says.
    std::unique_ptr<TVazUpdateArchive> opened =
        OpenUpdater(session, true, [&](TVazUpdateArchive& a) { ApplySettings(a, cl, !a.Password().empty()); });
    updater = opened.get();
    archive = std::move(opened);
  } else {
    const TWriterClasses classes = cl.ToStdout ? TWriterClasses{} : FindWriterClasses(session);
    // A new compressed tar is written by the outer format's compress class, which writes its
    // own file and so can take parts compressed at once.
    if (cl.ToStdout)
      archive = CreateStdoutWriter(session, writtenOut);
    else if (!tarName.Outer.empty() && classes.Compress)
      archive = classes.Compress.Create(cl.Archive, 0, false);
    else
      archive = CreateWriter(session, classes);
    session.Attach(*archive, true);
    ApplySettings(*archive, cl, !archive->Password().empty());
    if (!tarName.Outer.empty())
      nested = std::make_unique<TVazNestedCompression>(
          *archive, FindCompressFormatByShortName(GetFormatRegistry(), "tar"), tarName.InnerName);
  }
  if (nested && !cl.ToStdout) CompressInParts(*nested, *archive, cl);
  TVazCompressArchive& target = nested ? nested->Inner() : *archive;
  TCancelScope cancel([a = archive.get()] { a->SetCancelCurrentOperation(true); });
  const bool inPlaceWriter = !cl.ToStdout && !archive->InheritsFrom(TVazUpdateArchive::StaticClassInfo());
  if (InterruptRequested()) return kExitUserStop;
  const std::string label = FormatLabel(archive->ClassInfo());

  target.SetFollowLinks(cl.FollowLinks);
  TItemAdder adder(target, session, filter, ExpandFileName(cl.Archive));
  // The names of the items the archive held: an item replaced by a file of its name is freed.
  std::vector<std::string> before;
  if (exists && !cl.FromStdin) {
    std::unordered_map<std::string, TStoredItem> stored;
    for (int32_t i = 0; i < target.ItemCount(); ++i) {
      TVazCompressionItem& item = target.Items(i);
      before.push_back(item.PackedName());
      TStoredItem kept;
      kept.HasTime = item.ValidProperties().Contains(ipLastWriteTime);
      if (kept.HasTime) kept.Time = item.LastWriteTime();
      kept.HasSize = !item.Directory() && item.ValidProperties().Contains(ipFileSize);
      if (kept.HasSize) kept.Size = item.FileSize();
      stored.emplace(item.PackedName(), kept);
    }
    adder.UseRules(std::move(stored), cl.Command == TCommand::Update);
  }
  if (cl.FromStdin) {
    AddStandardInput(session, target, label);
  } else {
    for (TNameMask& name : filter.Names()) adder.AddName(name);
    for (const std::string& name : filter.Unmatched()) session.Warn("no file or folder matches " + name);
  }
  // The items the rules leave out: those whose file they drop, and, by p and q, those no file
  // stood for.
  int64_t dropped = 0;
  if (updater && !before.empty()) {
    std::unordered_set<std::string> drop(adder.Dropped().begin(), adder.Dropped().end());
    for (const std::string& name : before) {
      if (adder.Seen(name)) continue;
      const TUpdateState state = filter.Takes(name) ? TUpdateState::GoneFromDisk : TUpdateState::NotNamed;
      if (cl.Update.Action(state, cl.Command == TCommand::Update) == TUpdateAction::Drop) drop.insert(name);
    }
    constexpr uint32_t kDirectoryAttribute = 0x10;
    for (int32_t i = target.ItemCount() - 1; i >= 0 && !drop.empty(); --i) {
      TVazCompressionItem& item = target.Items(i);
      const TVazCompressionItemProperties changed = item.ModifiedProperties();
      // Only items as the archive held them: a new item's data comes from a file or a stream.
      if (changed.Contains(ipFileName) || changed.Contains(ipStream) || !drop.count(item.PackedName())) continue;
      // Alone: the engine's DeleteItem would take a folder's contents along.
      item.SetAttributes(item.Attributes() & ~kDirectoryAttribute);
      updater->DeleteItem(i);
      ++dropped;
    }
  }
  if (adder.Added() == 0 && !cl.FromStdin && !exists)
    throw EVazCompressionError("nothing to add; " + (cl.ToStdout ? std::string("no archive is written") : cl.Archive + " is not created"));
  if (exists && adder.Added() == 0 && dropped == 0 && !cl.FromStdin) {
    session.Note("Nothing to update; " + cl.Archive + " is left as it was");
    return session.WarningCount() ? kExitWarning : kExitOK;
  }
  if (InterruptRequested()) return kExitUserStop;

  // The library answers a folder or a second file for these with a bare "invalid argument".
  if ((label == "gzip" || label == "bzip2" || label == "xz") &&
      (archive->ItemCount() > 1 || (archive->ItemCount() == 1 && archive->Items(0).Directory())))
    throw ECommandLineError("the " + label + " format holds one file, not folders or several files; make a tar of them first");

  const std::vector<std::string> old = inPlaceWriter ? ExistingVolumes(cl) : std::vector<std::string>{};
  try {
    if (nested)
      nested->Compress();
    else
      archive->Compress();
  } catch (const EOleException& e) {
    if (inPlaceWriter) RemoveWrittenVolumes(*archive, old);
    // The library's whole answer for a format that has to go back to write its headers.
    if (cl.ToStdout && e.ErrorCode() == E_NOTIMPL && !InterruptRequested())
      throw EVazCompressionError("the " + label + " format cannot be written to standard output: it goes back to " +
                                 "finish its headers; tar, zip, gzip, bzip2 and xz can");
    throw;
  } catch (...) {
    if (inPlaceWriter) RemoveWrittenVolumes(*archive, old);
    throw;
  }
  session.Progress().Finish();
  if (InterruptRequested()) {
    if (inPlaceWriter) RemoveWrittenVolumes(*archive, old);
    return kExitUserStop;
  }
  WriteItemLines(session, target);
  session.Note("Everything is Ok");
  return session.WarningCount() ? kExitWarning : kExitOK;
}

}  // namespace vaz::cli
