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

// FNV-1a over the name with ASCII letters in lower case; false when a byte is beyond ASCII.
bool FoldedHash(std::string_view Name, uint64_t& Hash) {
  Hash = 14695981039346656037ull;
  for (const char c : Name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return false;
    Hash = (Hash ^ (byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte)) * 1099511628211ull;
  }
  return true;
}

}  // namespace

int TVazTargetFolders::Begin(const std::string& Destination, bool Create) {
  std::unique_lock lock(FLock);
  return BeginLocked(Destination, Create);
}

int TVazTargetFolders::BeginOnce(const std::string& Destination, bool Create) {
  if (Active()) return 0;
  std::unique_lock lock(FLock);
  return FRoot ? 0 : BeginLocked(Destination, Create);
}

int TVazTargetFolders::BeginLocked(const std::string& Destination, bool Create) {
  EndLocked();
  const std::string folder = ExcludeTrailingPathDelimiter(ExpandFileName(Destination.empty() ? "." : Destination));
  if (Create && !DirectoryExists(folder) && !ForceDirectories(folder)) return errno;
  FRoot = OpenFolderHandle(folder);
  if (!FRoot) return errno;
  FRootPhysical = PhysicalPath(folder);
  FUmask = CurrentUmask();
  FActive.store(true, std::memory_order_release);
  return 0;
}

void TVazTargetFolders::End() noexcept {
  std::unique_lock lock(FLock);
  EndLocked();
}

void TVazTargetFolders::EndLocked() noexcept {
  if (!FRoot) return;
  std::lock_guard<std::mutex> finishing(FFinishLock);
  try {
    std::vector<std::pair<std::string, TFinish>> finish(FFinish.begin(), FFinish.end());
    std::stable_sort(finish.begin(), finish.end(),
                     [](const auto& a, const auto& b) { return Depth(a.first) > Depth(b.first); });
    for (const auto& [resolved, what] : finish) {
      const size_t slash = resolved.rfind('/');
      const std::string parentPath = slash == std::string::npos ? std::string() : resolved.substr(0, slash);
      const std::string name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
      const TVazFolderLookup parent = RecentOrWalked(parentPath);
      if (!parent.Folder) continue;
      timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
      if (what.AccessTime) times[0] = *what.AccessTime;
      if (what.WriteTime) times[1] = *what.WriteTime;
      const mode_t mode = what.Mode.value_or(0777 & ~FUmask);
      FinishFolderAt(parent.Folder->Handle(), name, times, what.Created ? &mode : nullptr);
    }
  } catch (...) {
    // Out of memory while finishing: the folders keep the modes they were made with.
  }
  FFinish.clear();
  FRecent.clear();
  FActive.store(false, std::memory_order_release);
  FRoot.reset();
}

TVazFolderLookup TVazTargetFolders::Open(std::string_view Relative, bool Create) {
  {
    std::shared_lock lock(FLock);
    if (const TVazFolderLookup* known = Recent(Relative)) return *known;
  }
  // The walk holds the lock only where it makes a folder: the others go on meanwhile.
  TVazFolderLookup found = Walk(Relative, Create, true);
  if (!found.Folder) return found;
  std::unique_lock lock(FLock);
  if (!Recent(Relative)) Remember(Relative, found);
  return found;
}

void TVazTargetFolders::Remember(std::string_view Relative, const TVazFolderLookup& Found) {
  if (FRecent.size() >= kRecentCapacity) FRecent.pop_back();
  FRecent.insert(FRecent.begin(), {std::string(Relative), Found});
}

TVazFolderLookup TVazTargetFolders::RecentOrWalked(std::string_view Relative) {
  if (const TVazFolderLookup* known = Recent(Relative)) return *known;
  TVazFolderLookup found = Walk(Relative, false, false);
  if (found.Folder) Remember(Relative, found);
  return found;
}

const TVazFolderLookup* TVazTargetFolders::Recent(std::string_view Relative) const {
  for (const auto& [path, lookup] : FRecent)
    if (path == Relative) return &lookup;
  return nullptr;
}

