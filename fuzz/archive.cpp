// Arbitrary bytes opened, listed and tested through the library as the engine drives it, held
// in memory only: the first byte picks the format class, the rest is the archive. Whatever the
// bytes, the engine ends in one of its own errors or succeeds; nothing is written to disk.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/formats/FormatCatalogue.h"
#include "platform/Errors.h"
#include "sevenzip/Library.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

#define VAZ_FUZZ_DECOMPRESS_CLASS(Id, Settings) ClassOf<TVaz##Id##DecompressArchive>(),
const TVazDecompressArchiveClass kClasses[] = {VAZ_DECOMPRESS_CLASSES(VAZ_FUZZ_DECOMPRESS_CLASS)};
#undef VAZ_FUZZ_DECOMPRESS_CLASS
constexpr size_t kClassCount = sizeof kClasses / sizeof kClasses[0];

// A destination that must stay missing: every item goes to a stream.
const char* const kDestination = "/nonexistent/vaz-fuzz-destination";

// Keeps nothing: the library's output is only counted, as a test does.
class TDiscardStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t count) override {
    FPosition += count;
    FSize = std::max(FSize, FPosition);
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPosition : FSize;
    if (base + offset < 0) throw EStreamError("Invalid stream position");
    return FPosition = base + offset;
  }
  int64_t GetSize() override { return FSize; }
  void SetSize(int64_t size) override { FSize = size; }

 private:
  int64_t FPosition = 0;
  int64_t FSize = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!LoadSevenzipLibrary()) {
    std::fprintf(stderr, "archive fuzzer: %s\n", SevenzipLoadError().c_str());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  auto* volume = new TMemoryStream();
  if (size > 1) volume->WriteBuffer(data + 1, static_cast<int32_t>(size - 1));
  volume->SetPosition(0);
  std::unique_ptr<TVazDecompressArchive> archive = kClasses[data[0] % kClassCount].Create(volume, 0, true);
  // Encrypted entries and headers are tried with a password too.
  archive->SetPassword("fuzz");
  try {
    archive->ListFiles();
  } catch (const Exception&) {
    return 0;
  }
  for (int32_t i = 0; i < archive->ItemCount(); ++i) {
    const TVazCompressionItem& item = archive->Items(i);
    (void)item.PackedName().size();
    (void)item.FileSize();
  }
  archive->SetOnExtract([](TVazCompressionArchive*, int32_t, std::string& fileName, TStream*& stream, bool& owns) {
    fileName.clear();
    stream = new TDiscardStream();
    owns = true;
    return true;
  });
  try {
    archive->ExtractAll(kDestination, false);
  } catch (const Exception&) {
  }
  struct stat info;
  VAZ_FUZZ_CHECK(stat(kDestination, &info) != 0 && stat("/nonexistent", &info) != 0);
  return 0;
}
