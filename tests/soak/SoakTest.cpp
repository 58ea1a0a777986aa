// A long run of the engine's everyday round (create an archive of many files, change it, list
// it, extract it) must leave nothing behind: after a few warm-up rounds every round ends with
// the same open descriptors and the same heap in use. A leak of one small object per file
// and round would add 10,000 objects a round and must show.
// VAZ_SOAK_CYCLES sets the number of rounds for a run by hand (default 100).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "TempFolder.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/platform/Stream.h>

#if defined(__SANITIZE_ADDRESS__)
#define VAZ_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VAZ_SOAK_ASAN 1
#endif
#endif
#ifdef VAZ_SOAK_ASAN
// The sanitizer runtime's own count of the bytes its allocator has handed out and not had back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vaz::test {
namespace {

constexpr int kFiles = 10000;
constexpr int kAdded = 250;  // new files of each update
constexpr int kWarmUp = 3;   // rounds before the figures must hold still
// Heap in use may move this much between rounds after the warm-up: far less than 10,000 of
// the smallest heap blocks (32 bytes each, 320,000 bytes).
constexpr int64_t kHeapBound = 32 * 1024;
// The address space may grow a little more, as the C library adds an arena for a new worker
// thread; a coder's buffers left mapped each round (tens of megabytes) must not fit in it.
constexpr int64_t kMappedBound = 64 << 20;

// Each update drops every tenth file and gives every twentieth-but-one new contents.
bool Dropped(int i) { return i % 10 == 0; }
bool Replaced(int i) { return i % 20 == 1; }

std::string FileName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "d%02d/f%05d.txt", i % 100, i);
  return name;
}
std::string AddedName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "new/n%04d.txt", i);
  return name;
}
// Small texts of 20 to 200 bytes, different for each file.
std::string Contents(const std::string& Name, int i) {
  std::string text = Name + ":";
  while (text.size() < static_cast<size_t>(20 + i % 181)) text += std::to_string(i * 7919 % 10007) + " ";
  return text;
}
std::string ReplacedContents(int i) { return "replaced " + std::to_string(i) + "\n"; }

struct TFigures {
  int Descriptors;
  int64_t Heap;
  int64_t Mapped;  // the whole address space in use
  int64_t Rss;
};

TFigures Measure() {
  TFigures f{};
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++f.Descriptors;
#ifdef VAZ_SOAK_ASAN
  // The sanitizer's allocator serves every block; the C library's heap figures stay empty.
  f.Heap = static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  // Large blocks are mappings of their own, outside the arenas' count.
  const struct mallinfo2 info = mallinfo2();
  f.Heap = static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  f.Mapped = static_cast<int64_t>(pages) * sysconf(_SC_PAGESIZE);
  f.Rss = static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
  return f;
}

int Cycles() {
  const char* value = std::getenv("VAZ_SOAK_CYCLES");
  return value && std::atoi(value) > 0 ? std::atoi(value) : 100;
}

