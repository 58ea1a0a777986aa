// Extraction on several handlers at once gives what extraction on one gives: the same files,
// modes and times, the same failures for the same items, no partial file after a stop, and
// the user's events one call at a time. The archives are the `7z` command's.
#include "BridgeTestSupport.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/model/Errors.h>
#include "ListedItems.h"

namespace vaz::test {
namespace {

constexpr int kFiles = 120;

// What an entry on disk is: its bytes (files), mode and modification time.
struct TEntry {
  std::string Data;
  mode_t Mode = 0;
  int64_t Seconds = 0, Nanoseconds = 0;
  friend bool operator==(const TEntry&, const TEntry&) = default;
};

// Fails the test when a user event is entered while another one runs, or when the current
// item of an extraction event is not the item it is about.
class TEventWatch {
 public:
  explicit TEventWatch(TVazSevenzipDecompressArchive& Archive) {
    Archive.SetOnExtract([this, &Archive](TVazCompressionArchive*, int32_t Index, std::string&, TStream*&, bool&) {
      TInside inside(*this);
      if (Archive.CurrentItemIndex() != Index) FWrongItem = true;
      std::lock_guard<std::mutex> lock(FLock);
      FThreads.insert(std::this_thread::get_id());
      return true;
    });
    Archive.SetOnProgress([this](TVazCompressionArchive*, int64_t Value, int64_t Max) {
      TInside inside(*this);
      if (Value < FLastProgress.load() || Value > Max) FProgressOff = true;
      FLastProgress = Value;
      ++FProgressCalls;
    });
    Archive.SetOnRatio([this](TVazCompressionArchive*, int64_t, int64_t) { TInside inside(*this); });
  }
  bool Overlapped() const { return FOverlapped; }
  bool WrongItem() const { return FWrongItem; }
  bool ProgressOff() const { return FProgressOff; }
  int64_t LastProgress() const { return FLastProgress; }
  size_t Threads() {
    std::lock_guard<std::mutex> lock(FLock);
    return FThreads.size();
  }

 private:
  struct TInside {
    explicit TInside(TEventWatch& W) : Watch(W) {
      if (Watch.FInside.fetch_add(1) != 0) Watch.FOverlapped = true;
      // Long enough for a second caller to come in if the calls were not kept apart.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ~TInside() { Watch.FInside.fetch_sub(1); }
    TEventWatch& Watch;
  };
  std::atomic<int> FInside{0};
  std::atomic<bool> FOverlapped{false}, FWrongItem{false}, FProgressOff{false};
  std::atomic<int64_t> FLastProgress{0};
  std::atomic<int> FProgressCalls{0};
  std::mutex FLock;
  std::set<std::thread::id> FThreads;
};

class ParallelExtraction : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // Sizes from a few bytes to a few hundred KiB, modes and times of their own, in folders.
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "src/d" + std::to_string(i % 6) + "/s" + std::to_string(i % 4) + "/f" + std::to_string(i);
      WriteText(name, Content(static_cast<size_t>(i % 7 == 0 ? 200000 + i * 97 : 10 + i * 131), i + 1));
      ::chmod(Path(name).c_str(), i % 3 == 0 ? 0755 : i % 3 == 1 ? 0644 : 0600);
      const timespec times[2] = {{1600000000 + i * 3600, 0}, {1500000000 + i * 86400, 123456700}};
      ::utimensat(AT_FDCWD, Path(name).c_str(), times, 0);
    }
    WriteText("src/empty", "");
  }

  // The `7z` command's archive of src, with Switches.
  void Make(const std::string& Archive, const std::string& Switches) {
    const TCommandResult made = RunCommand("cd " + Quote(Path("src")) + " && 7z a -bd " + Switches + " " +
                                           Quote(Path(Archive)) + " . >/dev/null");
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
  }

