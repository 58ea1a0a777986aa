// Stored names that cannot be a file below the destination ("../x", "/x", "a/../../x", names
// with control characters, a file named like a folder) are kept as they are by the library;
// extraction writes nothing outside the destination, reports each refused item, and the other
// items still arrive. Links already in the destination that lead out of it are not followed.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "BridgeTestSupport.h"
#include "NamedEntriesScript.h"

#include <vazarchive/bridge/SevenzipDecompressArchive.h>
#include <vazarchive/bridge/SevenzipUpdateArchive.h>
#include <vazarchive/model/ExtractionState.h>

namespace vaz {
// Shown as their number rather than as a character.
inline void PrintTo(TVazExtractionRefusal Refusal, std::ostream* Out) { *Out << static_cast<int>(Refusal); }
inline void PrintTo(TVazCompressionOperationSuccess Success, std::ostream* Out) { *Out << static_cast<int>(Success); }
}  // namespace vaz

namespace vaz::test {
namespace {

using namespace std::string_literals;

// "@" stands for an absolute path into the test folder, beside the destination.
constexpr char kAbsolute[] = "@";

struct TStoredName {
  std::string Name;
  std::string Formats;  // the archives that hold it: t tar, z zip, s 7z
  TVazExtractionRefusal Refusal;
};

const std::vector<TStoredName> kStoredNames = {
    {"good.txt", "tzs", erNone},
    {"a/../fine.txt", "tzs", erNone},
    {"a\\..\\x", "tzs", erNone},  // '\' stays an ordinary character: a file of that name
    {"b\\..\\..\\y", "tzs", erNone},
    {"../up.txt", "tzs", erLeadsOutside},
    {"a/../../climbed.txt", "tzs", erLeadsOutside},
    {kAbsolute, "tzs", erLeadsOutside},
    {".", "tzs", erNoFileName},
    {"a/", "tz", erNone},  // the library makes a folder of it
    {"a/", "s", erNoFileName},  // 7z keeps it a file
    {"", "tz", erNone},  // the library names it after the archive
    {"nl\nx", "tzs", erControlCharacter},
    {"esc\x1b[31mx", "tzs", erControlCharacter},
    {"one\x01x", "tzs", erControlCharacter},
    {"del\x7fx", "tzs", erControlCharacter},
    {"nul\0x"s, "tz", erNone},  // the name ends at the NUL
    {std::string(300, 'n'), "tzs", erNameTooLong},  // the system would refuse it, ending everything
    {"d/" + std::string(300, 'n') + "/x", "tzs", erNameTooLong},
    {"last.txt", "tzs", erNone},
};

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Writes argv[1] (tar or zip by its extension) with one entry per name of the JSON list in
// argv[2], each holding "x".
struct TFormatCase {
  const char* Label;
  char Code;
  const char* Archive;
  std::function<std::unique_ptr<TVazSevenzipDecompressArchive>(const std::string&)> Create;
};

void PrintTo(const TFormatCase& Case, std::ostream* Out) { *Out << Case.Label; }

class BadNames : public BridgeTest, public ::testing::WithParamInterface<TFormatCase> {
 public:
  std::vector<TStoredName> Rows() const {
    std::vector<TStoredName> rows;
    for (TStoredName row : kStoredNames) {
      if (row.Formats.find(GetParam().Code) == std::string::npos) continue;
      if (row.Name == kAbsolute) row.Name = Path("abs.txt");
      rows.push_back(row);
    }
    return rows;
  }
  void MakeArchive(const std::vector<TStoredName>& rows) {
    const std::string archive = Path(GetParam().Archive);
    if (GetParam().Code != 's') {
      std::string json = "[";
      for (const TStoredName& row : rows) json += (json.size() > 1 ? "," : "") + JsonString(row.Name);
      WriteText("names.json", json + "]");
      WriteText("make.py", kNamedEntriesScript);
      const TCommandResult made =
          RunCommand("python3 " + Quote(Path("make.py")) + " " + Quote(archive) + " " + Quote(Path("names.json")));
      ASSERT_EQ(made.ExitCode, 0) << made.Output;
      return;
    }
    // The 7z command stores only clean names; it renames its entries to anything, though.
    std::string placeholders, renames;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string placeholder = "p" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      WriteText("src/" + placeholder, "x");
      placeholders += " " + placeholder;
      renames += " " + placeholder + " " + Quote(rows[i].Name);
    }
    ASSERT_EQ(RunCommand("cd " + Quote(Path("src")) + " && 7z a -t7z " + Quote(archive) + placeholders).ExitCode, 0);
    const TCommandResult renamed = RunCommand("7z rn " + Quote(archive) + renames);
    ASSERT_EQ(renamed.ExitCode, 0) << renamed.Output;
  }
  // Every entry of the test folder that is neither an input of the test nor below deep/out.
  std::vector<std::string> StrayEntries() const {
    const std::set<std::string> inputs = {GetParam().Archive, "make.py", "names.json", "src", "deep", "deep/out"};
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir)) {
      const std::string relative = std::filesystem::relative(entry.path(), Dir).string();
      if (!inputs.count(relative) && !relative.starts_with("deep/out/") && !relative.starts_with("src/"))
        stray.push_back(relative);
    }
    return stray;
  }
};