TVazFolderLookup TVazTargetFolders::Walk(std::string_view Relative, bool Create, bool Made) {
  std::vector<TFolderRef> folders{FRoot};
  // For each folder of the way, its names when this extraction made it (with Made only).
  std::vector<std::shared_ptr<TVazTakenNames>> taken{nullptr};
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
      taken.pop_back();
      names.pop_back();
      continue;
    }
    const int at = folders.back()->Handle();
    int fd = OpenFolderAt(at, part);
    std::shared_ptr<TVazTakenNames> madeNames;
    if (fd < 0 && errno == ENOENT && Create) {
      // Made private, so nothing can be put into it by others before its mode is set at the end.
      // Made and noted under its lock in FMaking: a thread that finds the folder and waits for
      // that lock finds it noted (MadeHere).
      int made = 0;
      {
        names.push_back(part);
        const std::string resolved = Joined(names);
        names.pop_back();
        std::lock_guard<std::mutex> making(Making(resolved));
        made = MakeFolderAt(at, part);
        if (made == 0) {
          madeNames = std::make_shared<TVazTakenNames>();
          std::lock_guard<std::mutex> lock(FFinishLock);
          TFinish& finish = FFinish[resolved];
          finish.Created = true;
          finish.Names = madeNames;
        }
      }
      if (made != 0 && made != EEXIST) return refused(erSystemError, made);
      fd = OpenFolderAt(at, part);
    }
    if (fd < 0) {
      const int code = errno;
      const TEntryType type = code == ENOTDIR || code == ELOOP ? EntryTypeAt(at, part) : TEntryType::etMissing;
      if (type != TEntryType::etMissing) {
        if (type != TEntryType::etLink) return refused(erClash, ENOTDIR);
        const std::string text = ReadLinkAt(at, part);
        if (text.empty() || ++links > kMaxLinks) return refused(erLinkLeadsOutside);
        if (text.front() == '/') {
          // Absolute: fine only when it names a place inside the destination.
          const std::string_view inside(text);
          if (inside != FRootPhysical && !(inside.starts_with(FRootPhysical) && inside[FRootPhysical.size()] == '/') &&
              FRootPhysical != "/")
            return refused(erLinkLeadsOutside);
          folders.resize(1);
          taken.resize(1);
          names.clear();
          PushComponents(pending, FRootPhysical == "/" ? inside : inside.substr(FRootPhysical.size()));
        } else {
          PushComponents(pending, text);
        }
        continue;
      }
      return refused(code == ENOTDIR ? erClash : erSystemError, code);
    }
    // A folder in a folder made here takes its name from the files.
    if (taken.back()) (void)TakeName(*taken.back(), part);
    names.push_back(part);
    if (Made && !madeNames) madeNames = MadeHere(Joined(names));
    // One made by this extraction, now or before, learns with the folder it was made in.
    folders.push_back(madeNames ? std::make_shared<const TFolderHandle>(fd, folders.back())
                                : std::make_shared<const TFolderHandle>(fd));
    taken.push_back(std::move(madeNames));
  }
  TVazFolderLookup found;
  found.Folder = folders.back();
  found.Resolved = Joined(names);
  found.Names = taken.back();
  return found;
}

bool TVazTargetFolders::TakeName(TVazTakenNames& Names, std::string_view Leaf) {
  uint64_t hash = 0;
  const bool plain = FoldedHash(Leaf, hash);
  std::lock_guard<std::mutex> lock(Names.Lock);
  if (!plain) {
    Names.Unsure = true;
    return false;
  }
  return Names.Hashes.Insert(hash) && !Names.Unsure;
}

bool TVazNameHashes::Insert(uint64_t Hash) {
  if (Hash == 0) Hash = 1;
  if ((FCount + 1) * 4 > FPlaces.size() * 3) Grow();
  const size_t mask = FPlaces.size() - 1;
  for (size_t at = (Hash ^ (Hash >> 29)) & mask;; at = (at + 1) & mask) {
    if (FPlaces[at] == Hash) return false;
    if (FPlaces[at] == 0) {
      FPlaces[at] = Hash;
      ++FCount;
      return true;
    }
  }
}

void TVazNameHashes::Grow() {
  std::vector<uint64_t> old(std::max<size_t>(16, FPlaces.size() * 2), 0);
  old.swap(FPlaces);
  FCount = 0;
  for (const uint64_t hash : old)
    if (hash != 0) (void)Insert(hash);
}

std::shared_ptr<TVazTakenNames> TVazTargetFolders::MadeHere(const std::string& Resolved) {
  auto noted = [&]() -> std::shared_ptr<TVazTakenNames> {
    std::lock_guard<std::mutex> lock(FFinishLock);
    const auto found = FFinish.find(Resolved);
    return found == FFinish.end() ? nullptr : found->second.Names;
  };
  if (std::shared_ptr<TVazTakenNames> names = noted()) return names;
  // Another thread may have made it and not noted it yet.
  std::lock_guard<std::mutex> making(Making(Resolved));
  return noted();
}

bool TVazTargetFolders::TakeNewName(const TVazFolderLookup& Lookup, std::string_view Leaf) {
  return Lookup.Names && TakeName(*Lookup.Names, Leaf);
}

void TVazTargetFolders::NoteFolderItem(const std::string& Resolved, std::optional<mode_t> Mode,
                                       std::optional<timespec> AccessTime, std::optional<timespec> WriteTime) {
  if (Resolved.empty()) return;  // the destination itself is the caller's
  std::lock_guard<std::mutex> lock(FFinishLock);
  TFinish& finish = FFinish[Resolved];
  finish.Mode = Mode;
  finish.AccessTime = AccessTime;
  finish.WriteTime = WriteTime;
}

}  // namespace vaz
