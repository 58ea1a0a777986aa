// Run at build time: writes ICU's simple case folding and upper-case mapping of every code point
// as the runs of CaseRuns.h, so that the library maps letter case as ICU does without loading
// ICU in every program that uses it. Checks the runs against ICU before it writes them.
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CaseRuns.h"

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

template <class TMap>
std::vector<vaz::TCaseRun> RunsOf(TMap map) {
  auto delta = [&](char32_t c) { return static_cast<int32_t>(map(c)) - static_cast<int32_t>(c); };
  std::vector<vaz::TCaseRun> runs;
  for (char32_t c = 0; c <= kLastCodePoint;) {
    const int32_t d = delta(c);
    if (d == 0) {
      ++c;
      continue;
    }
    // The longer of a run of neighbours and a run of every other code point.
    uint32_t together = 1;
    while (c + together <= kLastCodePoint && together < 0xFFFF && delta(c + together) == d) ++together;
    uint32_t alternate = 1;
    while (c + 2 * alternate <= kLastCodePoint && alternate < 0xFFFF && delta(c + 2 * alternate) == d &&
           delta(c + 2 * alternate - 1) == 0)
      ++alternate;
    if (alternate > 1 && 2 * alternate - 1 > together) {
      runs.push_back({c, static_cast<uint16_t>(alternate), 2, d});
      c += 2 * alternate - 1;
    } else {
      runs.push_back({c, static_cast<uint16_t>(together), 1, d});
      c += together;
    }
  }
  return runs;
}

template <class TMap>
bool Matches(const std::vector<vaz::TCaseRun>& runs, TMap map) {
  for (char32_t c = 0; c <= kLastCodePoint; ++c) {
    const char32_t mapped = vaz::MapByRuns(runs.data(), runs.size(), c);
    if (mapped != map(c)) {
      std::fprintf(stderr, "MakeCaseTables: the runs map U+%04X to U+%04X, ICU to U+%04X\n", unsigned(c),
                   unsigned(mapped), unsigned(map(c)));
      return false;
    }
  }
  return true;
}

void Write(std::FILE* out, const char* name, const std::vector<vaz::TCaseRun>& runs) {
  std::fprintf(out, "constexpr TCaseRun %s[] = {\n", name);
  for (const vaz::TCaseRun& run : runs)
    std::fprintf(out, "    {0x%04X, %u, %u, %d},\n", unsigned(run.First), unsigned(run.Count), unsigned(run.Stride),
                 int(run.Delta));
  std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeCaseTables OUTPUT\n");
    return 2;
  }
  auto fold = [](char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); };
  auto upper = [](char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); };
  const std::vector<vaz::TCaseRun> foldRuns = RunsOf(fold), upperRuns = RunsOf(upper);
  if (!Matches(foldRuns, fold) || !Matches(upperRuns, upper)) return 1;
  const std::string temporary = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) {
    std::perror(temporary.c_str());
    return 1;
  }
  std::fprintf(out, "// Made by MakeCaseTables from ICU %s (Unicode %s) at build time.\n", U_ICU_VERSION,
               U_UNICODE_VERSION);
  Write(out, "kFoldRuns", foldRuns);
  Write(out, "kUpperRuns", upperRuns);
  if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