TEST_P(BadNames, NothingLandsOutsideAndEachRefusalIsReported) {
  const std::vector<TStoredName> rows = Rows();
  MakeArchive(rows);
  std::filesystem::create_directories(Path("deep/out"));
  auto archive = GetParam().Create(Path(GetParam().Archive));
  archive->ListFiles();
  ASSERT_EQ(archive->ItemCount(), static_cast<int32_t>(rows.size()));
  EXPECT_EQ(archive->Items(4).PackedName(), "../up.txt");  // the library cleans nothing
  std::vector<int32_t> asked;
  archive->SetOnExtract(
      [&](TVazCompressionArchive*, int32_t index, auto&...) { return asked.push_back(index), true; });
  archive->ExtractAll(Path("deep/out"), true);

  for (size_t i = 0; i < rows.size(); ++i) {
    const TVazCompressionItem& item = archive->Items(static_cast<int32_t>(i));
    SCOPED_TRACE(PrintableName(rows[i].Name) + " listed as " + PrintableName(item.PackedName()));
    EXPECT_EQ(item.PackedName().find('\0'), std::string::npos);
    EXPECT_EQ(item.ExtractionRefusal(), rows[i].Refusal);
    EXPECT_EQ(item.OperationSuccess(), rows[i].Refusal == erNone ? osOK : osNoOperation);
    const bool handlerAsked = std::find(asked.begin(), asked.end(), static_cast<int32_t>(i)) != asked.end();
    EXPECT_EQ(handlerAsked, rows[i].Refusal == erNone);
  }
  EXPECT_EQ(StrayEntries(), std::vector<std::string>{});
  EXPECT_EQ(ReadText("deep/out/good.txt"), "x");
  EXPECT_EQ(ReadText("deep/out/fine.txt"), "x");
  EXPECT_EQ(ReadText("deep/out/a\\..\\x"), "x");
  EXPECT_EQ(ReadText("deep/out/b\\..\\..\\y"), "x");
  EXPECT_EQ(ReadText("deep/out/last.txt"), "x");
}

// Without targets worked out (a test into streams of the handler's), no name is refused and
// nothing is made on disk: every item reaches the handler, nameless, and gets its data.
TEST_P(BadNames, WithoutTargetsEveryItemGoesToTheHandlersStream) {
  const std::vector<TStoredName> rows = Rows();
  MakeArchive(rows);
  std::filesystem::create_directories(Path("deep/out"));
  std::vector<std::unique_ptr<TMemoryStream>> sinks(rows.size());
  auto archive = GetParam().Create(Path(GetParam().Archive));
  archive->ListFiles();
  ASSERT_EQ(archive->ItemCount(), static_cast<int32_t>(rows.size()));
  archive->SetWorksOutTargets(false);
  archive->SetOnExtract([&](TVazCompressionArchive*, int32_t index, std::string& name, TStream*& stream, bool& owns) {
    EXPECT_EQ(name, "") << index;
    sinks[static_cast<size_t>(index)] = std::make_unique<TMemoryStream>();
    stream = sinks[static_cast<size_t>(index)].get();
    owns = false;
    return true;
  });
  archive->ExtractAll(Path("deep/out"), false);
  for (size_t i = 0; i < rows.size(); ++i) {
    const TVazCompressionItem& item = archive->Items(static_cast<int32_t>(i));
    SCOPED_TRACE(PrintableName(rows[i].Name));
    ASSERT_TRUE(sinks[i]);
    EXPECT_EQ(item.ExtractionRefusal(), erNone);
    EXPECT_EQ(item.OperationSuccess(), osOK);
    if (!item.Directory()) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(sinks[i]->Memory()), sinks[i]->GetSize()), "x");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(Path("deep/out")));
  EXPECT_EQ(StrayEntries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BadNames,
    ::testing::Values(TFormatCase{"Tar", 't', "names.tar",
                                  [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                                    return ClassOf<TVazTarDecompressArchive>().Create(f, 0, false);
                                  }},
                      TFormatCase{"Zip", 'z', "names.zip",
                                  [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                                    return ClassOf<TVazZipDecompressArchive>().Create(f, 0, false);
                                  }},
                      TFormatCase{"SevenZip", 's', "names.7z",
                                  [](const std::string& f) -> std::unique_ptr<TVazSevenzipDecompressArchive> {
                                    return ClassOf<TVaz7zDecompressArchive>().Create(f, 0, false);
                                  }}),
    [](const auto& info) { return std::string(info.param.Label); });

