// Every format the library can write is written through its compress and its update class, with
// the defaults; the `7z` command accepts each archive, and the format's reader gets the files back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "ArchiveBuilder.h"
#include "FormatTestSupport.h"
#include "engine/formats/FormatCatalogue.h"
#include "engine/model/Errors.h"

namespace vaz {
namespace {

using namespace formats_test;

struct TWriteCase {
  std::string Title;
  std::string FileName;
  bool SingleItem;
};

const TWriteCase WriteCases[] = {
    {"Zip", "t.zip", false},      {"SevenZip", "t.7z", false}, {"Tar", "t.tar", false}, {"Wim", "t.wim", false},
    {"GZip", "t.txt.gz", true},   {"BZip2", "t.txt.bz2", true}, {"Xz", "t.txt.xz", true},
};

TFileSet FilesFor(const TWriteCase& c) {
  if (c.SingleItem) return {{"t.txt", CompressibleText(3000)}};
  return SampleFiles();
}

// The files the format's reader lists, by name, with their extracted contents.
std::map<std::string, std::string> ReadBack(const std::string& archivePath, const TScratchDir& dir,
                                            const std::string& out) {
  std::map<std::string, std::string> files;
  TVazDecompressArchiveClass reader = GetFormatRegistry().FindDecompressFormat(archivePath);
  if (!reader) return files;
  auto archive = reader.Create(archivePath, 0, false);
  archive->ListFiles();
  archive->ExtractAll(dir / out, true);
  for (int32_t i = 0; i < archive->ItemCount(); ++i) {
    const TVazCompressionItem& item = archive->Items(i);
    if (!item.Directory()) files[item.PackedName()] = ReadTextFile(std::filesystem::path(dir / out) / item.PackedName());
  }
  return files;
}

class WriteFormats : public testing::TestWithParam<TWriteCase> {};

TEST_P(WriteFormats, CompressClassWritesWhatTheLibraryAccepts) {
  const TWriteCase& c = GetParam();
  TScratchDir dir;
  std::string path = dir / c.FileName;
  TVazCompressArchiveClass writer = GetFormatRegistry().FindCompressFormat(path);
  ASSERT_TRUE(writer);
  BuildArchive(writer, path, dir, FilesFor(c));
  TCommandResult test = TestWith7z(path);
  EXPECT_EQ(test.ExitCode, 0) << test.Output;
  if (GetFormatRegistry().FindDecompressFormat(path)) {
    std::map<std::string, std::string> expected(FilesFor(c).begin(), FilesFor(c).end());
    EXPECT_EQ(ReadBack(path, dir, "out"), expected);
  }
}

TEST_P(WriteFormats, UpdateClassWritesANewArchiveAndAddsToIt) {
  const TWriteCase& c = GetParam();
  TScratchDir dir;
  std::string path = dir / c.FileName;
  TVazUpdateArchiveClass updater = GetFormatRegistry().FindUpdateFormat(path);
  if (!updater) GTEST_SKIP() << "no update class for " << c.FileName;
  BuildArchive(updater, path, dir, FilesFor(c));
  TCommandResult test = TestWith7z(path);
  EXPECT_EQ(test.ExitCode, 0) << test.Output;
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  if (c.SingleItem) return;

  // A second pass adds one file to what the archive holds.
  auto archive = updater.Create(path, 0, false);
  archive->ListFiles();
  int32_t files = 0;
  for (int32_t i = 0; i < archive->ItemCount(); ++i) files += archive->Items(i).Directory() ? 0 : 1;
  ASSERT_EQ(files, static_cast<int32_t>(SampleFiles().size()));
  WriteTextFile(dir.Path() / "src/added.txt", "added\n");
  archive->AddFile("added.txt", dir / "src/added.txt");
  archive->Compress();
  archive.reset();
  TCommandResult list = ListWith7z(path);
  ASSERT_EQ(list.ExitCode, 0) << list.Output;
  EXPECT_NE(list.Output.find("Path = added.txt"), std::string::npos) << list.Output;
  EXPECT_NE(list.Output.find("Path = big.txt"), std::string::npos) << list.Output;
}

INSTANTIATE_TEST_SUITE_P(Formats, WriteFormats, testing::ValuesIn(WriteCases),
                         [](const testing::TestParamInfo<TWriteCase>& info) { return info.param.Title; });

// The library reads compressed Swf files but writes none; the writers say so.
TEST(WriteFormatsSwfc, TheLibraryRefusesToWriteSwfc) {
  TScratchDir dir;
  for (TVazCompressArchiveClass writer :
       {TVazCompressArchiveClass(ClassOf<TVazSwfcCompressArchive>()), TVazCompressArchiveClass(ClassOf<TVazSwfcUpdateArchive>())}) {
    SCOPED_TRACE(writer->ClassName);
    std::string path = dir / "t.swf";
    try {
      BuildArchive(writer, path, dir, {{"movie", "FWS"}});
      ADD_FAILURE() << "written";
    } catch (const EVazCompressionError& e) {
      EXPECT_NE(std::string(e.what()).find("Failed to get out archive interface"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
}

}  // namespace
}  // namespace vaz
