// Listing and extracting through the library must stay linear in the number of items: ten
// times the items should cost about ten times the time (within ~12x), not a hundred.
// Run by hand: bridge_list_extract [count], default 100000 against a tenth of it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <vazarchive/formats/FormatCatalogue.h>

namespace {

using namespace vaz;

std::string NameOf(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "dir%02d/file%06d.txt", i % 50, i);
  return name;
}

// A stored zip of count small items, made by the engine from memory.
void MakeArchive(const std::string& fileName, int count) {
  auto archive = ClassOf<TVazZipCompressArchive>().Create(fileName, 0, false);
  Supports<IVazArchiveCompressionLevel>(*archive)->SetCompressionLevel(0);
  for (int i = 0; i < count; ++i) {
    auto* data = new TMemoryStream();
    const std::string text = "item " + std::to_string(i);
    data->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    data->SetPosition(0);
    archive->AddFile(NameOf(i), data, true);
  }
  archive->Compress();
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct TTimes {
  double List = 0;
  double Extract = 0;
};

// Best of three each. Extraction goes into memory streams, so that the file system's cost of
// creating files does not hide the engine's.
TTimes Measure(const std::string& fileName) {
  TTimes best{1e9, 1e9};
  for (int run = 0; run < 3; ++run) {
    auto archive = ClassOf<TVazZipDecompressArchive>().Create(fileName, 0, false);
    auto start = std::chrono::steady_clock::now();
    archive->ListFiles();
    best.List = std::min(best.List, Seconds(start));
    archive->SetOnExtract([](TVazCompressionArchive*, int32_t, std::string&, TStream*& stream, bool& owns) {
      stream = new TMemoryStream();
      owns = true;
      return true;
    });
    start = std::chrono::steady_clock::now();
    archive->ExtractAll("", false);
    best.Extract = std::min(best.Extract, Seconds(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string dir = (std::filesystem::temp_directory_path() / "vaz-bridge-bench").string();
  std::filesystem::create_directories(dir);
  const std::string small = dir + "/small.zip";
  const std::string large = dir + "/large.zip";
  MakeArchive(small, count / 10);
  MakeArchive(large, count);
  const TTimes a = Measure(small);
  const TTimes b = Measure(large);
  std::printf("list    %7d items: %.3f s   %7d items: %.3f s   ratio %.1f\n", count / 10, a.List, count, b.List,
              b.List / a.List);
  std::printf("extract %7d items: %.3f s   %7d items: %.3f s   ratio %.1f\n", count / 10, a.Extract, count,
              b.Extract, b.Extract / a.Extract);
  std::filesystem::remove_all(dir);
  const bool linear = b.List / a.List < 12 && b.Extract / a.Extract < 12;
  std::printf("%s\n", linear ? "linear" : "NOT LINEAR");
  return linear ? 0 : 1;
}
