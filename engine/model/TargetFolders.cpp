/*
 * Walks relative paths one component at a time from an open destination handle, resolves links by
 * hand, and puts off modes and times until the extraction ends. Begin or BeginOnce must have
 * succeeded before Open, because the walk starts at FRoot. Folders made on the way are recorded in
 * FFinish under their resolved path; NoteFolderItem adds to the same entry, and End applies it.
 * Public methods that touch this state take FLock, which is not recursive, so code already holding
 * it must call the Locked variants.
 */
#include "TargetFolders.h"

#include <algorithm>
#include <cerrno>

#include "FileModes.h"
#include "FileUtils.h"
#include "PathNames.h"

namespace vaz {

namespace {

// Past this many links the system gives up with ELOOP; so does the walk.
constexpr int kMaxLinks = 40;

// Pushes the components of Path onto Pending so that the first comes out first.
void PushComponents(std::vector<std::string>& Pending, std::string_view Path) {
  // Only the part added here is reversed, so older entries stay beneath it: with "c" pending, a
  // link text "a/b" gives c, b, a, and "a" is popped first.
  const size_t first = Pending.size();
  size_t start = 0;
  while (start <= Path.size()) {
    size_t end = Path.find('/', start);
    if (end == std::string_view::npos) end = Path.size();
    const std::string_view part = Path.substr(start, end - start);
    // Empty parts and "." are dropped, so "a//./b/" yields a and b; ".." is kept for the walk to
    // judge.
    if (!part.empty() && part != ".") Pending.emplace_back(part);
    start = end + 1;
  }
  std::reverse(Pending.begin() + static_cast<std::ptrdiff_t>(first), Pending.end());
}

std::string Joined(const std::vector<std::string>& Names) {
  std::string path;
  for (const std::string& name : Names) {
    if (!path.empty()) path += '/';
    path += name;
  }
  return path;
}

size_t Depth(const std::string& Resolved) { return std::count(Resolved.begin(), Resolved.end(), '/'); }

}  // namespace

int TVazTargetFolders::Begin(const std::string& Destination, bool Create) {
  std::lock_guard<std::mutex> lock(FLock);
  return BeginLocked(Destination, Create);
}

int TVazTargetFolders::BeginOnce(const std::string& Destination, bool Create) {
  std::lock_guard<std::mutex> lock(FLock);
  // Test and opening share one lock, otherwise a second thread could end the extraction the first
  // has just begun. Once a destination is open, the arguments are ignored.
  return FRoot ? 0 : BeginLocked(Destination, Create);
}

int TVazTargetFolders::BeginLocked(const std::string& Destination, bool Create) {
  // Finishes an earlier extraction first, since its noted paths are relative to the old root.
  EndLocked();
  const std::string folder = ExcludeTrailingPathDelimiter(ExpandFileName(Destination.empty() ? "." : Destination));
  if (Create && !DirectoryExists(folder) && !ForceDirectories(folder)) return errno;
  FRoot = OpenFolderHandle(folder);
  if (!FRoot) return errno;
  FRootPhysical = PhysicalPath(folder);
  FUmask = CurrentUmask();
  return 0;
}

void TVazTargetFolders::End() noexcept {
  std::lock_guard<std::mutex> lock(FLock);
  EndLocked();
}

void TVazTargetFolders::EndLocked() noexcept {
  if (!FRoot) return;
  try {
    std::vector<std::pair<std::string, TFinish>> finish(FFinish.begin(), FFinish.end());
    // Children come before parents, because a parent's final mode may take away the access needed
    // to reach them: "a/b/c" (depth 2), then "a/b" (1), then "a" (0).
    std::stable_sort(finish.begin(), finish.end(),
                     [](const auto& a, const auto& b) { return Depth(a.first) > Depth(b.first); });
    for (const auto& [resolved, what] : finish) {
      const size_t slash = resolved.rfind('/');
      const std::string parentPath = slash == std::string::npos ? std::string() : resolved.substr(0, slash);
      const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
      // Looked up without creating, so a folder whose parent has gone is skipped instead of being
      // made again.
      const TVazFolderLookup parent = OpenLocked(parentPath, false);
      if (!parent.Folder) continue;
      timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
      if (what.AccessTime) times[0] = *what.AccessTime;
      if (what.WriteTime) times[1] = *what.WriteTime;
      // Without a noted mode, a umask of 022 gives 0755. The mode is passed on only for folders
      // this extraction made; others get their times alone.
      const mode_t mode = what.Mode.value_or(0777 & ~FUmask);
      FinishFolderAt(parent.Folder->Handle(), name, times, what.Created ? &mode : nullptr);
    }
  } catch (...) {
    // Out of memory while finishing: the folders keep the modes they were made with.
  }
  FFinish.clear();
  FRecent.clear();
  FRoot.reset();
}

TVazFolderLookup TVazTargetFolders::Open(std::string_view Relative, bool Create) {
  std::lock_guard<std::mutex> lock(FLock);
  return OpenLocked(Relative, Create);
}

// Keeps two stacks in step: folders holds the open handles with the destination at the bottom,
// names the matching components, so folders always has one entry more.
TVazFolderLookup TVazTargetFolders::OpenLocked(std::string_view Relative, bool Create) {
  // Only successful answers are kept here, so a folder that was missing is looked up afresh. A hit
  // moves to the front and the rest keep their order: a, b, c becomes c, a, b.
  for (size_t i = 0; i < FRecent.size(); ++i) {
    if (FRecent[i].first != Relative) continue;
    if (i > 0) std::rotate(FRecent.begin(), FRecent.begin() + static_cast<std::ptrdiff_t>(i),
                           FRecent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return FRecent.front().second;
  }
  std::vector<TFolderRef> folders{FRoot};
  std::vector<std::string> names;  // below the destination, links replaced
  std::vector<std::string> pending;
  PushComponents(pending, Relative);
  int links = 0;
  auto refused = [](TVazExtractionRefusal Why, int Code = 0) {
    TVazFolderLookup result;
    result.Refusal = Why;
    result.Error = Code;
    return result;
  };
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == "..") {
      if (names.empty()) return refused(erLinkLeadsOutside);
      folders.pop_back();
      names.pop_back();
      continue;
    }
    const int at = folders.back()->Handle();
    int fd = OpenFolderAt(at, part);
    if (fd < 0 && errno == ENOENT && Create) {
      // Made private, so nothing can be put into it by others before its mode is set at the end.
      if (const int made = MakeFolderAt(at, part); made == 0) {
        // The name is pushed only to build the key; the lasting push follows once the folder is
        // open. The record therefore exists even if that opening fails.
        names.push_back(part);
        FFinish[Joined(names)].Created = true;
        names.pop_back();
      } else if (made != EEXIST) {
        // EEXIST means another process made the entry in between; the second opening decides
        // whether it is usable.
        return refused(erSystemError, made);
      }
      fd = OpenFolderAt(at, part);
    }
    if (fd < 0) {
      // Saved at once, since the calls below may change errno.
      const int code = errno;
      const TEntryType type = code == ENOTDIR || code == ELOOP ? EntryTypeAt(at, part) : TEntryType::etMissing;
      if (type != TEntryType::etMissing) {
        if (type != TEntryType::etLink) return refused(erClash, ENOTDIR);
        const std::string text = ReadLinkAt(at, part);
        // Counts links over the whole walk, so a link pointing to itself ends with a refusal at
        // the 41st step.
        if (text.empty() || ++links > kMaxLinks) return refused(erLinkLeadsOutside);
        if (text.front() == '/') {
          // Absolute: fine only when it names a place inside the destination.
          const std::string_view inside(text);
          // With the root "/out", "/out" and "/out/x" pass but "/outer" fails on the character
          // after the prefix. "/out/../etc" passes here and is refused when its ".." meets the
          // empty names.
          if (inside != FRootPhysical && !(inside.starts_with(FRootPhysical) && inside[FRootPhysical.size()] == '/') &&
              FRootPhysical != "/")
            return refused(erLinkLeadsOutside);
          // Restarts at the destination, keeping just its handle; the components still pending
          // after the link remain to be walked.
          folders.resize(1);
          names.clear();
          PushComponents(pending, FRootPhysical == "/" ? inside : inside.substr(FRootPhysical.size()));
        } else {
          // A relative text starts from the folder holding the link, which is still on top because
          // the link's own name was never pushed.
          PushComponents(pending, text);
        }
        continue;
      }
      return refused(code == ENOTDIR ? erClash : erSystemError, code);
    }
    folders.push_back(std::make_shared<const TFolderHandle>(fd));
    names.push_back(part);
  }
  TVazFolderLookup found;
  found.Folder = folders.back();
  found.Resolved = Joined(names);
  // The last entry is the one unused for longest; dropping it also gives up its hold on an open
  // folder.
  if (FRecent.size() >= kRecentCapacity) FRecent.pop_back();
  FRecent.insert(FRecent.begin(), {std::string(Relative), found});
  return found;
}

void TVazTargetFolders::NoteFolderItem(const std::string& Resolved, std::optional<mode_t> Mode,
                                       std::optional<timespec> AccessTime, std::optional<timespec> WriteTime) {
  if (Resolved.empty()) return;  // the destination itself is the caller's
  std::lock_guard<std::mutex> lock(FLock);
  // Creates the entry with Created false for a folder that was already there. A later note for the
  // same folder replaces all three values, empty ones included.
  TFinish& finish = FFinish[Resolved];
  finish.Mode = Mode;
  finish.AccessTime = AccessTime;
  finish.WriteTime = WriteTime;
}

}  // namespace vaz
