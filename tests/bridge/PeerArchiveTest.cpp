// Archives written by the `7z` command, listed and extracted by the engine byte for byte:
// every format, with and without password, AES-256 zip, encrypted 7z headers, split 7z.
#include "BridgeTestSupport.h"

#include <functional>

#include <vazarchive/bridge/SevenzipDecompressArchive.h>

namespace vaz::test {
namespace {

using TFactory = std::function<std::unique_ptr<TVazSevenzipDecompressArchive>(const std::string&, int64_t, bool)>;

// Hides the archive class behind one signature, so that PeerCase can hold any format in a plain
// field. MaxSize and Mask are passed on unchanged; they matter for the split case.
template <class T>
TFactory FactoryOf() {
  return [](const std::string& FileName, int64_t MaxSize,
            bool Mask) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
    return ClassOf<T>().Create(FileName, MaxSize, Mask);
  };
}

// The last two fields have defaults, so cases that are not split leave them out and open Archive
// itself.
struct PeerCase {
  const char* Name;
  const char* Archive;   // as `7z a` writes it
  const char* Switches;  // for `7z a`
  const char* Sources;   // relative to src/
  const char* Password;
  TFactory Create;
  const char* OpenName = nullptr;  // a volume mask, when the archive is split
  // Has to agree with the -v switch of the same case: -v10k gives volumes of 10 * 1024 = 10240
  // bytes.
  int64_t VolumeSize = 0;
};

class PeerArchive : public BridgeTest, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(PeerArchive, ListedAndExtractedByteForByte) {
  const PeerCase& c = GetParam();
  WriteText("src/a.txt", Content(3000, 1));
  WriteText("src/dir/b.bin", Content(40000, 2));
  WriteText("src/dir/sub/c.txt", "c");
  const TCommandResult made =
      RunCommand("cd " + Quote(Path("src")) + " && 7z a " + c.Switches + " ../" + c.Archive + " " + c.Sources);
  ASSERT_EQ(made.ExitCode, 0) << made.Output;

  // For a split archive `7z` writes p.7z.001, p.7z.002 and so on, never a plain p.7z, so the mask
  // is opened instead of the name given to the command.
  const bool split = c.OpenName != nullptr;
  auto archive = c.Create(Path(split ? c.OpenName : c.Archive), c.VolumeSize, split);
  // Set before ListFiles because the encrypted headers case cannot be listed without it. Cases
  // without encryption pass an empty string.
  archive->SetPassword(c.Password);
  archive->ListFiles();
  std::map<std::string, int64_t> sizes;
  for (int32_t i = 0; i < archive->ItemCount(); ++i)
    if (archive->Items(i).Kind() == ikFile) sizes[archive->Items(i).PackedName()] = archive->Items(i).FileSize();

  archive->ExtractAll(Path("out"), true);
  const auto extracted = FilesBelow("out");
  const auto sources = FilesBelow("src");
  // Holds for every format: whatever came out must carry a source's name and its bytes. The ASSERT
  // stops the test before at() would throw on an unknown name, and EXPECT_TRUE keeps a mismatch
  // from printing 40000 bytes.
  for (const auto& [name, bytes] : extracted) {
    ASSERT_TRUE(sources.count(name)) << name;
    EXPECT_TRUE(sources.at(name) == bytes) << name;
  }
  // GZip and BZip2 hold one file, while src still has all three, so the two maps cannot be
  // compared whole; one extracted file is enough. The recorded size is left unchecked here, since
  // bzip2 stores none.
  if (std::string(c.Sources) == "a.txt") {
    EXPECT_EQ(extracted.size(), 1u);
  } else {
    EXPECT_EQ(extracted, sources);
    EXPECT_EQ(sizes.at("dir/b.bin"), 40000);
  }
}

// The split case uses -mx=0 to store without compression: 3000 + 40000 + 1 bytes of data in
// volumes of 10240 need at least five, so the reader must cross volume borders.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeerArchive,
    ::testing::Values(
        PeerCase{"Zip", "p.zip", "-tzip", "a.txt dir", "", FactoryOf<TVazZipDecompressArchive>()},
        PeerCase{"ZipCrypto", "p.zip", "-tzip -psecret", "a.txt dir", "secret", FactoryOf<TVazZipDecompressArchive>()},
        PeerCase{"ZipAes256", "p.zip", "-tzip -psecret -mem=AES256", "a.txt dir", "secret",
                 FactoryOf<TVazZipDecompressArchive>()},
        PeerCase{"SevenZip", "p.7z", "-t7z", "a.txt dir", "", FactoryOf<TVaz7zDecompressArchive>()},
        PeerCase{"SevenZipPassword", "p.7z", "-t7z -psecret", "a.txt dir", "secret",
                 FactoryOf<TVaz7zDecompressArchive>()},
        PeerCase{"SevenZipEncryptedHeaders", "p.7z", "-t7z -psecret -mhe=on", "a.txt dir", "secret",
                 FactoryOf<TVaz7zDecompressArchive>()},
        PeerCase{"SevenZipSplit", "p.7z", "-t7z -v10k -mx=0", "a.txt dir", "", FactoryOf<TVaz7zDecompressArchive>(),
                 "p.7z.%.3d", 10 * 1024},
        PeerCase{"Tar", "p.tar", "-ttar", "a.txt dir", "", FactoryOf<TVazTarDecompressArchive>()},
        PeerCase{"GZip", "a.txt.gz", "-tgzip", "a.txt", "", FactoryOf<TVazGZipDecompressArchive>()},
        PeerCase{"BZip2", "a.txt.bz2", "-tbzip2", "a.txt", "", FactoryOf<TVazBZ2DecompressArchive>()}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
