// Speed of the text routines that large archives lean on: the case-insensitive name index
// and mask matching. Run by hand; CI does not time it.
#include <vazarchive/platform/CaseFold.h>
#include "WildCard.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(bool accented) {
  std::vector<std::string> names;
  names.reserve(100000);
  for (int i = 0; i < 100000; ++i)
    names.push_back("Folder" + std::to_string(i % 97) + (accented ? "/Ärger_" : "/File_") +
                    std::to_string(i) + ".TXT");
  return names;
}

void BuildIndex(benchmark::State& state) {
  const std::vector<std::string> names = Names(state.range(0) != 0);
  for (auto _ : state) {
    std::map<std::string, int, vaz::TextLess> index;
    for (const std::string& name : names) index.emplace(name, 0);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BuildIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PathologicalMask(benchmark::State& state) {
  const std::string name(5000, 'a');
  std::string mask;
  for (int i = 0; i < 200; ++i) mask += "*a";
  mask += "b";
  for (auto _ : state) benchmark::DoNotOptimize(vaz::MatchesMask(name, mask));
}
BENCHMARK(PathologicalMask)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
