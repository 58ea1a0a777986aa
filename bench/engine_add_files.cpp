// Adding many files with the duplicate check on must stay near-linear: the packed-name index
// is ordered, so each add is a logarithmic lookup and insert. Ten times the files should cost
// about ten times the time (up to ~12x with the log factor and cache effects), not a hundred.
// Run by hand: engine_add_files [count], default 100000 against a tenth of it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <vazarchive/model/ConcreteItems.h>
#include <vazarchive/model/CompressArchive.h>

namespace {

using namespace vaz;

class TBenchArchive : public TVazCompressArchive {
  VAZ_ARCHIVE_CLASS(TBenchArchive)
  TVazCompressionItemClass ItemClassType() const override { return &CreateItemOf<TVazCompressItem>; }
};
VAZ_DEFINE_ARCHIVE_CLASS(TBenchArchive, TVazCompressArchive)

std::string NameOf(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "dir%02d/file%06d.txt", i % 50, i);
  return name;
}

using TAdd = std::function<void(TVazCompressArchive&, int)>;

// Best of three, in seconds.
double TimeAdds(int count, const TAdd& add) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    auto archive = ClassOf<TBenchArchive>().Create(nullptr, 0, false);
    archive->SetDuplicateCheck(dcAll);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) add(*archive, i);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (archive->ItemCount() != count) std::abort();
    best = std::min(best, took.count());
  }
  return best;
}

bool Report(const char* what, int count, const TAdd& add) {
  const double small = TimeAdds(count / 10, add);
  const double large = TimeAdds(count, add);
  const double ratio = large / small;
  std::printf("%-8s %7d files %8.3f s   %7d files %8.3f s   ratio %5.1fx\n", what, count / 10, small, count, large,
              ratio);
  return ratio <= 12.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  bool ok = Report("streams", count, [](TVazCompressArchive& a, int i) { a.AddFile(NameOf(i), new TMemoryStream, true); });

  std::string dir = (std::filesystem::temp_directory_path() / "vaz-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 2;
  for (int i = 0; i < count; ++i) std::ofstream(dir + "/" + std::to_string(i));
  ok = Report("names", count,
              [&dir](TVazCompressArchive& a, int i) { a.AddFile(NameOf(i), dir + "/" + std::to_string(i)); }) &&
       ok;
  std::filesystem::remove_all(dir);
  std::puts(ok ? "ratio within 12x" : "ratio above 12x");
  return ok ? 0 : 1;
}
