// Archives damaged as the world damages them (cut short at any point, a byte changed) are never
// passed as sound: whenever the 7z command's test fails on one, vazarc's fails too, and says
// what is wrong.
#include <filesystem>
#include <fstream>
#include <set>

#include "VazarcHarness.h"

namespace vaz::test {
namespace {

namespace fs = std::filesystem;

struct TDamageCase {
  std::string Title;
  std::string Archive;
  std::vector<std::string> Make;  // run in the test folder, which holds data/
};

void PrintTo(const TDamageCase& c, std::ostream* os) { *os << c.Title; }

class Damage : public TVazarcTest, public testing::WithParamInterface<TDamageCase> {
 protected:
  std::string Bytes(const std::string& name) const { return ReadFile(Path(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
  }
};

// Cuts all through the archive and close to its end (the zip central directory and end record
// live in the last bytes), and bytes changed in headers, data and the end.
std::vector<std::pair<std::string, std::string>> Variants(const std::string& whole) {
  std::vector<std::pair<std::string, std::string>> variants;
  const size_t n = whole.size();
  std::set<size_t> cuts;
  for (size_t k = 1; k < 10; ++k) cuts.insert(n * k / 10);
  for (size_t back : {1, 2, 5, 12, 20, 21, 22, 23, 30, 46, 60, 100, 200, 600})
    if (back < n) cuts.insert(n - back);
  for (size_t at : cuts) variants.emplace_back("cut at " + std::to_string(at), whole.substr(0, at));
  std::set<size_t> flips{4, 30, 100, 257, 300, n / 3, n / 2, n - 10, n - 20, n - 40, n - 80};
  for (size_t at : flips) {
    if (at >= n) continue;
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    variants.emplace_back("byte " + std::to_string(at) + " changed", changed);
  }
  return variants;
}

TEST_P(Damage, WheneverTheSevenZipTestFailsVazarcsFailsToo) {
  const TDamageCase& c = GetParam();
  WriteText("data/notes.txt", SampleBytes(30000, 5, true));
  WriteText("data/sub/noise.bin", SampleBytes(12000, 6, false));
  WriteText("data/sub/small.txt", "small\n");
  for (const std::string& step : c.Make) {
    TRunResult made = RunProgram({"sh", "-c", step}, Dir);
    ASSERT_EQ(made.ExitCode, 0) << step << made.Err;
  }
  const std::string whole = Bytes(c.Archive);
  ASSERT_EQ(Vazarc({"t", c.Archive}).ExitCode, 0);

  const std::string damaged = "damaged" + c.Archive.substr(c.Archive.find('.'));
  int failedBy7z = 0;
  for (const auto& [what, bytes] : Variants(whole)) {
    Write(damaged, bytes);
    const int sevenZip = SevenZip({"t", damaged}).ExitCode;
    if (sevenZip == 0) continue;
    ++failedBy7z;
    TRunResult t = Vazarc({"t", damaged});
    EXPECT_NE(t.ExitCode, 0) << what << "\n" << t.Out;
    if (sevenZip == 2) {
      EXPECT_EQ(t.ExitCode, 2) << what << "\n" << t.Err;
    }
    EXPECT_NE(t.Err.find("ERROR"), std::string::npos) << what << "\n" << t.Err;
    EXPECT_EQ(t.Out.find("Everything is Ok"), std::string::npos) << what << "\n" << t.Out;
    // The cause, not a result code that names none.
    for (const char* vague : {"Catastrophic failure", "Unspecified error", "Unknown error", "unknown error"})
      EXPECT_EQ(t.Err.find(vague), std::string::npos) << what << "\n" << t.Err;
  }
  EXPECT_GT(failedBy7z, 10);
}

// Standard input that is not what -t names, or is cut short: vazarc says what the 7z command
// says of it (the library's words), with the same exit code, and never a bare "unknown error".
TEST_F(TVazarcTest, StandardInputOfAnotherFormatIsNamedAsTheSevenZipCommandNamesIt) {
  WriteText("text.txt", SampleBytes(20000, 3, true));
  WriteText("empty", "");
  ASSERT_EQ(RunProgram({"sh", "-c", "gzip -c text.txt > text.gz && xz -c text.txt | head -c 600 > cut.xz"}, Dir)
                .ExitCode,
            0);
  const struct {
    const char* Type;
    const char* Input;
    const char* Words;  // the 7z command's, as vazarc writes them
  } cases[] = {
      {"xz", "text.txt", "is not archive"},      {"xz", "text.gz", "is not archive"},
      {"xz", "cut.xz", "unexpected end of data"}, {"xz", "empty", "unexpected end of data"},
      {"bzip2", "text.txt", "is not archive"},   {"gzip", "text.txt", "cannot open standard input as a gzip archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " < " + c.Input);
    const std::string input = std::string(" -si -t") + c.Type + " < " + c.Input;
    const TRunResult sevenZip = RunProgram({"sh", "-c", "7z t" + input}, Dir);
    const TRunResult vazarc = RunProgram({"sh", "-c", "\"$0\" t" + input, VazarcPath()}, Dir);
    EXPECT_EQ(sevenZip.ExitCode, 2);
    EXPECT_EQ(vazarc.ExitCode, sevenZip.ExitCode) << vazarc.Err;
    EXPECT_NE(vazarc.Err.find(c.Words), std::string::npos) << vazarc.Err;
    EXPECT_EQ(vazarc.Err.find("unknown error"), std::string::npos) << vazarc.Err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Damage,
    testing::Values(TDamageCase{"Zip", "t.zip", {"zip -qr t.zip data"}},
                    TDamageCase{"SevenZip", "t.7z", {"7z a -bso0 -bsp0 t.7z data"}},
                    TDamageCase{"Tar", "t.tar", {"tar cf t.tar data"}},
                    TDamageCase{"Tgz", "t.tgz", {"tar czf t.tgz data"}},
                    TDamageCase{"TarXz", "t.tar.xz", {"tar cJf t.tar.xz data"}},
                    TDamageCase{"TarBz2", "t.tar.bz2", {"tar cjf t.tar.bz2 data"}}),
    [](const testing::TestParamInfo<TDamageCase>& info) { return info.param.Title; });

}  // namespace
}  // namespace vaz::test
