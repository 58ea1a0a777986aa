// a: new archives and updates. The update class writes out of place (the old archive stays
// until the new one is complete); the compress class is used only for a new archive whose
// settings the update class lacks, and whatever it wrote is removed when it fails.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vazarc/Engine.h"
#include "DirWalk.h"
#include "FileUtils.h"
#include "vazarc/ArchiveOpening.h"
#include "vazarc/Commands.h"
#include "vazarc/CompressedTar.h"
#include "vazarc/ExitCodes.h"
#include "vazarc/Interrupt.h"
#include "vazarc/Listing.h"
#include "vazarc/Session.h"
#include "vazarc/Settings.h"
#include "vazarc/StoredNames.h"

namespace vaz::cli {
namespace {

constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kUnixExtensionAttribute = 0x8000;

// The folder listing has already looked at each entry: its attributes carry the POSIX mode in
// their high half, which spares a second look per file.
uint32_t ModeOf(const TFindEntry& entry) {
  return (entry.Attributes & kUnixExtensionAttribute) ? entry.Attributes >> 16 : 0;
}

class TItemAdder {
 public:
  TItemAdder(TVazCompressArchive& archive, TSession& session, std::string ownFile)
      : FArchive(archive), FSession(session), FOwnFile(std::move(ownFile)) {}

  void AddArgument(const std::string& path) {
    struct stat st {};
    // A link named on the command line is stored as a link too, where links are stored.
    const bool links = FArchive.StoresLinks();
    if ((links ? lstat(path.c_str(), &st) : stat(path.c_str(), &st)) != 0) {
      FSession.Warn("cannot find " + path);
      return;
    }
    const std::string absolute = ExpandFileName(path);
    if (S_ISDIR(st.st_mode) && AddsContentsOnly(path)) {
      AddContents(path, absolute, "");
      FEarlierRoots.push_back("");
      return;
    }
    const std::string name = StoredName(path);
    if (!FirstTime(name, path)) return;
    if (S_ISLNK(st.st_mode)) {
      FArchive.AddFile(name, path);
      ++FAdded;
    } else if (S_ISDIR(st.st_mode)) {
      FArchive.AddDirectory(name, path, false, false);
      ++FAdded;
      AddContents(path, absolute, name + "/");
    } else if (!IsOwnFile(absolute) && Readable(path, st.st_mode)) {
      FArchive.AddFile(name, path);
      ++FAdded;
    }
    FEarlierRoots.push_back(name);
  }

  int64_t Added() const { return FAdded; }

 private:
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

  // mode is the file's (links followed), or the link's own when it leads nowhere.
  bool Readable(const std::string& path, uint32_t mode) {
    if (S_ISLNK(mode)) {
      FSession.Warn("cannot read " + path + " (a link that leads nowhere); left out");
      return false;
    }
    if (!S_ISREG(mode)) {
      FSession.Warn(path + " is no regular file; left out");
      return false;
    }
    if (access(path.c_str(), R_OK) != 0) {
      FSession.Warn("cannot read " + path + "; left out");
      return false;
    }
    return true;
  }

  // Sorted, so that the same folder always gives the same archive.
  void AddContents(const std::string& dir, const std::string& absoluteDir, const std::string& prefix) {
    // Followed links can make cycles: a folder already on the way down is not entered again.
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
      FSession.Warn("cannot read the folder " + dir);
      return;
    }
    const auto identity = std::make_pair(st.st_dev, st.st_ino);
    if (std::find(FAncestors.begin(), FAncestors.end(), identity) != FAncestors.end()) {
      FSession.Warn(dir + " leads back to a folder it is in; its contents are not added again");
      return;
    }
    FAncestors.push_back(identity);
    struct TPop {
      std::vector<std::pair<dev_t, ino_t>>& Stack;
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
      if (!FirstTime(name, path)) continue;
      if (e.IsSymlink && FArchive.StoresLinks()) {
        FArchive.AddFile(name, path);
        ++FAdded;
      } else if (e.Attributes & kDirectoryAttribute) {
        FArchive.AddDirectory(name, path, false, false);
        ++FAdded;
        AddContents(path, absoluteSlash + e.Name, name + "/");
      } else if (!IsOwnFile(absoluteSlash + e.Name) && Readable(path, ModeOf(e))) {
        FArchive.AddFile(name, path);
        ++FAdded;
      }
    }
  }

