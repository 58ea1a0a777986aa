// Archives made by the real tools of each format, at test time, are opened by the engine's
// opening by content, listed and extracted, and hold the names and contents the tool was given.
//
// Where several readers claim a name (*.iso, *.img, names without a dot) they are tried in
// search order until one opens the file, and a name that claims nothing or the wrong thing
// (a zip named .bin, a 7z named .zip) leaves it to the file's signature; the test checks which
// class that is. The library's own formats (zstd, ext, qcow) are registered as the programs do.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include <vazarchive/formats/ArchiveDetection.h>
#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/formats/LibraryFormats.h>
#include <vazarchive/model/Errors.h>

namespace vaz {
namespace {

using namespace formats_test;

enum TMatch { mExact, mContains, mAny, mSameAsFile };

struct TExpectedFile {
  std::string Name;  // empty: the archive's only file, whatever its name
  TMatch Match;
  std::string Content;  // the text, a part of it, or (mSameAsFile) a file of the scratch folder
};

struct TToolCase {
  std::string Title;
  std::vector<std::string> Tools;
  std::string Script;   // run in the scratch folder, which holds the sources in src/
  std::string Fixture;  // what the script made, relative to the scratch folder
  std::string ExpectedClass;  // the class name, or the short name of a class the library adds
  std::vector<TExpectedFile> Files;
  bool OnlyThese;  // the files listed are all the files of the archive
};

std::string Big() {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + " of the sample text\n";
  return text;
}

const std::map<std::string, std::string>& Sources() {
  static const std::map<std::string, std::string> sources = {
      {"a.txt", "hello\n"}, {"sub/b.txt", "world\n"}, {"big.txt", Big()}};
  return sources;
}

std::vector<TExpectedFile> AllSources() {
  std::vector<TExpectedFile> files;
  for (const auto& [name, content] : Sources()) files.push_back({name, mExact, content});
  return files;
}

const std::string MakeMbr = "truncate -s 4M disk.mbr && echo 'start=2048, type=83' | sfdisk -q disk.mbr";
const std::string MakeExt = "mkfs.ext4 -q -F -d src -b 1024 disk.img 2048";
const std::string MakeTar = "tar -cf t.tar -C src a.txt sub big.txt";
const std::string MakeCpio = "(cd src && find a.txt sub big.txt | cpio -o -H newc --quiet > ../t.cpio)";

const std::vector<TToolCase>& ToolCases() {
  static const std::vector<TToolCase> cases = {
      {"Zip", {"zip"}, "cd src && zip -qr ../t.zip a.txt sub big.txt", "t.zip", "TVazZipDecompressArchive",
       AllSources(), true},
      {"SevenZip", {"7z"}, "cd src && 7z a -bd ../t.7z a.txt sub big.txt >/dev/null", "t.7z",
       "TVaz7zDecompressArchive", AllSources(), true},
      {"Tar", {"tar"}, "tar -cf t.tar -C src a.txt sub big.txt", "t.tar", "TVazTarDecompressArchive", AllSources(),
       true},
      {"GZip", {"gzip"}, "gzip -c src/big.txt > big.txt.gz", "big.txt.gz", "TVazGZipDecompressArchive",
       {{"", mExact, Big()}}, true},
      {"BZip2", {"bzip2"}, "bzip2 -c src/big.txt > big.txt.bz2", "big.txt.bz2", "TVazBZ2DecompressArchive",
       {{"", mExact, Big()}}, true},
      {"Cpio", {"cpio"}, MakeCpio, "t.cpio", "TVazCpioDecompressArchive", AllSources(), true},
      {"Deb",
       {"dpkg-deb"},
       "mkdir -p pkg/DEBIAN pkg/usr/share/vaztest && cp src/a.txt pkg/usr/share/vaztest/ && "
       "printf 'Package: vaztest\\nVersion: 1.0\\nArchitecture: all\\nMaintainer: T <t@example.org>\\n"
       "Description: test\\n' > pkg/DEBIAN/control && dpkg-deb --root-owner-group -b pkg t.deb >/dev/null",
       "t.deb",
       "TVazDebDecompressArchive",
       // The library keeps the format marker debian-binary to itself.
       {{"control.tar.xz", mContains, "7zXZ"}, {"data.tar.xz", mContains, "7zXZ"}},
       true},
      {"IsoFromGenisoimage", {"genisoimage"}, "genisoimage -quiet -R -J -o t.iso src", "t.iso",
       "TVazIsoDecompressArchive", AllSources(), true},
      {"IsoFromXorriso", {"xorriso"}, "xorriso -as mkisofs -quiet -R -J -o t.iso src 2>/dev/null", "t.iso",
       "TVazIsoDecompressArchive", AllSources(), true},
      {"UdfFromGenisoimage", {"genisoimage"}, "genisoimage -quiet -udf -o t.iso src", "t.iso",
       "TVazUdfDecompressArchive", AllSources(), true},
      {"UdfFromMkudffs", {"mkudffs"}, "truncate -s 2M t.img && mkudffs -b 512 --media-type=hd t.img >/dev/null",
       "t.img", "TVazUdfDecompressArchive", {}, true},
      {"SquashFS", {"mksquashfs"}, "mksquashfs src t.squashfs -quiet -noappend >/dev/null", "t.squashfs",
       "TVazSquashFSDecompressArchive", AllSources(), true},
      {"CramFS", {"mkfs.cramfs"}, "mkfs.cramfs src t.cramfs >/dev/null", "t.cramfs",
       "TVazCramFSDecompressArchive", AllSources(), true},
      {"Fat", {"mkfs.fat", "mcopy"},
       "mkfs.fat -C t.img 1440 >/dev/null && mcopy -s -i t.img src/a.txt src/sub src/big.txt ::/", "t.img",
       "TVazFatDecompressArchive", AllSources(), true},
      {"Ntfs", {"mkntfs", "ntfscp"},
       "truncate -s 8M t.img && mkntfs -F -q -Q t.img >/dev/null 2>&1 && ntfscp t.img src/a.txt a.txt", "t.img",
       "TVazNtfsDecompressArchive", {{"a.txt", mExact, "hello\n"}}, false},
      {"Lzma", {"lzma"}, "lzma -c src/big.txt > big.txt.lzma", "big.txt.lzma", "TVazLzmaDecompressArchive",
       {{"", mExact, Big()}}, true},
      {"Z", {"compress"}, "compress -c src/big.txt > big.txt.Z", "big.txt.Z", "TVazZDecompressArchive",
       {{"", mExact, Big()}}, true},
      {"Arj", {"arj"}, "cd src && arj a -r ../t.arj a.txt big.txt sub/b.txt >/dev/null", "t.arj",
       "TVazArjDecompressArchive", AllSources(), true},
      {"Cab", {"gcab"}, "cd src && gcab -c ../t.cab a.txt big.txt sub/b.txt", "t.cab", "TVazCabDecompressArchive",
       AllSources(), true},
      {"Wim", {"wimcapture"}, "wimcapture src t.wim >/dev/null", "t.wim", "TVazWimDecompressArchive", AllSources(),
       true},
      {"Lzh", {"lha"}, "cd src && lha aq ../t.lzh a.txt big.txt sub/b.txt", "t.lzh", "TVazLzhDecompressArchive",
       AllSources(), true},
      // A program of the system: no dot in its name, so every reader of such names is a candidate.
      {"Elf", {"true"}, "cp /bin/true program", "program", "TVazElfDecompressArchive",
       {{".interp", mContains, "ld-linux"}}, false},
      {"Rpm",
       {"rpmbuild"},
       "mkdir -p rpm/SPECS && printf '%s\\n' 'Name: vaztest' 'Version: 1.0' 'Release: 1' 'Summary: test' "
       "'License: MIT' 'BuildArch: noarch' '%description' 'test' '%install' "
       "'mkdir -p %{buildroot}/usr/share/vaztest' 'cp %{_sourcedir}/a.txt %{buildroot}/usr/share/vaztest/' "
       "'%files' '/usr/share/vaztest/a.txt' > rpm/SPECS/t.spec && mkdir -p rpm/SOURCES && cp src/a.txt rpm/SOURCES/ "
       "&& rpmbuild --quiet --define \"_topdir $PWD/rpm\" -bb rpm/SPECS/t.spec >/dev/null 2>&1 && "
       "cp rpm/RPMS/noarch/*.rpm t.rpm",
       "t.rpm",
       "TVazRpmDecompressArchive",
       // The payload as the package holds it: compressed cpio.
       {{"vaztest-1.0-1.noarch.cpio.gz", mContains, "\x1f\x8b\x08"}},
       true},
      {"Nsis",
       {"makensis"},
       "printf '%s\\n' 'OutFile \"setup.exe\"' 'InstallDir \"$TEMP\\vaztest\"' 'Section' "
       "'SetOutPath \"$INSTDIR\"' 'File \"src/a.txt\"' 'File \"src/big.txt\"' 'SectionEnd' > setup.nsi && "
       "makensis -V1 setup.nsi >/dev/null && cp setup.exe setup.nsis",
       "setup.nsis",
       "TVazNsisDecompressArchive",
       {{"a.txt", mExact, "hello\n"}, {"big.txt", mExact, Big()}},
       true},
      // A library of the system, as for Elf. (An installer made by makensis will not do: its
      // payload follows the program image, and such a tail is refused.)
      {"Pe", {"makensis"}, "cp /usr/share/nsis/Plugins/x86-unicode/System.dll System.dll", "System.dll",
       "TVazPeDecompressArchive", {{".text", mAny, ""}, {".reloc", mAny, ""}}, false},
      {"Compound", {"msibuild"}, "msibuild t.msi -a payload src/a.txt", "t.msi", "TVazCompoundDecompressArchive",
       {{"payload", mExact, "hello\n"}}, false},
      {"Chm", {"chmcmd"},
       "printf '<html><body>hello</body></html>\\n' > a.html && "
       "printf '[OPTIONS]\\nCompiled file=t.chm\\nDefault topic=a.html\\nTitle=Test\\n\\n[FILES]\\na.html\\n' > t.hhp && "
       "chmcmd t.hhp >/dev/null",
       "t.chm", "TVazChmDecompressArchive", {{"a.html", mExact, "<html><body>hello</body></html>\n"}}, false},
      {"Mslz", {"mscompress"}, "cp src/big.txt packed && mscompress packed && rm packed", "packed_",
       "TVazMslzDecompressArchive", {{"", mExact, Big()}}, true},
      {"Mbr", {"sfdisk"}, MakeMbr, "disk.mbr", "TVazMbrDecompressArchive", {{"", mAny, ""}}, true},
      {"Vhd", {"sfdisk", "qemu-img"},
       MakeMbr + " && qemu-img convert -f raw -O vpc -o subformat=fixed,force_size=on disk.mbr t.vhd", "t.vhd",
       "TVazVhdDecompressArchive", {{"", mSameAsFile, "disk.mbr"}}, true},
      // Names that say nothing, or the wrong thing: the content decides.
      {"ZipNamedBin", {"zip"}, "cd src && zip -qr ../t.bin a.txt sub big.txt", "t.bin", "TVazZipDecompressArchive",
       AllSources(), true},
      {"Wheel", {"zip"}, "cd src && zip -qr ../vaz-1.0-py3-none-any.whl a.txt sub big.txt",
       "vaz-1.0-py3-none-any.whl", "TVazZipDecompressArchive", AllSources(), true},
      {"Epub", {"zip"}, "cd src && zip -qX ../t.epub a.txt && zip -qrX ../t.epub sub big.txt", "t.epub",
       "TVazZipDecompressArchive", AllSources(), true},
      {"SevenZipNamedZip", {"7z"}, "cd src && 7z a -bd -t7z ../t.zip a.txt sub big.txt >/dev/null", "t.zip",
       "TVaz7zDecompressArchive", AllSources(), true},
      {"TarWithoutName", {"tar"}, "tar -cf noname -C src a.txt sub big.txt", "noname", "TVazTarDecompressArchive",
       AllSources(), true},
      {"IsoPlainFromGenisoimage", {"genisoimage"}, "genisoimage -quiet -o t.iso src", "t.iso",
       "TVazIsoDecompressArchive", {{"A.TXT", mExact, "hello\n"}, {"BIG.TXT", mExact, Big()}}, false},
      {"IsoPlainFromXorriso", {"xorriso"}, "xorriso -as mkisofs -quiet -o t.iso src 2>/dev/null", "t.iso",
       "TVazIsoDecompressArchive", {{"a.txt", mExact, "hello\n"}, {"big.txt", mExact, Big()}}, false},
      {"IsoRockRidgeNamedBin", {"genisoimage"}, "genisoimage -quiet -R -o t.bin src", "t.bin",
       "TVazIsoDecompressArchive", AllSources(), true},
      {"Xz", {"xz"}, "xz -c src/big.txt > big.txt.xz", "big.txt.xz", "TVazLibraryDecompressArchive",
       {{"", mExact, Big()}}, true},
      {"Zstd", {"zstd"}, "zstd -q -c src/big.txt > big.txt.zst", "big.txt.zst", "zstd",
       {{"", mExact, Big()}}, true},
      // A compressed tar opened by its content is its one stream, the tar as the tool made it
      // (vazarc reads the tar's items through it).
      {"TarXz", {"tar", "xz"}, MakeTar + " && xz -k t.tar", "t.tar.xz", "TVazLibraryDecompressArchive",
       {{"", mSameAsFile, "t.tar"}}, true},
      {"TarZst", {"tar", "zstd"}, MakeTar + " && zstd -q -k t.tar", "t.tar.zst", "zstd",
       {{"", mSameAsFile, "t.tar"}}, true},
      {"Tgz", {"tar", "gzip"}, MakeTar + " && gzip -c t.tar > t.tgz", "t.tgz", "TVazGZipDecompressArchive",
       {{"", mSameAsFile, "t.tar"}}, true},
      {"TarBz2", {"tar", "bzip2"}, MakeTar + " && bzip2 -k t.tar", "t.tar.bz2", "TVazBZ2DecompressArchive",
       {{"", mSameAsFile, "t.tar"}}, true},
      {"Ext4", {"mkfs.ext4"}, MakeExt, "disk.img", "ext",
       {{"a.txt", mExact, "hello\n"}, {"sub/b.txt", mExact, "world\n"}, {"big.txt", mExact, Big()}}, false},
      {"Qcow2", {"mkfs.ext4", "qemu-img"}, MakeExt + " && qemu-img convert -f raw -O qcow2 disk.img t.qcow2",
       "t.qcow2", "qcow", {{"", mSameAsFile, "disk.img"}}, true},
      {"Split", {"split", "cpio"}, MakeCpio + " && split -b 60000 -d -a 3 --numeric-suffixes=1 t.cpio t.cpio.",
       "t.cpio.001", "TVazSplitDecompressArchive", {{"", mSameAsFile, "t.cpio"}}, true},
  };
  return cases;
}

void PrintTo(const TToolCase& c, std::ostream* os) { *os << c.Title; }

class ToolArchives : public TempFolderTest, public testing::WithParamInterface<TToolCase> {};

std::unique_ptr<TVazDecompressArchive> OpenAsFrontEndWould(const std::string& path, std::string& tried) {
  RegisterLibraryFormats();
  try {
    return OpenArchiveByContent(path);
  } catch (const Exception& e) {
    tried = e.what();
  }
  return nullptr;
}

std::vector<std::filesystem::path> RegularFilesBelow(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::exists(dir)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

TEST_P(ToolArchives, ListsAndExtractsWhatTheToolPacked) {
  const TToolCase& c = GetParam();
  for (const std::string& tool : c.Tools)
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";

  for (const auto& [name, content] : Sources()) WriteText("src/" + name, content);
  TCommandResult made = RunCommand("cd " + Quote(Dir) + " && (" + c.Script + ") </dev/null");
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  std::string fixture = Path(c.Fixture);
  ASSERT_TRUE(std::filesystem::exists(fixture)) << made.Output;

  std::string tried;
  auto archive = OpenAsFrontEndWould(fixture, tried);
  ASSERT_TRUE(archive) << "no reader opened it; tried " << tried;
  const TVazArchiveClassInfo& opened = archive->ClassInfo();
  EXPECT_TRUE(opened.ClassName == c.ExpectedClass || opened.ShortName == c.ExpectedClass)
      << opened.ClassName << " " << opened.ShortName;

  std::set<std::string> listed;
  for (int32_t i = 0; i < archive->ItemCount(); ++i)
    if (!archive->Items(i).Directory()) listed.insert(archive->Items(i).PackedName());
  std::string out = Path("out");
  archive->ExtractAll(out, true);
  // A sound archive: nothing wrong with it as a whole, at opening or after reading it all.
  EXPECT_TRUE(archive->ArchiveErrors().empty()) << archive->ArchiveErrors().front();
  EXPECT_TRUE(archive->ArchiveWarnings().empty()) << archive->ArchiveWarnings().front();

  bool anyName = c.Files.size() == 1 && c.Files[0].Name.empty();
  if (c.OnlyThese) {
    std::set<std::string> expected;
    for (const TExpectedFile& f : c.Files) expected.insert(f.Name);
    if (anyName)
      EXPECT_EQ(listed.size(), 1u);
    else
      EXPECT_EQ(listed, expected);
  }
  for (const TExpectedFile& f : c.Files) {
    SCOPED_TRACE(f.Name);
    std::filesystem::path extracted;
    if (f.Name.empty()) {
      std::vector<std::filesystem::path> files = RegularFilesBelow(out);
      ASSERT_EQ(files.size(), 1u);
      extracted = files[0];
    } else {
      EXPECT_TRUE(listed.count(f.Name)) << "not listed";
      extracted = std::filesystem::path(out) / f.Name;
    }
    ASSERT_TRUE(std::filesystem::exists(extracted)) << extracted;
    std::string content = ReadFile(extracted);
    switch (f.Match) {
      case mExact:
        EXPECT_EQ(content, f.Content);
        break;
      case mContains:
        EXPECT_NE(content.find(f.Content), std::string::npos) << extracted << ": " << content.size() << " bytes";
        break;
      case mSameAsFile:
        EXPECT_EQ(content, ReadText(f.Content));
        break;
      case mAny:
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ToolArchives, testing::ValuesIn(ToolCases()),
                         [](const testing::TestParamInfo<TToolCase>& info) { return info.param.Title; });

}  // namespace
}  // namespace vaz
