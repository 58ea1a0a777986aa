// Archives written by the update archive of each writable format, checked by the `7z` command
// and read back by the engine: names, sizes, directory flags, times and contents.
#include "BridgeTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include "FileAttributes.h"

namespace vaz::test {
namespace {

using TFactory = std::function<std::unique_ptr<TVazSevenzipUpdateArchive>(const std::string&)>;

// MultipleItems is false for gzip and bzip2, which pack a single file; the test then adds just
// a.txt and relaxes its checks on names and sizes.
struct FormatCase {
  const char* Name;
  const char* FileName;
  bool MultipleItems;
  TFactory Create;
};

// The same update class serves as writer and as reader in the test, so one factory per format is
// enough. The archives are not split, hence the fixed 0 and false.
template <class T>
TFactory FactoryOf() {
  return [](const std::string& FileName) -> std::unique_ptr<TVazSevenzipUpdateArchive> {
    return ClassOf<T>().Create(FileName, 0, false);
  };
}

class RoundTrip : public BridgeTest, public ::testing::WithParamInterface<FormatCase> {
 protected:
  // A small tree: two files at the top, a directory with one file, an empty file.
  void MakeSources() {
    // The test calls Content again with the same size and second argument to get the expected
    // bytes, so a change here must be repeated there.
    WriteText("src/a.txt", Content(5000, 1));
    WriteText("src/empty.txt", "");
    WriteText("src/dir/b.bin", Content(70000, 2));
    // A time the formats can all hold exactly (whole seconds, even).
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    // Only a.txt gets a fixed time; the other entries keep the time of their creation, which is
    // why the time checks below look at a.txt alone.
    utimensat(AT_FDCWD, Path("src/a.txt").c_str(), times, 0);
  }
};

TEST_P(RoundTrip, PeerAcceptsAndEngineReadsBack) {
  const FormatCase& f = GetParam();
  MakeSources();
  const std::string archiveName = Path(f.FileName);
  {
    auto archive = f.Create(archiveName);
    if (f.MultipleItems) {
      archive->AddFile("a.txt", Path("src/a.txt"));
      archive->AddFile("empty.txt", Path("src/empty.txt"));
      // With these flags the directory adds just its own entry, so b.bin is added separately. If
      // its contents came along too, the item count of four checked below would be exceeded.
      archive->AddDirectory("dir", Path("src/dir"), false, false);
      archive->AddFile("dir/b.bin", Path("src/dir/b.bin"));
    } else {
      archive->AddFile("a.txt", Path("src/a.txt"));
    }
    archive->Compress();
  }
  // Checked after the writer has been destroyed, so a temporary file left by either Compress or
  // the destructor would be found.
  EXPECT_TRUE(TmpFiles().empty());
  const TCommandResult tested = Peer("t " + Quote(archiveName));
  ASSERT_EQ(tested.ExitCode, 0) << tested.Output;

  std::map<std::string, std::string> expectedSizes{{"a.txt", "5000"}};
  if (f.MultipleItems) expectedSizes = {{"a.txt", "5000"}, {"empty.txt", "0"}, {"dir", "0"}, {"dir/b.bin", "70000"}};
  const auto listed = PeerListing(archiveName);
  if (f.MultipleItems) {
    EXPECT_EQ(listed, expectedSizes);
  } else {
    ASSERT_EQ(listed.size(), 1u);
    // bzip2 records no size at all.
    if (!listed.begin()->second.empty()) {
      EXPECT_EQ(listed.begin()->second, "5000");
    }
  }

  auto reader = f.Create(archiveName);
  reader->ListFiles();
  // The count is compared besides the names, because a map of names alone would not reveal an
  // entry written twice.
  ASSERT_EQ(reader->ItemCount(), static_cast<int32_t>(expectedSizes.size()));
  for (int32_t i = 0; i < reader->ItemCount(); ++i) {
    TVazCompressionItem& item = reader->Items(i);
    EXPECT_EQ(item.PackedIndex(), static_cast<uint32_t>(i));
    // Listing must fill in the items without marking anything as modified, although the reader is
    // an archive that can also update.
    EXPECT_TRUE(item.ModifiedProperties().Empty());
    // The single-file formats stop here: bzip2, for one, stores neither name nor size to compare.
    if (!f.MultipleItems) continue;
    const std::string name = item.PackedName();
    ASSERT_TRUE(expectedSizes.count(name)) << name;
    EXPECT_EQ(std::to_string(item.FileSize()), expectedSizes[name]) << name;
    EXPECT_EQ(item.Kind() == ikDirectory, name == "dir") << name;
    if (name == "a.txt") {
      // File times count steps of 100 ns, so 1600000000 seconds become 16000000000000000 steps,
      // added to the file time of the Unix epoch. The ULL suffixes keep the product in 64 bits.
      EXPECT_EQ(item.LastWriteTime(), kUnixEpochFileTime + 1600000000ULL * 10000000ULL);
    }
  }

  reader->ExtractAll(Path("out"), true);
  std::map<std::string, std::string> expectedFiles{{"a.txt", Content(5000, 1)}};
  if (f.MultipleItems) expectedFiles = {{"a.txt", Content(5000, 1)}, {"empty.txt", ""}, {"dir/b.bin", Content(70000, 2)}};
  if (f.MultipleItems) {
    EXPECT_EQ(FilesBelow("out"), expectedFiles);
    // FilesBelow returns files only, so the directory needs a check of its own.
    EXPECT_TRUE(std::filesystem::is_directory(Path("out/dir")));
    struct stat st {};
    ASSERT_EQ(stat(Path("out/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  } else {
    // The name of the extracted file is left open for these formats; the count and the bytes are
    // what must match.
    const auto files = FilesBelow("out");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->second, Content(5000, 1));
  }
  // Extraction must leave the selection as it was after listing, with every item selected.
  for (int32_t i = 0; i < reader->ItemCount(); ++i) EXPECT_TRUE(reader->Items(i).Selected());
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(FormatCase{"Zip", "data.zip", true, FactoryOf<TVazZipUpdateArchive>()},
                                           FormatCase{"SevenZip", "data.7z", true, FactoryOf<TVaz7zUpdateArchive>()},
                                           FormatCase{"Tar", "data.tar", true, FactoryOf<TVazTarUpdateArchive>()},
                                           FormatCase{"GZip", "a.txt.gz", false, FactoryOf<TVazGZipUpdateArchive>()},
                                           FormatCase{"BZip2", "a.txt.bz2", false, FactoryOf<TVazBZ2UpdateArchive>()}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Tar takes its modes from the POSIX mode alone: a file keeps its own, and an item without one
// (added from a stream) gets the library's default rather than mode 0.
TEST_F(BridgeTest, TarEntriesKeepTheirModes) {
  WriteText("src/private.txt", "secret");
  // chmod is not narrowed by the umask, so the mode is exactly 0640. It differs from the common
  // 0644, so a default written in its place would be noticed.
  chmod(Path("src/private.txt").c_str(), 0640);
  {
    auto archive = Open<TVazTarUpdateArchive>(Path("modes.tar"));
    archive->AddFile("private.txt", Path("src/private.txt"));
    auto* memory = new TMemoryStream();
    memory->WriteBuffer("x", 1);
    // Writing left the position after the byte; without the rewind, reading from there would find
    // no data.
    memory->SetPosition(0);
    archive->AddFile("fromstream.txt", memory, true);
    archive->Compress();
  }
  // Python's tarfile serves as the independent reader and prints each entry as its name and octal
  // mode, such as "private.txt 0o640".
  const TCommandResult modes = RunCommand(
      "python3 -c \"import tarfile,sys; [print(m.name, oct(m.mode)) for m in tarfile.open(sys.argv[1])]\" " +
      Quote(Path("modes.tar")));
  ASSERT_EQ(modes.ExitCode, 0) << modes.Output;
  EXPECT_NE(modes.Output.find("private.txt 0o640"), std::string::npos) << modes.Output;
  EXPECT_EQ(modes.Output.find("fromstream.txt 0o0\n"), std::string::npos) << modes.Output;
  // Needed beside the check above, which would also pass if the entry were missing from the
  // archive.
  EXPECT_NE(modes.Output.find("fromstream.txt 0o"), std::string::npos) << modes.Output;
}

}  // namespace
}  // namespace vaz::test
