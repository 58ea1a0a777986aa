#pragma once
// The folders of one extraction, reached by descriptors from the destination down. Every name
// is looked up in a folder already held open and never as a whole path again, so a link that
// another process swaps in on the way cannot redirect a write. A link met on the way is
// followed only while it stays inside the destination: its text is read from the folder that
// holds it and walked the same way, and '..' never climbs above the destination. Folders made
// on the way get their final modes and times when the extraction ends, after their contents.
#include "FileModes.h"
#include <sys/types.h>

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vazarchive/model/CompressionItem.h>
#include "FolderHandle.h"

namespace vaz {

// Hashes in one array with a quarter of its places free at least, where a set would take a
// node for each: 0 marks a free place, so a hash of 0 is kept as 1 (two names that hash so
// look alike).
class TVazNameHashes {
 public:
  // False when Hash was there already.
  bool Insert(uint64_t Hash);

 private:
  void Grow();
  std::vector<uint64_t> FPlaces;
  size_t FCount = 0;
};

// The names taken in a folder an extraction made, by a hash of their letters in one case: two
// names that hash alike are both looked at, never taken as free.
struct TVazTakenNames {
  std::mutex Lock;
  TVazNameHashes Hashes;
  bool Unsure = false;  // a name beyond ASCII came, whose case the file system may fold
};

struct TVazFolderLookup {
  TFolderRef Folder;  // nullptr when refused
  TVazExtractionRefusal Refusal = erNone;
  int Error = 0;        // errno for erSystemError and erClash
  std::string Resolved;  // the folder's path below the destination, links replaced ("" for itself)
  std::shared_ptr<TVazTakenNames> Names;  // when the extraction made the folder
};

class TVazTargetFolders {
 public:
  // Opens Destination, making it (with its parents) when Create; 0 or the errno. Reads the
  // umask, which the modes of every file and folder made from now on take away.
  int Begin(const std::string& Destination, bool Create);
  // Begin, unless the destination is already open; several extracting threads may call it.
  int BeginOnce(const std::string& Destination, bool Create);
  bool Active() const { return FActive.load(std::memory_order_acquire); }
  // Sets the noted folders' times and modes, deepest first, and lets every folder go. Never
  // throws: it runs however the extraction ended.
  void End() noexcept;

  // The folder Relative below the destination ('/'-separated, no '..'; "" for the destination
  // itself); missing ones are made when Create. erLinkLeadsOutside for a link on the way that
  // leads out (or links nested too deep to tell), erClash when something that is no folder is
  // in the way, erSystemError for any other failure.
  TVazFolderLookup Open(std::string_view Relative, bool Create);

  // A folder item: Mode (none to keep the default) and times for the folder Resolved (the
  // answer of Open), set by End. A folder that existed before this extraction keeps its mode.
  void NoteFolderItem(const std::string& Resolved, std::optional<mode_t> Mode, std::optional<timespec> AccessTime,
                      std::optional<timespec> WriteTime);

  // Takes the name Leaf in the folder of Lookup (the answer of Open) for an item:
  // true when nothing can be there under it, for the folder was made by this extraction, open
  // to its owner only, and no item or folder of it took that name (nor one that may be the
  // same name on a file system that ignores letter case) before. Anything else is looked at.
  static bool TakeNewName(const TVazFolderLookup& Lookup, std::string_view Leaf);

  mode_t Umask() const { return FUmask; }
  // The destination itself (for names a handler chose elsewhere nothing of this applies).
  const TFolderRef& Root() const { return FRoot; }

 private:
  struct TFinish {
    bool Created = false;
    std::shared_ptr<TVazTakenNames> Names;  // for a folder made here
    std::optional<mode_t> Mode;
    std::optional<timespec> AccessTime;
    std::optional<timespec> WriteTime;
  };

  int BeginLocked(const std::string& Destination, bool Create);
  void EndLocked() noexcept;
  // Open without FRecent; with Made, the answer has the names of a folder this extraction
  // made. With Create or Made it takes FFinishLock, which must not be held; else no lock.
  TVazFolderLookup Walk(std::string_view Relative, bool Create, bool Made);
  // The names of the folder Resolved when this extraction made it, else nothing; waits for a
  // folder of that path being made and noted on another thread.
  std::shared_ptr<TVazTakenNames> MadeHere(const std::string& Resolved);
  // Takes Leaf in Names; true when it was free (see TakeNewName).
  static bool TakeName(TVazTakenNames& Names, std::string_view Leaf);
  // Under the lock held alone: puts an answer first in FRecent; Open without creating.
  void Remember(std::string_view Relative, const TVazFolderLookup& Found);
  TVazFolderLookup RecentOrWalked(std::string_view Relative);
  // The answer FRecent keeps for Relative, if any; under either hold of FLock.
  const TVazFolderLookup* Recent(std::string_view Relative) const;

  // Open and Begin are shared by the threads of a parallel extraction. Answers already known
  // are looked up under a shared hold, so that threads that extract into known folders do not
  // wait for one another. The noted folders (FFinish) have a lock of their own, taken after
  // FLock where both are.
  std::shared_mutex FLock;
  std::mutex FFinishLock;
  std::atomic<bool> FActive{false};  // FRoot is set: BeginOnce takes no lock
  // One of them held while a folder is made and noted, before FFinishLock: the one its path
  // hashes to, so that folders of different paths are made at once.
  std::array<std::mutex, 16> FMaking;
  std::mutex& Making(const std::string& Resolved) { return FMaking[std::hash<std::string>()(Resolved) % FMaking.size()]; }
  TFolderRef FRoot;
  std::string FRootPhysical;  // the destination's real path, for links written absolute
  mode_t FUmask = 022;
  // The last answers of Open with the path they answer, the latest first: items come folder
  // by folder, one run of folders for each extracting thread. The oldest answer goes first.
  std::vector<std::pair<std::string, TVazFolderLookup>> FRecent;
  static constexpr size_t kRecentCapacity = 16;
  std::map<std::string, TFinish> FFinish;
};

}  // namespace vaz
