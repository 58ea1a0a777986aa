// Arbitrary bytes opened, listed and tested through the library as the engine drives it, held
// in memory only: the first byte picks the format class, the rest is the archive. Whatever the
// bytes, the engine ends in one of its own errors or succeeds; nothing is written to disk.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <vazarchive/formats/FormatCatalogue.h>
#include <vazarchive/platform/Errors.h>
#include "Library.h"
#include "fuzz/FuzzCheck.h"

using namespace vaz;

namespace {

// The built-in readers in registration order, which the seed corpus's first bytes follow.
const TVazCompressionArchiveFormats& BuiltinFormats() {
  static const TVazCompressionArchiveFormats formats;
  return formats;
}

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

// A header may declare any dictionary or table size and the library allocates what it declares;
// above 1 GiB the allocation fails instead, as it would on a small machine, so the library's
// out-of-memory answer and the engine's handling of it are what gets tried.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=1024"; }

// The library's cabinet reader loses a 32 KiB buffer (z7_AlignedAlloc) when a folder fails its
// data check; the 7z command run under valgrind loses the same block. Its codecs take only
// their buffers there, never the objects handed to us, so a handler or stream the engine
// forgets to release is still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:z7_AlignedAlloc\n"; }

// The sanitizer's own operator new ends the process when an allocation fails, where the library
// expects std::bad_alloc and answers E_OUTOFMEMORY. These keep the standard behaviour over the
// sanitizer's malloc, which still checks every access.
namespace {
void* Allocate(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  void* p = nullptr;
  if (posix_memalign(&p, std::max(sizeof(void*), static_cast<std::size_t>(align)), size == 0 ? 1 : size) == 0) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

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
  const TVazCompressionArchiveFormats& formats = BuiltinFormats();
  std::unique_ptr<TVazDecompressArchive> archive =
      formats.DecompressFormatAt(data[0] % formats.DecompressFormatCount()).Create(volume, 0, true);
  // Encrypted entries and headers are tried with a password too.
  archive->SetPassword("fuzz");
  static const bool trace = std::getenv("VAZ_FUZZ_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "%s: ", archive->ClassInfo().ClassName);
  try {
    archive->ListFiles();
  } catch (const Exception& e) {
    if (trace) std::fprintf(stderr, "not opened: %s\n", e.what());
    return 0;
  }
  if (trace) std::fprintf(stderr, "%d items\n", archive->ItemCount());
  for (int32_t i = 0; i < archive->ItemCount(); ++i) {
    const TVazCompressionItem& item = archive->Items(i);
    (void)item.PackedName().size();
    (void)item.FileSize();
  }
  // The format byte's high part picks the way in: everything, every other item, or the items'
  // nested streams, read through and seeked over (up to a few MiB in all).
  const int mode = data[0] / formats.DecompressFormatCount() % 3;
  if (mode == 2) {
    std::vector<uint8_t> buffer(64 * 1024);
    int64_t budget = 4 << 20;
    for (int32_t i = 0; i < archive->ItemCount() && budget > 0; ++i) {
      try {
        std::unique_ptr<TStream> nested = archive->Items(i).NestedArchiveStream();
        if (!nested) continue;
        const int64_t nestedSize = nested->GetSize();
        nested->Seek(nestedSize / 2, TSeekOrigin::soBeginning);
        for (int32_t n; budget > 0 && (n = nested->Read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0;)
          budget -= n;
        nested->Seek(0, TSeekOrigin::soBeginning);
        budget -= nested->Read(buffer.data(), 16);
      } catch (const Exception& e) {
        if (trace) std::fprintf(stderr, "nested stream of %d: %s\n", i, e.what());
      }
    }
    return 0;
  }
  for (int32_t i = 0; i < archive->ItemCount(); ++i) archive->Items(i).SetSelected(i % 2 == 0);
  archive->SetOnExtract([](TVazCompressionArchive*, int32_t, std::string& fileName, TStream*& stream, bool& owns) {
    fileName.clear();
    stream = new TDiscardStream();
    owns = true;
    return true;
  });
  try {
    if (mode == 1)
      archive->ExtractSelected(kDestination, false);
    else
      archive->ExtractAll(kDestination, false);
  } catch (const Exception& e) {
    if (trace) std::fprintf(stderr, "extraction: %s\n", e.what());
  }
  for (int32_t i = 0; trace && i < archive->ItemCount(); ++i)
    std::fprintf(stderr, "  %s: result %d\n", archive->Items(i).PackedName().c_str(),
                 static_cast<int>(archive->Items(i).OperationSuccess()));
  struct stat info;
  VAZ_FUZZ_CHECK(stat(kDestination, &info) != 0 && stat("/nonexistent", &info) != 0);
  return 0;
}
