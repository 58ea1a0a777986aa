// Extraction over what the user already has, through the engine and the real library: the
// shared table of hostile cases, and a link swapped in by a racing process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "BridgeTestSupport.h"
#include "HostileExtraction.h"
#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/model/Errors.h>
#include <vazarchive/formats/FormatRegistry.h>

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

class HostileExtraction : public BridgeTest, public ::testing::WithParamInterface<THostileCase> {};

TEST_P(HostileExtraction, TheUsersDataStaysWhole) {
  const THostileCase& c = GetParam();
  SetUpHostileCase(*this, c);
  std::unique_ptr<TVazDecompressArchive> archive =
      GetFormatRegistry().FindDecompressFormat(c.Archive).Create(Path(c.Archive), 0, false);
  ASSERT_TRUE(archive);
  if (c.Password) archive->SetPassword(c.Password);
  archive->SetOnExistingTarget([&](auto...) { return c.Replace ? eaReplace : eaSkip; });
  archive->ListFiles();
  bool failed = false;
  try {
    archive->ExtractAll(Path("dest"), true);
  } catch (const EVazCompressionError&) {
    failed = true;
  }
  for (int32_t i = 0; i < archive->ItemCount(); ++i) failed = failed || archive->Items(i).ExtractionRefusal() != erNone;
  EXPECT_EQ(failed, c.SomeItemsFail);
  c.Check(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileExtraction, ::testing::ValuesIn(HostileCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// The caller's rule for an existing target: keep it and put the new file beside it under a
// name the handler gives; a name that is no plain name of the same folder is refused.
TEST_F(BridgeTest, AnExistingTargetCanBeKeptWithTheNewFileBesideIt) {
  ASSERT_EQ(RunCommand("cd " + Quote(Dir) + " && mkdir -p src dest && echo new > src/a.txt && echo b > src/b.txt && "
                       "tar cf a.tar -C src a.txt b.txt && echo OLD > dest/a.txt && echo OLD > dest/b.txt")
                .ExitCode,
            0);
  std::unique_ptr<TVazDecompressArchive> archive =
      GetFormatRegistry().FindDecompressFormat("a.tar").Create(Path("a.tar"), 0, false);
  std::vector<std::string> asked;
  archive->SetOnExistingTarget([&](TVazCompressionArchive*, int32_t, const std::string& target, TVazExistingTarget kind,
                                   std::string& newName) {
    asked.push_back(target);
    EXPECT_EQ(kind, etFile);
    newName = asked.size() == 1 ? "a (1).txt" : "../b.txt";
    return eaRenameNew;
  });
  archive->ListFiles();
  EXPECT_THROW(archive->ExtractAll(Path("dest"), true), EVazCompressionError);
  EXPECT_EQ(asked, (std::vector<std::string>{Path("dest/a.txt"), Path("dest/b.txt")}));
  EXPECT_EQ(ReadText("dest/a.txt"), "OLD\n");
  EXPECT_EQ(ReadText("dest/a (1).txt"), "new\n");
  EXPECT_EQ(ReadText("dest/b.txt"), "OLD\n");
  EXPECT_EQ(archive->Items(1).ExtractionRefusal(), erSystemError);
  EXPECT_FALSE(Exists("b.txt"));
}

// Another process keeps swapping the folder "d" for a link to "outside" while archives of
// files below "d" are extracted, again and again for a bounded time: whatever it manages,
// nothing appears outside.
TEST_F(BridgeTest, ALinkSwappedInDuringExtractionLeadsNowhere) {
  WriteText("make.sh",
            "mkdir -p src/d outside && for i in $(seq 1 200); do echo $i > src/d/f$i; done && tar cf a.tar -C src d");
  ASSERT_EQ(RunCommand("cd " + Quote(Dir) + " && sh make.sh").ExitCode, 0);
  std::unique_ptr<TVazDecompressArchive> archive =
      GetFormatRegistry().FindDecompressFormat("a.tar").Create(Path("a.tar"), 0, false);
  archive->ListFiles();
  std::atomic<bool> stop{false};
  std::thread racer([&] {
    const std::string d = Path("dest/d"), aside = Path("dest/aside"), link = Path("dest/link");
    while (!stop) {
      std::error_code ignored;
      fs::remove(link, ignored);
      fs::create_symlink(Path("outside"), link, ignored);
      // The folder goes aside and the link takes its name, or the other way round.
      if (::rename(d.c_str(), aside.c_str()) == 0) {
        (void)::rename(link.c_str(), d.c_str());
      } else if (fs::is_symlink(d, ignored)) {
        fs::remove(d, ignored);
        (void)::rename(aside.c_str(), d.c_str());
      }
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    try {
      archive->ExtractAll(Path("dest"), true);
    } catch (const EVazCompressionError&) {
      // Items refused or failed under the race are expected; only the outside counts.
    }
    ++rounds;
  }
  stop = true;
  racer.join();
  EXPECT_GT(rounds, 1);
  EXPECT_TRUE(fs::is_empty(Path("outside")));
}

}  // namespace
}  // namespace vaz::test
