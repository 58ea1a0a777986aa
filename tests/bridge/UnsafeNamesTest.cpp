// Packed names that lead out of the destination ("../x", "/x", "a/../../x") are stored as they
// are by the library; extraction must write nothing outside the destination, and the other
// items still arrive.
#include "BridgeTestSupport.h"

#include "engine/bridge/SevenzipDecompressArchive.h"

namespace vaz::test {
namespace {

struct UnsafeCase {
  const char* Name;
  const char* Archive;
  const char* Script;  // python, writes sys.argv[1]
  std::function<std::unique_ptr<TVazSevenzipDecompressArchive>(const std::string&)> Create;
};

constexpr char kZipScript[] =
    "import sys, zipfile\n"
    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
    "    for n in ['../evil1.txt', '/tmp/vaz-bridge-evil2.txt', 'a/../../evil3.txt', 'good.txt', 'a/../fine.txt']:\n"
    "        z.writestr(zipfile.ZipInfo(n), 'x')\n";
constexpr char kTarScript[] =
    "import sys, tarfile, io\n"
    "with tarfile.open(sys.argv[1], 'w') as t:\n"
    "    for n in ['../evil1.txt', '/tmp/vaz-bridge-evil2.txt', 'a/../../evil3.txt', 'good.txt', 'a/../fine.txt']:\n"
    "        i = tarfile.TarInfo(n); i.size = 1; t.addfile(i, io.BytesIO(b'x'))\n";

class UnsafeNames : public BridgeTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeNames, NothingIsWrittenOutsideTheDestination) {
  const UnsafeCase& c = GetParam();
  WriteText("make.py", c.Script);
  const TCommandResult made = RunCommand("python3 " + Quote(Path("make.py")) + " " + Quote(Path(c.Archive)));
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  std::filesystem::remove("/tmp/vaz-bridge-evil2.txt");

  auto archive = c.Create(Path(c.Archive));
  archive->ListFiles();
  ASSERT_EQ(archive->ItemCount(), 5);
  EXPECT_EQ(archive->Items(0).PackedName(), "../evil1.txt");  // the library cleans nothing
  std::filesystem::create_directories(Path("deep/out"));
  archive->ExtractAll(Path("deep/out"), true);

  EXPECT_EQ(FilesBelow("deep/out"), (std::map<std::string, std::string>{{"good.txt", "x"}, {"fine.txt", "x"}}));
  EXPECT_FALSE(Exists("deep/evil1.txt"));
  EXPECT_FALSE(Exists("deep/evil3.txt"));
  EXPECT_FALSE(Exists("evil3.txt"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/vaz-bridge-evil2.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeNames,
                         ::testing::Values(UnsafeCase{"Zip", "u.zip", kZipScript,
                                                      [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                                                        return ClassOf<TVazZipDecompressArchive>().Create(f, 0, false);
                                                      }},
                                           UnsafeCase{"Tar", "u.tar", kTarScript,
                                                      [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                                                        return ClassOf<TVazTarDecompressArchive>().Create(f, 0, false);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An OnExtract handler that skips the first item: the library goes on with the others.
TEST_F(BridgeTest, SkippedItemDoesNotEndTheExtraction) {
  WriteText("src/a.txt", "a");
  WriteText("src/b.txt", "b");
  WriteText("src/c.txt", "c");
  ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a -t7z ../s.7z a.txt b.txt c.txt").ExitCode, 0);
  auto archive = Open<TVaz7zDecompressArchive>(Path("s.7z"));
  archive->ListFiles();
  archive->SetOnExtract([](TVazCompressionArchive*, int32_t Index, std::string&, TStream*&, bool&) { return Index != 0; });
  archive->ExtractAll(Path("out"), true);
  EXPECT_EQ(FilesBelow("out"), (std::map<std::string, std::string>{{"b.txt", "b"}, {"c.txt", "c"}}));
  EXPECT_EQ(archive->Items(0).OperationSuccess(), osNoOperation);
}

}  // namespace
}  // namespace vaz::test
