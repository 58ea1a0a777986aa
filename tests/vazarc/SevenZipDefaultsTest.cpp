// The same command line gives the same archive as the 7z command: vazarc writes with the
// command's defaults (level 5, a compressed 7z header, no creation or access times, the library's
// own dictionary for the level), not the engine classes' own.
#include <filesystem>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

struct TSizeCase {
  const char* Archive;
  std::vector<std::string> Switches;
};

// 7z -mx=1: the library's dictionary for level 1 reaches the repeats 300 KB apart, a 64 KiB one
// does not. gzip -mx=9: ten passes, as the library's own level 9.
const TSizeCase kSizeCases[] = {
    {"out.gz", {}},  {"out.gz", {"-mx=9"}}, {"out.7z", {}},   {"out.7z", {"-mx=1"}},
    {"out.7z", {"-ms=off"}}, {"out.zip", {}}, {"out.bz2", {}},
};

class SameSizeAsSevenZip : public TVazarcTest, public ::testing::WithParamInterface<TSizeCase> {};

TEST_P(SameSizeAsSevenZip, AtTheSameSwitches) {
  const std::string block = SampleBytes(300000, 3, false);
  const bool oneFile = std::filesystem::path(GetParam().Archive).extension() != ".7z" &&
                       std::filesystem::path(GetParam().Archive).extension() != ".zip";
  WriteText("src/repeats.bin", block + SampleBytes(2000, 4, true) + block);
  if (!oneFile) {
    MakeSampleTree("src/tree");
    WriteText("src/text.txt", SampleBytes(200000, 5, true));
  }
  const std::string input = oneFile ? "src/repeats.bin" : "src";
  std::vector<std::string> ours{"a", "-bsp0", "-bso0"}, theirs{"a", "-bsp0", "-bso0"};
  for (const std::string& s : GetParam().Switches) ours.push_back(s), theirs.push_back(s);
  ours.insert(ours.end(), {std::string("v-") + GetParam().Archive, input});
  theirs.insert(theirs.end(), {std::string("z-") + GetParam().Archive, input});
  const TRunResult v = Vazarc(ours);
  ASSERT_EQ(v.ExitCode, 0) << v.Err;
  ASSERT_EQ(SevenZip(theirs).ExitCode, 0);
  EXPECT_EQ(std::filesystem::file_size(Path(std::string("v-") + GetParam().Archive)),
            std::filesystem::file_size(Path(std::string("z-") + GetParam().Archive)));
}

INSTANTIATE_TEST_SUITE_P(Defaults, SameSizeAsSevenZip, ::testing::ValuesIn(kSizeCases), [](const auto& info) {
  std::string name = std::filesystem::path(info.param.Archive).extension().string().substr(1);
  for (const std::string& s : info.param.Switches)
    for (char c : s)
      if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
});

// An existing 7z updated at the defaults is rewritten as the 7z command would write it: the
// header compressed, no creation or access times.
TEST_F(TVazarcTest, UpdatedSevenZipKeepsTheCommandsDefaults) {
  MakeSampleTree("src");
  ASSERT_EQ(SevenZip({"a", "-bso0", "z.7z", "src"}).ExitCode, 0);
  ASSERT_EQ(SevenZip({"a", "-bso0", "v.7z", "src"}).ExitCode, 0);
  WriteText("more.txt", SampleBytes(5000, 9, true));
  ASSERT_EQ(SevenZip({"a", "-bso0", "z.7z", "more.txt"}).ExitCode, 0);
  const TRunResult v = Vazarc({"a", "-bsp0", "-bso0", "v.7z", "more.txt"});
  ASSERT_EQ(v.ExitCode, 0) << v.Err;
  EXPECT_EQ(std::filesystem::file_size(Path("v.7z")), std::filesystem::file_size(Path("z.7z")));
  const std::string listing = SevenZip({"l", "-slt", "v.7z"}).Out;
  EXPECT_EQ(listing.find("Created = 2"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Accessed = 2"), std::string::npos) << listing;
}

}  // namespace
}  // namespace vaz::test