class Soak : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    for (int i = 0; i < kFiles; ++i) WriteText("src/" + FileName(i), Contents(FileName(i), i));
    for (int i = 0; i < kAdded; ++i) WriteText("src/" + AddedName(i), Contents(AddedName(i), i));
    for (int i = 0; i < kFiles; ++i)
      if (!Dropped(i)) Expected[FileName(i)] = Replaced(i) ? ReplacedContents(i) : Contents(FileName(i), i);
    for (int i = 0; i < kAdded; ++i) Expected[AddedName(i)] = Contents(AddedName(i), i);
  }

  // One round; the archive objects are gone when it returns.
  void Cycle() {
    const std::string archiveName = Path("soak.7z");
    std::filesystem::remove(archiveName);
    {
      auto archive = ClassOf<TVaz7zCompressArchive>().Create(archiveName, 0, false);
      for (int i = 0; i < kFiles; ++i) archive->AddFile(FileName(i), Path("src/" + FileName(i)));
      archive->Compress();
    }
    {
      auto archive = ClassOf<TVaz7zUpdateArchive>().Create(archiveName, 0, false);
      archive->ListFiles();
      ASSERT_EQ(archive->ItemCount(), kFiles);
      for (int i = 0; i < kFiles; ++i) {
        if (Dropped(i) || Replaced(i)) archive->RemoveItem(FileName(i));
        if (Replaced(i)) {
          auto* stream = new TMemoryStream;
          const std::string text = ReplacedContents(i);
          stream->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
          stream->Seek(0, TSeekOrigin::soBeginning);
          archive->AddFile(FileName(i), stream, true);
        }
      }
      for (int i = 0; i < kAdded; ++i) archive->AddFile(AddedName(i), Path("src/" + AddedName(i)));
      ASSERT_EQ(archive->ItemCount(), static_cast<int32_t>(Expected.size()));
      archive->Compress();
    }
    {
      auto archive = ClassOf<TVaz7zDecompressArchive>().Create(archiveName, 0, false);
      archive->ListFiles();
      ASSERT_EQ(archive->ItemCount(), static_cast<int32_t>(Expected.size()));
      std::vector<std::string> names;
      for (int32_t i = 0; i < archive->ItemCount(); ++i) names.push_back(archive->Items(i).PackedName());
      std::sort(names.begin(), names.end());
      ASSERT_TRUE(std::equal(names.begin(), names.end(), Expected.begin(), Expected.end(),
                             [](const std::string& name, const auto& entry) { return name == entry.first; }))
          << "listed names differ from the expected ones";
      archive->ExtractAll(Path("out"), true);
    }
    int extracted = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path("out")))
      if (entry.is_regular_file()) ++extracted;
    EXPECT_EQ(extracted, static_cast<int>(Expected.size()));
    // A sample across kept, replaced, dropped and added files (37 meets every remainder of 20).
    for (int i = 0; i < kFiles; i += 37) {
      if (Dropped(i))
        EXPECT_FALSE(Exists("out/" + FileName(i))) << FileName(i);
      else
        ASSERT_EQ(ReadText("out/" + FileName(i)), Expected.at(FileName(i))) << FileName(i);
    }
    for (int i = 0; i < kAdded; i += 25) ASSERT_EQ(ReadText("out/" + AddedName(i)), Expected.at(AddedName(i)));
    std::filesystem::remove_all(Path("out"));
  }

  std::map<std::string, std::string> Expected;  // name -> contents after the update
};

TEST_F(Soak, RepeatedRoundsKeepDescriptorsAndMemoryFlat) {
  const int cycles = Cycles();
  std::vector<TFigures> figures;
  figures.reserve(cycles);  // its growth would show in the heap figures
  for (int cycle = 0; cycle < cycles; ++cycle) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(Cycle()) << "round " << cycle;
    figures.push_back(Measure());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const TFigures& f = figures.back();
    std::printf("round %3d: %d descriptors, heap %lld, mapped %lld, rss %lld (%.2f s)\n", cycle, f.Descriptors,
                static_cast<long long>(f.Heap), static_cast<long long>(f.Mapped), static_cast<long long>(f.Rss),
                took.count());
  }
  if (cycles <= kWarmUp) GTEST_SKIP() << "too few rounds to judge after the warm-up";
  const TFigures& base = figures[kWarmUp];
  int64_t lowest = base.Heap, highest = base.Heap, mapped = base.Mapped, rss = base.Rss;
  for (int cycle = kWarmUp; cycle < cycles; ++cycle) {
    const TFigures& f = figures[cycle];
    EXPECT_EQ(f.Descriptors, base.Descriptors) << "round " << cycle;
    lowest = std::min(lowest, f.Heap);
    highest = std::max(highest, f.Heap);
    mapped = std::max(mapped, f.Mapped);
    rss = std::max(rss, f.Rss);
  }
  EXPECT_LE(highest - lowest, kHeapBound) << "heap in use between " << lowest << " and " << highest;
  EXPECT_LE(mapped - base.Mapped, kMappedBound) << "address space grew from " << base.Mapped << " to " << mapped;
  std::printf("after warm-up: %d descriptors, heap %lld..%lld, mapped %lld..%lld, rss %lld..%lld (last %lld)\n",
              base.Descriptors, static_cast<long long>(lowest), static_cast<long long>(highest),
              static_cast<long long>(base.Mapped), static_cast<long long>(mapped), static_cast<long long>(base.Rss),
              static_cast<long long>(rss), static_cast<long long>(figures.back().Rss));
}

}  // namespace
}  // namespace vaz::test
