// Every format the library can write is written through its compress and its update class, with
// the defaults; the `7z` command accepts each archive, and the format's reader gets the files back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "ArchiveBuilder.h"
#include "FormatTestSupport.h"
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

using namespace formats_test;

struct TWriteCase {
  std::string Title;
  std::string FileName;
  bool SingleItem;
};

void PrintTo(const TWriteCase& c, std::ostream* os) { *os << c.Title; }

const TWriteCase WriteCases[] = {
    {"Zip", "t.zip", false},    {"SevenZip", "t.7z", false},  {"Tar", "t.tar", false}, {"Wim", "t.wim", false},
    {"GZip", "t.txt.gz", true}, {"BZip2", "t.txt.bz2", true}, {"Xz", "t.txt.xz", true},
};
// The formats that also have an update class.
const TWriteCase UpdateCases[] = {
    {"Zip", "t.zip", false},    {"SevenZip", "t.7z", false},  {"Tar", "t.tar", false},
    {"GZip", "t.txt.gz", true}, {"BZip2", "t.txt.bz2", true},
};

TFileSet FilesFor(const TWriteCase& c) {
  if (c.SingleItem) return {{"t.txt", CompressibleText(3000)}};
  return SampleFiles();
}

// What the format's reader extracts: every file below the destination, by its path there.
std::map<std::string, std::string> ReadBack(const std::string& archivePath, const std::filesystem::path& out) {
  auto archive = GetFormatRegistry().FindDecompressFormat(archivePath).Create(archivePath, 0, false);
  archive->ListFiles();
  archive->ExtractAll(out.string(), true);
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), out).string()] = ReadFile(entry.path());
  return files;
}

// A single-item container may name its item after itself; only the content counts there.
void ExpectReadBack(const TWriteCase& c, const std::string& path, const TempFolderTest& dir, const TFileSet& files) {
  std::map<std::string, std::string> back = ReadBack(path, dir.Path("out"));
  if (c.SingleItem) {
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.begin()->second, files[0].second);
  } else {
    EXPECT_EQ(back, (std::map<std::string, std::string>(files.begin(), files.end())));
  }
}

// Writes the case's files through Writer and checks the result with the `7z` command and, where
// the format has one, its reader.
template <class TClass>
void WriteAndCheck(const TClass& Writer, const TWriteCase& c, const std::string& path, const TempFolderTest& dir) {
  ASSERT_TRUE(Writer);
  const TFileSet files = FilesFor(c);
  BuildArchive(Writer, path, dir, files);
  TCommandResult test = TestWith7z(path);
  EXPECT_EQ(test.ExitCode, 0) << test.Output;
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  if (GetFormatRegistry().FindDecompressFormat(path))
    ExpectReadBack(c, path, dir, files);
  else  // Xz has no reader class; its own tool checks it too.
    EXPECT_EQ(RunCommand("xz -t " + Quote(path)).ExitCode, 0);
}

class WriteFormats : public TempFolderTest, public testing::WithParamInterface<TWriteCase> {};
class UpdateFormats : public TempFolderTest, public testing::WithParamInterface<TWriteCase> {};
class WriteFormatsSwfc : public TempFolderTest {};

TEST_P(WriteFormats, CompressClassWritesWhatTheLibraryAccepts) {
  std::string path = Path(GetParam().FileName);
  WriteAndCheck(GetFormatRegistry().FindCompressFormat(path), GetParam(), path, *this);
}

TEST_P(UpdateFormats, UpdateClassWritesANewArchiveAndAddsToIt) {
  const TWriteCase& c = GetParam();
  std::string path = Path(c.FileName);
  TVazUpdateArchiveClass updater = GetFormatRegistry().FindUpdateFormat(path);
  WriteAndCheck(updater, c, path, *this);
  if (HasFatalFailure() || c.SingleItem) return;

  // A second pass adds one file to what the archive holds.
  auto archive = updater.Create(path, 0, false);
  archive->ListFiles();
  int32_t fileCount = 0;
  for (int32_t i = 0; i < archive->ItemCount(); ++i) fileCount += archive->Items(i).Directory() ? 0 : 1;
  ASSERT_EQ(fileCount, static_cast<int32_t>(FilesFor(c).size()));
  WriteText("src/added.txt", "added\n");
  archive->AddFile("added.txt", Path("src/added.txt"));
  archive->Compress();
  archive.reset();
  TCommandResult list = ListWith7z(path);
  ASSERT_EQ(list.ExitCode, 0) << list.Output;
  EXPECT_NE(list.Output.find("Path = added.txt"), std::string::npos) << list.Output;
  EXPECT_NE(list.Output.find("Path = big.txt"), std::string::npos) << list.Output;
}

std::string CaseName(const testing::TestParamInfo<TWriteCase>& info) { return info.param.Title; }
INSTANTIATE_TEST_SUITE_P(Formats, WriteFormats, testing::ValuesIn(WriteCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Formats, UpdateFormats, testing::ValuesIn(UpdateCases), CaseName);

// The library reads compressed Swf files but writes none; the writers say so.
TEST_F(WriteFormatsSwfc, TheLibraryRefusesToWriteSwfc) {
  for (TVazCompressArchiveClass writer :
       {TVazCompressArchiveClass(ClassOf<TVazSwfcCompressArchive>()), TVazCompressArchiveClass(ClassOf<TVazSwfcUpdateArchive>())}) {
    SCOPED_TRACE(writer->ClassName);
    std::string path = Path("t.swf");
    try {
      BuildArchive(writer, path, *this, {{"movie", "FWS"}});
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
