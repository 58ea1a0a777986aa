// In a folder the extraction makes, a name no earlier item took is known to be free without
// looking. Each case is extracted twice, once into a destination where its folder "d" is made
// by the extraction and once where an empty "d" is there before: the events asked, the
// refusals and the files must come out the same. The archives are GNU tar's, whose appended
// entries can repeat a name.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "BridgeTestSupport.h"
#include <vazarchive/formats/FormatRegistry.h>
#include <vazarchive/model/DecompressArchive.h>
#include <vazarchive/model/Errors.h>

namespace vaz::test {
namespace {

constexpr char kFolder[] = "/";  // the entry is a folder

struct TEntrySpec {
  const char* Name;
  const char* Data;  // kFolder for a folder entry
};

struct TNameCase {
  const char* Name;
  std::vector<TEntrySpec> Entries;
  // The answer to the n-th existing target, with the new name for eaRenameNew; eaReplace
  // past the end.
  std::vector<std::pair<TVazExistingTargetAction, const char*>> Answers;
  std::map<std::string, std::string> Files;  // below the destination
  int Asked;                                 // existing targets met
  std::vector<TVazExtractionRefusal> Refusals;
};

struct TRun {
  std::vector<std::tuple<int32_t, std::string, TVazExistingTarget>> Asked;
  std::vector<TVazExtractionRefusal> Refusals;
  std::map<std::string, std::string> Files;
  bool operator==(const TRun&) const = default;
};

class NewFolderNames : public BridgeTest, public ::testing::WithParamInterface<TNameCase> {
 protected:
  // Appends the entries one by one, each under the name it is given.
  void MakeTar() {
    const TNameCase& c = GetParam();
    std::string script = "cd " + Quote(Dir) + " && mkdir -p src && cd src";
    for (size_t i = 0; i < c.Entries.size(); ++i) {
      const std::string own = "e" + std::to_string(i);
      const std::string data = c.Entries[i].Data;
      script += data == kFolder ? " && mkdir " + own : " && printf %s " + Quote(data) + " > " + own;
      script += " && tar rf ../a.tar --no-recursion --transform " + Quote("s,^" + own + "$," + c.Entries[i].Name + ",") +
                " " + own;
    }
    const TCommandResult made = RunCommand(script);
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
  }

  TRun Extract(const std::string& Destination) {
    const TNameCase& c = GetParam();
    std::unique_ptr<TVazDecompressArchive> archive =
        GetFormatRegistry().FindDecompressFormat("a.tar").Create(Path("a.tar"), 0, false);
    TRun run;
    archive->SetOnExistingTarget([&](TVazCompressionArchive*, int32_t Index, const std::string& Target,
                                     TVazExistingTarget Kind, std::string& NewName) {
      const size_t n = run.Asked.size();
      run.Asked.emplace_back(Index, std::filesystem::relative(Target, Path(Destination)).string(), Kind);
      if (n >= c.Answers.size()) return eaReplace;
      if (c.Answers[n].second) NewName = c.Answers[n].second;
      return c.Answers[n].first;
    });
    archive->ListFiles();
    try {
      archive->ExtractAll(Path(Destination), true);
    } catch (const EVazCompressionError&) {
      // a refused item: the refusals tell which
    }
    for (int32_t i = 0; i < archive->ItemCount(); ++i) run.Refusals.push_back(archive->Items(i).ExtractionRefusal());
    run.Files = FilesBelow(Destination);
    return run;
  }
};

// Enough names in one folder that the taken ones are kept anew several times, then an early
// one again: still known as taken.
TNameCase ManyNamesThenARepeat() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (int i = 0; i < 40; ++i) made.push_back("d/n" + std::to_string(i));
    return made;
  }();
  TNameCase c{"ManyNamesThenARepeat", {}, {}, {}, 1, {}};
  for (const std::string& name : names) {
    c.Entries.push_back({name.c_str(), "x"});
    c.Files[name] = "x";
    c.Refusals.push_back(erNone);
  }
  c.Entries.push_back({names[3].c_str(), "again"});
  c.Files[names[3]] = "again";
  c.Refusals.push_back(erNone);
  return c;
}

TEST_P(NewFolderNames, ComeOutAsInAFolderThatWasThere) {
  const TNameCase& c = GetParam();
  MakeTar();
  ASSERT_EQ(::mkdir(Path("before").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("before/d").c_str(), 0755), 0);
  const TRun made = Extract("made");
  const TRun before = Extract("before");
  EXPECT_EQ(made, before);
  EXPECT_EQ(made.Files, c.Files);
  EXPECT_EQ(static_cast<int>(made.Asked.size()), c.Asked);
  EXPECT_EQ(made.Refusals, c.Refusals);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewFolderNames,
    ::testing::Values(
        // The later of two items of one name replaces the first, asked as over any file.
        TNameCase{"NameTwice", {{"d/a", "one"}, {"d/a", "two"}}, {}, {{"d/a", "two"}}, 1, {erNone, erNone}},
        TNameCase{"NameTwiceKept", {{"d/a", "one"}, {"d/a", "two"}}, {{eaSkip, nullptr}}, {{"d/a", "one"}}, 1,
                  {erNone, erNone}},
        // Names that differ in letter case only, ASCII or not: two files on this file system.
        TNameCase{"Case", {{"d/A.txt", "upper"}, {"d/a.txt", "lower"}}, {}, {{"d/A.txt", "upper"}, {"d/a.txt", "lower"}},
                  0, {erNone, erNone}},
        TNameCase{"CaseBeyondAscii",
                  {{"d/\xc3\xa9", "small"}, {"d/\xc3\x89", "capital"}, {"d/e", "plain"}},
                  {},
                  {{"d/\xc3\xa9", "small"}, {"d/\xc3\x89", "capital"}, {"d/e", "plain"}},
                  0,
                  {erNone, erNone, erNone}},
        // A folder the extraction made in "d" holds the name against a file (one file comes
        // first, from which "d" learns how its files are made).
        TNameCase{"FolderThenFile", {{"d/f", "f"}, {"d/x", kFolder}, {"d/x", "file"}}, {}, {{"d/f", "f"}}, 0,
                  {erNone, erNone, erClash}},
        TNameCase{"FolderBelowThenFile",
                  {{"d/f", "f"}, {"d/x/y", "deep"}, {"d/x", "file"}},
                  {},
                  {{"d/f", "f"}, {"d/x/y", "deep"}},
                  0,
                  {erNone, erNone, erClash}},
        // A name the user gives in place of a taken one is taken from then on.
        TNameCase{"RenamedOntoALaterName",
                  {{"d/a", "one"}, {"d/a", "two"}, {"d/b", "three"}},
                  {{eaRenameNew, "b"}},
                  {{"d/a", "one"}, {"d/b", "three"}},
                  2,
                  {erNone, erNone, erNone}},
        ManyNamesThenARepeat()),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vaz::test