  std::map<std::string, TEntry> EntriesBelow(const std::string& Folder) const {
    std::map<std::string, TEntry> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Path(Folder))) {
      struct stat st {};
      EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
      TEntry entry;
      if (S_ISREG(st.st_mode)) entry.Data = ReadFile(e.path().string());
      entry.Mode = st.st_mode;
      entry.Seconds = st.st_mtim.tv_sec;
      entry.Nanoseconds = st.st_mtim.tv_nsec;
      entries[std::filesystem::relative(e.path(), Path(Folder)).string()] = entry;
    }
    return entries;
  }

  struct TOutcome {
    std::vector<TVazCompressionOperationSuccess> Items;
    std::string Error;  // what the extraction raised
    std::vector<std::string> Damage;
  };

  // Extracts Archive into Folder on Workers handlers; Prepare sets up the reader first.
  TOutcome Extract(const std::string& Archive, const std::string& Folder, uint32_t Workers,
                   const std::function<void(TVazSevenzipDecompressArchive&)>& Prepare = {},
                   int64_t VolumeSize = 0) {
    auto reader = VolumeSize ? ClassOf<TVazZipDecompressArchive>().Create(Path(Archive), VolumeSize, true)
                             : Create(Archive);
    if (Prepare) Prepare(*reader);
    reader->SetExtractionWorkers(Workers);
    TOutcome outcome;
    try {
      reader->ListFiles();
      reader->ExtractAll(Path(Folder), true);
    } catch (const std::exception& e) {
      outcome.Error = e.what();
    }
    for (int32_t i = 0; i < reader->ItemCount(); ++i) outcome.Items.push_back(reader->Items(i).OperationSuccess());
    outcome.Damage = reader->ArchiveErrors();
    return outcome;
  }

  std::unique_ptr<TVazSevenzipDecompressArchive> Create(const std::string& Archive) const {
    if (Archive.ends_with(".7z")) return ClassOf<TVaz7zDecompressArchive>().Create(Path(Archive), 0, false);
    return ClassOf<TVazZipDecompressArchive>().Create(Path(Archive), 0, false);
  }
};

struct TKind {
  const char* Name;
  const char* Archive;
  const char* Switches;
  const char* Password;  // "" for none
  int64_t VolumeSize;    // the first volume's size when split, else 0
};

class ParallelKinds : public ParallelExtraction, public ::testing::WithParamInterface<TKind> {};

