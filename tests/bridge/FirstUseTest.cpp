// What a programmer new to the engine meets first, through the public classes on real files:
// an extraction that cannot make a folder says which item, an extraction of an archive never
// listed says so, a folder packed under the empty name leaves no nameless item, and extracted
// files get the modes the archive holds without the caller setting them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "BridgeTestSupport.h"
#include "OrdinaryUser.h"
#include <vazarchive/VazCompression.h>

namespace vaz {
namespace {

using test::BridgeTest;
using test::Quote;
using test::RunAsOrdinaryUser;
using test::RunCommand;
using test::TCommandResult;

using FirstUseTest = BridgeTest;

// A zip holding one file, under a name with folders when Name has them.
void WriteZip(const std::string& FileName, const std::string& Name, const std::string& Source) {
  auto writer = ClassOf<TVazZipCompressArchive>().Create(FileName, 0, false);
  writer->AddFile(Name, Source);
  writer->Compress();
}

mode_t ModeOf(const std::string& Path) {
  struct stat st {};
  return ::lstat(Path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(FirstUseTest, AFolderThatCannotBeMadeNamesTheItem) {
  WriteText("a.txt", "a");
  WriteZip(Path("x.zip"), "in/sub/a.txt", Path("a.txt"));
  std::filesystem::create_directories(Path("closed"));
  // The archive is open to the ordinary user; the destination is not.
  ASSERT_EQ(::chmod(Dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Path("x.zip").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(Path("closed").c_str(), 0555), 0);
  const TCommandResult run = RunAsOrdinaryUser([&] {
    auto archive = Open<TVazZipDecompressArchive>(Path("x.zip"));
    archive->ListFiles();
    try {
      archive->ExtractAll(Path("closed"), true);
    } catch (const Exception& e) {
      std::printf("%s\n", e.what());
      return 0;
    }
    return 1;
  });
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(run.Output, "Write error: in/sub/a.txt: Permission denied\n");
  EXPECT_TRUE(FilesBelow("closed").empty());
}

TEST_F(FirstUseTest, ExtractAllOfAnArchiveNeverListedSaysSo) {
  WriteText("a.txt", "a");
  WriteZip(Path("x.zip"), "in/a.txt", Path("a.txt"));
  auto archive = Open<TVazZipDecompressArchive>(Path("x.zip"));
  try {
    archive->ExtractAll(Path("out"), true);
    FAIL() << "an extraction of nothing passed";
  } catch (const EVazCompressionError& e) {
    EXPECT_EQ(std::string(e.what()), "Nothing to extract from " + Path("x.zip") +
                                         ": its items are not listed (ListFiles comes first)");
  }
  EXPECT_FALSE(Exists("out"));
  // Listed, the same archive object extracts.
  archive->ListFiles();
  archive->ExtractAll(Path("out"), true);
  EXPECT_EQ(ReadText("out/in/a.txt"), "a");
}

TEST_F(FirstUseTest, AnArchiveWithNoItemsExtractsNothingWithoutComplaint) {
  auto writer = Open<TVazTarCompressArchive>(Path("empty.tar"));
  writer->Compress();
  auto archive = Open<TVazTarDecompressArchive>(Path("empty.tar"));
  archive->ExtractAll(Path("out"), true);
  archive->ListFiles();
  EXPECT_EQ(archive->ItemCount(), 0);
  archive->ExtractAll(Path("out"), true);
}

TEST_F(FirstUseTest, AFolderPackedUnderTheEmptyNameLeavesNoNamelessItem) {
  WriteText("tree/a.txt", "a");
  WriteText("tree/sub/b.txt", "bb");
  for (bool recurse : {true, false}) {
    SCOPED_TRACE(recurse ? "the whole tree" : "the folder's own files");
    const std::string name = Path(recurse ? "tree.zip" : "files.zip");
    auto writer = Open<TVazZipCompressArchive>(name);
    EXPECT_EQ(writer->AddDirectory("", Path("tree"), recurse, true), recurse ? 0 : -1);
    writer->Compress();
    std::map<std::string, std::string> expected{{"a.txt", "1"}};
    if (recurse) expected.insert({{"sub", "0"}, {"sub/b.txt", "2"}});
    EXPECT_EQ(test::PeerListing(name), expected);
  }
}

TEST_F(FirstUseTest, AFolderThatCannotBeReadIsAnErrorThatNamesIt) {
  WriteText("locked/a.txt", "a");
  ASSERT_EQ(::chmod(Dir.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0300), 0);
  const TCommandResult run = RunAsOrdinaryUser([&] {
    auto writer = ClassOf<TVazZipCompressArchive>().Create(nullptr, 0, false);
    try {
      writer->AddDirectory("pk", Path("locked"), false, true);
    } catch (const EOSError& e) {
      std::printf("%d %s\n", e.ErrorCode(), e.what());
      return 0;
    }
    return 1;
  });
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(run.Output, std::to_string(EACCES) + " Cannot read the folder " + Path("locked") + ": Permission denied\n");
}

// The modes the archive holds, as the 7z command stored them, each format as it keeps them.
TEST_F(FirstUseTest, ExtractedFilesGetTheArchivesModes) {
  WriteText("in/tool", "#!/bin/sh\n");
  WriteText("in/private.txt", "p");
  WriteText("in/shared/readme", "r");
  ASSERT_EQ(::chmod(Path("in/tool").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(Path("in/private.txt").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(Path("in/shared").c_str(), 0750), 0);
  const mode_t umask = ::umask(022);
  for (const char* type : {"tar", "zip", "7z"}) {
    SCOPED_TRACE(type);
    const std::string name = Path(std::string("x.") + type);
    ASSERT_EQ(Peer(std::string("a -t") + type + " " + Quote(name) + " ./in").ExitCode, 0);
    TVazDecompressArchiveClass reader = GetFormatRegistry().FindDecompressFormat(name);
    ASSERT_TRUE(reader);
    auto archive = reader.Create(name, 0, false);
    archive->ListFiles();
    const std::string out = Path(std::string("out-") + type);
    archive->ExtractAll(out, true);
    EXPECT_EQ(ModeOf(out + "/in/tool"), 0755u);
    EXPECT_EQ(ModeOf(out + "/in/private.txt"), 0600u);
    EXPECT_EQ(ModeOf(out + "/in/shared"), 0750u);
    EXPECT_EQ(ModeOf(out + "/in/shared/readme"), ModeOf(Path("in/shared/readme")));
  }
  ::umask(umask);
}

}  // namespace
}  // namespace vaz