// A destination that already holds links: "etc" to a folder outside, "final" dangling towards
// outside (opening it to write would create its far end), "in" to a folder inside. The
// archive's own link item leads outside too.
class LinksInTheDestination : public BridgeTest {
 public:
  void SetUp() override {
    BridgeTest::SetUp();
    std::filesystem::create_directories(Path("dest/sub"));
    std::filesystem::create_directories(Path("outside"));
    std::filesystem::create_symlink(Path("outside"), Path("dest/etc"));
    std::filesystem::create_symlink("../outside/created.txt", Path("dest/final"));
    std::filesystem::create_symlink("sub", Path("dest/in"));
    const std::string script = R"(
import io, sys, tarfile
with tarfile.open(sys.argv[1], 'w') as t:
    for n in ['etc/passwd', 'etc/newdir/x.txt', 'final', 'in/deeper/ok.txt', 'good.txt']:
        i = tarfile.TarInfo(n); i.size = 2; t.addfile(i, io.BytesIO(b'ok'))
    i = tarfile.TarInfo('lnk'); i.type = tarfile.SYMTYPE; i.linkname = sys.argv[2]; t.addfile(i)
)";
    WriteText("make.py", script);
    const TCommandResult made = RunCommand("python3 " + Quote(Path("make.py")) + " " + Quote(Path("links.tar")) +
                                           " " + Quote(Path("outside/through-link.txt")));
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
  }
  template <class A>
  void ExtractAndCheck() {
    auto archive = Open<A>(Path("links.tar"));
    archive->ListFiles();
    ASSERT_EQ(archive->ItemCount(), 6);
    archive->ExtractAll(Path("dest"), true);
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(archive->Items(i).PackedName());
      EXPECT_EQ(archive->Items(i).ExtractionRefusal(), erLinkLeadsOutside);
      EXPECT_EQ(archive->Items(i).OperationSuccess(), osNoOperation);
    }
    EXPECT_TRUE(std::filesystem::is_empty(Path("outside")));
    // The link named like an item is replaced as a whole, never written through.
    EXPECT_EQ(FilesBelow("dest"), (std::map<std::string, std::string>{
                                      {"final", "ok"},
                                      {"good.txt", "ok"},
                                      {"sub/deeper/ok.txt", "ok"},
                                  }));
    // A link item whose text leads out is refused, not made.
    EXPECT_EQ(archive->Items(5).ExtractionRefusal(), erLinkLeadsOutside);
    EXPECT_FALSE(Exists("dest/lnk"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("dest/etc")));
    EXPECT_FALSE(std::filesystem::is_symlink(Path("dest/final")));
  }
};

TEST_F(LinksInTheDestination, DecompressArchiveFollowsNoneOut) { ExtractAndCheck<TVazTarDecompressArchive>(); }

TEST_F(LinksInTheDestination, UpdateArchiveFollowsNoneOut) { ExtractAndCheck<TVazTarUpdateArchive>(); }

// What one extraction learnt of the disk is not taken for true by the next.
TEST_F(LinksInTheDestination, ALinkMadeBetweenTwoExtractionsIsSeen) {
  WriteText("two.py",
            "import io, sys, tarfile\n"
            "with tarfile.open(sys.argv[1], 'w') as t:\n"
            "    for n in ['a/one.txt', 'a/two.txt']:\n"
            "        i = tarfile.TarInfo(n); i.size = 2; t.addfile(i, io.BytesIO(b'ok'))\n");
  ASSERT_EQ(RunCommand("python3 " + Quote(Path("two.py")) + " " + Quote(Path("two.tar"))).ExitCode, 0);
  auto archive = Open<TVazTarDecompressArchive>(Path("two.tar"));
  archive->ListFiles();
  archive->ExtractAll(Path("fresh"), true);
  EXPECT_EQ(FilesBelow("fresh"), (std::map<std::string, std::string>{{"a/one.txt", "ok"}, {"a/two.txt", "ok"}}));
  std::filesystem::rename(Path("fresh/a"), Path("fresh/was-a"));
  std::filesystem::create_symlink(Path("outside"), Path("fresh/a"));
  archive->ExtractAll(Path("fresh"), true);
  EXPECT_EQ(archive->Items(0).ExtractionRefusal(), erLinkLeadsOutside);
  EXPECT_EQ(archive->Items(1).ExtractionRefusal(), erLinkLeadsOutside);
  EXPECT_TRUE(std::filesystem::is_empty(Path("outside")));
}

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