TEST_P(ParallelKinds, GiveTheFilesModesAndTimesOfOneThread) {
  const TKind& kind = GetParam();
  Make(kind.Archive, kind.Switches);
  std::string archive = kind.Archive;
  if (kind.VolumeSize) archive += ".%.3d";
  const int64_t volumeSize =
      kind.VolumeSize ? static_cast<int64_t>(std::filesystem::file_size(Path(std::string(kind.Archive) + ".001"))) : 0;
  int asked = 0;
  auto prepare = [&](TVazSevenzipDecompressArchive& r) {
    r.SetOnOpenPassword([&](TVazCompressionArchive*, std::string& Text) {
      ++asked;
      Text = kind.Password;
      return true;
    });
    r.SetPassword(kind.Password);
  };
  const TOutcome one = Extract(archive, "one", 1, prepare, volumeSize);
  ASSERT_EQ(one.Error, "");
  const int askedByOne = asked;
  asked = 0;
  std::unique_ptr<TEventWatch> watch;
  const TOutcome four = Extract(
      archive, "four", 4,
      [&](TVazSevenzipDecompressArchive& r) {
        prepare(r);
        watch = std::make_unique<TEventWatch>(r);
      },
      volumeSize);
  EXPECT_EQ(four.Error, "");
  EXPECT_EQ(four.Items, one.Items);
  EXPECT_EQ(EntriesBelow("four"), EntriesBelow("one"));
  EXPECT_EQ(FilesBelow("four").size(), static_cast<size_t>(kFiles + 1));
  // The password, where the headers need one, is asked once, on the first opening.
  EXPECT_EQ(asked, askedByOne);
  EXPECT_FALSE(watch->Overlapped());
  EXPECT_FALSE(watch->WrongItem());
  EXPECT_FALSE(watch->ProgressOff());
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ParallelKinds,
    ::testing::Values(TKind{"Zip", "a.zip", "-tzip", "", 0}, TKind{"SevenZipNotSolid", "a.7z", "-ms=off", "", 0},
                      TKind{"SevenZipSmallBlocks", "a.7z", "-ms=10f", "", 0},
                      TKind{"ZipAes", "a.zip", "-tzip -mem=AES256 -psecret", "secret", 0},
                      TKind{"SevenZipEncryptedHeaders", "a.7z", "-ms=off -mhe=on -psecret", "secret", 0},
                      TKind{"ZipVolumes", "v.zip", "-tzip -v300k", "", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The events of one extraction: never two at once, each with its own item as the current one,
// progress that only grows up to the whole.
TEST_F(ParallelExtraction, EventsComeOneAtATime) {
  Make("a.zip", "-tzip");
  auto reader = Create("a.zip");
  TEventWatch watch(*reader);
  reader->SetExtractionWorkers(4);
  reader->ListFiles();
  reader->ExtractAll(Path("out"), true);
  EXPECT_FALSE(watch.Overlapped());
  EXPECT_FALSE(watch.WrongItem());
  EXPECT_FALSE(watch.ProgressOff());
  EXPECT_EQ(reader->CurrentItemIndex(), -1);
  // The work was shared: the handlers beyond the first took part.
  EXPECT_GT(watch.Threads(), 1u);
  EXPECT_EQ(FilesBelow("out"), FilesBelow("src"));
}

// The items the workers are handed answer what they answered before the extraction, read on
// the workers while the archive's own handler extracts beside them; afterwards they read
// their entries again and hold nothing.
TEST_F(ParallelExtraction, ItemsAnswerTheSameOnTheWorkers) {
  Make("a.7z", "-ms=10f");
  auto reader = Create("a.7z");
  reader->SetExtractionWorkers(4);
  reader->ListFiles();
  std::vector<TItemSnapshot> before;
  for (int32_t i = 0; i < reader->ItemCount(); ++i) before.push_back(Snapshot(reader->Items(i)));
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::vector<int32_t> differing;
  // Every other item's, too, which an event may look at (the unselected first item's).
  reader->SelectAll();
  reader->Items(0).SetSelected(false);
  reader->SetOnExtract([&](TVazCompressionArchive* Sender, int32_t Index, std::string&, TStream*&, bool&) {
    // The target the extraction worked out is the item's file name for the while.
    TItemSnapshot now = Snapshot(Sender->Items(Index));
    now.FileName.clear();
    const bool same = now == before[static_cast<size_t>(Index)] && Snapshot(Sender->Items(0)) == before[0];
    std::lock_guard<std::mutex> hold(lock);
    threads.insert(std::this_thread::get_id());
    if (!same) differing.push_back(Index);
    return true;
  });
  reader->ExtractSelected(Path("out"), true);
  EXPECT_TRUE(differing.empty()) << differing.size();
  EXPECT_GT(threads.size(), 1u);
  for (int32_t i = 0; i < reader->ItemCount(); ++i) {
    EXPECT_EQ(Snapshot(reader->Items(i)), before[static_cast<size_t>(i)]);
    EXPECT_FALSE(TVazListedItems::HoldsValues(reader->Items(i)));
    EXPECT_TRUE(TVazListedItems::ReadsEntries(reader->Items(i)));
  }
  std::map<std::string, std::string> expected = FilesBelow("src");
  expected.erase(reader->Items(0).PackedName());
  EXPECT_EQ(FilesBelow("out"), expected);
}

// How many descriptors of this process read File: one per handler that has it open.
size_t OpenedTimes(const std::string& File) {
  size_t opened = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code failed;
    if (std::filesystem::read_symlink(fd.path(), failed) == File) ++opened;
  }
  return opened;
}

// A 7z block is decoded from its start, so a block split over handlers would be decoded once
// per part: all items of a block come from one handler, also when folders and empty files (no
// block of their own) lie before or between them in the archive's order, and an archive of one
// block is read by one handler alone.
TEST_F(ParallelExtraction, ABlockIsDecodedOnOneHandler) {
  for (const char* switches : {"-ms=on", "-ms=10f"}) {
    SCOPED_TRACE(switches);
    Make("b.7z", switches);
    // The block of every stored name, as the 7z command lists it.
    std::map<std::string, std::string> blockOf;
    std::string path;
    std::istringstream listed(RunCommand("7z l -slt " + Quote(Path("b.7z"))).Output);
    for (std::string line; std::getline(listed, line);) {
      if (line.starts_with("Path = ")) path = line.substr(7);
      if (line.starts_with("Block = ") && line.size() > 8) blockOf[path] = line.substr(8);
    }
    std::set<std::string> blocks;
    for (const auto& [name, block] : blockOf) blocks.insert(block);
    auto reader = Create("b.7z");
    reader->SetExtractionWorkers(4);
    reader->ListFiles();
    std::mutex lock;
    std::map<std::string, std::set<std::thread::id>> threadsOfBlock;
    size_t mostOpened = 0;
    reader->SetOnExtract([&](TVazCompressionArchive* Sender, int32_t Index, std::string&, TStream*&, bool&) {
      const auto block = blockOf.find(Sender->Items(Index).PackedName());
      std::lock_guard<std::mutex> hold(lock);
      mostOpened = std::max(mostOpened, OpenedTimes(Path("b.7z")));
      if (block != blockOf.end()) threadsOfBlock[block->second].insert(std::this_thread::get_id());
      return true;
    });
    reader->ExtractAll(Path("out"), true);
    ASSERT_EQ(threadsOfBlock.size(), blocks.size());
    for (const auto& [block, on] : threadsOfBlock) EXPECT_EQ(on.size(), 1u) << "block " << block;
    if (blocks.size() == 1) {
      EXPECT_EQ(mostOpened, 1u);
    } else {
      EXPECT_GT(mostOpened, 1u);
    }
    EXPECT_EQ(FilesBelow("out"), FilesBelow("src"));
    std::filesystem::remove_all(Path("out"));
    std::filesystem::remove(Path("b.7z"));
  }
}

// Streams OnExtract hands out, one per item, get their item's data from whichever handler
// decodes it and are freed once each when given to the archive, never when lent.
// Counts that came while another handler was reporting go out at the end: the last progress
// is the whole work, as on one thread.
TEST_F(ParallelExtraction, TheLastProgressIsTheWholeWork) {
  Make("a.zip", "-tzip");
  std::vector<int64_t> last;
  for (const uint32_t workers : {1u, 4u}) {
    auto reader = Create("a.zip");
    TEventWatch watch(*reader);
    reader->SetExtractionWorkers(workers);
    reader->ListFiles();
    reader->ExtractAll(Path("out" + std::to_string(workers)), true);
    EXPECT_FALSE(watch.ProgressOff());
    last.push_back(watch.LastProgress());
  }
  EXPECT_GT(last[0], 0);
  EXPECT_EQ(last[1], last[0]);
}

TEST_F(ParallelExtraction, StreamsHandedOutAreFreedAsFlagged) {
  Make("a.zip", "-tzip");
  auto reader = Create("a.zip");
  reader->SetExtractionWorkers(4);
  reader->ListFiles();
  const auto count = static_cast<size_t>(reader->ItemCount());
  std::vector<int> frees(count);
  std::vector<std::string> held(count);
  std::vector<TNotedStream*> lent(count);
  reader->SetOnExtract([&](TVazCompressionArchive*, int32_t Index, std::string&, TStream*& Stream, bool& Owns) {
    const auto i = static_cast<size_t>(Index);
    Stream = new TNotedStream(frees[i], held[i]);
    Owns = i % 2 == 0;
    if (!Owns) lent[i] = static_cast<TNotedStream*>(Stream);
    return true;
  });
  reader->ExtractAll(Path("out"), true);
  reader->CheckOperationSuccess();
  std::vector<std::pair<std::string, bool>> items;  // name, folder
  for (size_t i = 0; i < count; ++i)
    items.emplace_back(reader->Items(static_cast<int32_t>(i)).PackedName(), reader->Items(static_cast<int32_t>(i)).Directory());
  reader.reset();
  std::map<std::string, std::string> extracted;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(frees[i], i % 2 == 0 ? 1 : 0) << i;
    delete lent[i];
    if (!items[i].second) extracted[items[i].first] = held[i];
  }
  EXPECT_EQ(extracted, FilesBelow("src"));
}

// Items whose data is damaged fail alike, with the same error, and leave no file.
TEST_F(ParallelExtraction, DamagedItemsFailAsOnOneThread) {
  Make("a.zip", "-tzip -mx=1");
  std::string bytes = ReadFile(Path("a.zip"));
  // Inside the data of a few items, far from the directory at the end.
  for (size_t at : {bytes.size() / 7, bytes.size() / 3, bytes.size() / 2, bytes.size() * 4 / 5}) bytes[at] ^= 0x55;
  std::ofstream(Path("a.zip"), std::ios::binary | std::ios::trunc) << bytes;
  const TOutcome one = Extract("a.zip", "one", 1);
  const TOutcome four = Extract("a.zip", "four", 4);
  ASSERT_NE(one.Error, "");
  EXPECT_EQ(four.Error, one.Error);
  EXPECT_EQ(four.Items, one.Items);
  EXPECT_EQ(four.Damage, one.Damage);
  EXPECT_EQ(EntriesBelow("four"), EntriesBelow("one"));
}

// A stop from an event ends every handler's work; what is on disk is whole, nothing partial
// and no temporary file stays.
TEST_F(ParallelExtraction, ACancelledRunLeavesNoPartialFile) {
  for (int i = 0; i < 8; ++i) WriteText("src/big/b" + std::to_string(i), Content(2000000, 100 + i));
  Make("a.zip", "-tzip -mx=1");
  auto reader = Create("a.zip");
  reader->SetExtractionWorkers(4);
  std::atomic<int> reports{0};
  reader->SetOnProgress([&](TVazCompressionArchive* Sender, int64_t, int64_t) {
    if (++reports == 20) Sender->SetCancelCurrentOperation(true);
  });
  reader->ListFiles();
  EXPECT_ANY_THROW(reader->ExtractAll(Path("out"), true));
  const std::map<std::string, std::string> source = FilesBelow("src");
  const std::map<std::string, std::string> out = FilesBelow("out");
  EXPECT_LT(out.size(), source.size());
  for (const auto& [name, data] : out) {
    ASSERT_TRUE(source.count(name)) << "left behind: " << name;
    EXPECT_EQ(data, source.at(name)) << name;
  }
}

}  // namespace
}  // namespace vaz::test