  TVazCompressArchive& FArchive;
  TSession& FSession;
  std::vector<std::pair<dev_t, ino_t>> FAncestors;  // the folders being added, outermost first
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
  for (const std::string& name : written)
    if (!name.empty() && std::find(before.begin(), before.end(), name) == before.end()) DeleteFile(name);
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

}  // namespace

int RunAdd(TSession& session) {
  const TCommandLine& cl = session.CommandLine();
  if (DirectoryExists(cl.Archive)) throw EVazCompressionError(cl.Archive + " is a folder");
  const bool volumes = cl.VolumeSize > 0;
  const bool exists = FileExists(volumes ? cl.Archive + ".001" : cl.Archive);
  if (volumes && exists)
    throw EVazCompressionError("a multi-volume archive cannot be updated; " + cl.Archive +
                               ".001 exists already");

  // A new x.tar.gz is a tar compressed in one step; an existing one is updated as what it holds.
  const TCompressedTarName tarName = cl.Type.empty() && !exists ? CompressedTarName(cl.Archive) : TCompressedTarName{};
  if (!tarName.Outer.empty() && !tarName.Writable)
    throw ECommandLineError("the library cannot write the " + tarName.Outer + " format, so " + cl.Archive +
                            " is not created; .tar.gz, .tar.bz2 and .tar.xz can be written");

  std::unique_ptr<TVazCompressArchive> archive;
  std::unique_ptr<TVazNestedCompression> nested;
  if (exists) {
    // An existing archive is updated in its own format, whatever its name says.
    archive = OpenUpdater(session, true, [&](TVazUpdateArchive& a) { ApplySettings(a, cl, !a.Password().empty()); });
  } else {
    archive = CreateWriter(session, FindWriterClasses(session));
    session.Attach(*archive, true);
    ApplySettings(*archive, cl, !archive->Password().empty());
    if (!tarName.Outer.empty())
      nested = std::make_unique<TVazNestedCompression>(
          *archive, FindCompressFormatByShortName(GetFormatRegistry(), "tar"), tarName.InnerName);
  }
  TVazCompressArchive& target = nested ? nested->Inner() : *archive;
  TCancelScope cancel([a = archive.get()] { a->SetCancelCurrentOperation(true); });
  const bool inPlaceWriter = !archive->InheritsFrom(TVazUpdateArchive::StaticClassInfo());
  if (InterruptRequested()) return kExitUserStop;

  target.SetFollowLinks(cl.FollowLinks);
  TItemAdder adder(target, session, ExpandFileName(cl.Archive));
  for (const std::string& path : cl.Paths) adder.AddArgument(path);
  if (adder.Added() == 0 && !exists) throw EVazCompressionError("nothing to add; " + cl.Archive + " is not created");
  if (InterruptRequested()) return kExitUserStop;

  // The library answers a folder or a second file for these with a bare "invalid argument".
  const std::string label = FormatLabel(archive->ClassInfo());
  if ((label == "gzip" || label == "bzip2" || label == "xz") &&
      (archive->ItemCount() > 1 || (archive->ItemCount() == 1 && archive->Items(0).Directory())))
    throw ECommandLineError("the " + label + " format holds one file, not folders or several files; make a tar of them first");

  const std::vector<std::string> before = inPlaceWriter ? ExistingVolumes(cl) : std::vector<std::string>{};
  try {
    if (nested)
      nested->Compress();
    else
      archive->Compress();
  } catch (...) {
    if (inPlaceWriter) RemoveWrittenVolumes(*archive, before);
    throw;
  }
  session.Progress().Finish();
  if (InterruptRequested()) {
    if (inPlaceWriter) RemoveWrittenVolumes(*archive, before);
    return kExitUserStop;
  }
  session.Note("Everything is Ok");
  return session.WarningCount() ? kExitWarning : kExitOK;
}

}  // namespace vaz::cli
