#include <vazarchive/model/NestedCompression.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <future>
#include <thread>
#include <vector>

#include <vazarchive/model/Errors.h>
#include <vazarchive/model/UpdateArchive.h>
#include "StreamPipe.h"

namespace vaz {
namespace {

// What the inner archive will about come to, for the outer archive's progress: the outer
// format stores no size of its own, so a guess costs nothing but a less even progress line.
int64_t ExpectedSize(TVazCompressArchive& Inner) {
  constexpr int64_t kBlock = 512;
  int64_t size = 2 * kBlock;
  for (int32_t i = 0; i < Inner.ItemCount(); ++i)
    size += kBlock + (Inner.Items(i).FileSize() + kBlock - 1) / kBlock * kBlock;
  return size;
}

}  // namespace

TVazNestedCompression::TVazNestedCompression(TVazCompressArchive& Outer, const TVazCompressArchiveClass& InnerClass,
                                             std::string InnerName)
    : FOuter(Outer), FPipe(std::make_shared<TStreamPipe>()), FInnerName(std::move(InnerName)) {
  if (FOuter.ItemCount() != 0) throw EArgumentException("The outer archive of a nested one must be empty");
  FInner = InnerClass.Create(TStreamPipe::WriteEnd(FPipe).release(), 0, true);
}

TVazNestedCompression::TVazNestedCompression(TVazCompressArchive& Outer,
                                             std::unique_ptr<TVazOutOfPlaceUpdateArchive> Inner, std::string InnerName)
    : FOuter(Outer), FPipe(std::make_shared<TStreamPipe>()), FInnerName(std::move(InnerName)) {
  if (FOuter.ItemCount() != 0) throw EArgumentException("The outer archive of a nested one must be empty");
  FUpdateWriter = TStreamPipe::WriteEnd(FPipe);
  Inner->SetOnTmpVolume([this](TVazCompressionArchive*, int32_t Index, std::string& FileName, TStream*& Stream,
                                bool& OwnsStream) {
    // One volume: the splitting stream's look for a next one finds none.
    FileName.clear();
    Stream = Index == 0 ? FUpdateWriter.get() : nullptr;
    OwnsStream = false;
  });
  // Nothing to move in: what was written went into the outer archive, which replaces its own file.
  Inner->SetOnReplace([](TVazCompressionArchive*, const std::string&, const std::string&, TStream*&, TStream*&, bool&,
                          bool&) { return true; });
  FInner = std::move(Inner);
}

TVazNestedCompression::~TVazNestedCompression() = default;

void TVazNestedCompression::SetParallelParts(int32_t Threads, int64_t PartSize, TMemberFactory CreatePart) {
  FPartThreads = Threads;
  FPartSize = PartSize;
  FCreatePart = std::move(CreatePart);
}

void TVazNestedCompression::CompressOuter() {
  FOuter.AddFile(FInnerName, TStreamPipe::ReadEnd(FPipe, ExpectedSize(*FInner)).release(), true);
  FOuter.Compress();
}

namespace {

// Reads up to Size bytes of Source; fewer only at its end.
std::unique_ptr<TMemoryStream> ReadPart(TStream& Source, int64_t Size) {
  auto part = std::make_unique<TMemoryStream>();
  part->SetSize(Size);
  int64_t got = 0;
  while (got < Size) {
    const int32_t n = Source.Read(part->Memory() + got, static_cast<int32_t>(std::min<int64_t>(Size - got, 1 << 20)));
    if (n <= 0) break;
    got += n;
  }
  part->SetSize(got);
  return part;
}

void WriteAll(TStream& Target, const TMemoryStream& Data) {
  const uint8_t* bytes = Data.Memory();
  int64_t left = const_cast<TMemoryStream&>(Data).GetSize();
  while (left > 0) {
    const int32_t n = Target.Write(bytes, static_cast<int32_t>(std::min<int64_t>(left, 1 << 20)));
    if (n <= 0) throw EVazCompressionError("The archive could not be written whole");
    bytes += n;
    left -= n;
  }
}

}  // namespace

void TVazNestedCompression::CompressParts() {
  const int64_t expected = ExpectedSize(*FInner);
  const std::unique_ptr<TStream> source = TStreamPipe::ReadEnd(FPipe, expected);
  FOuter.WriteVolume([&](TStream& volume) {
    std::deque<std::future<std::unique_ptr<TMemoryStream>>> running;
    int64_t read = 0;
    auto writeFirst = [&] {
      std::unique_ptr<TMemoryStream> packed = running.front().get();
      running.pop_front();
      WriteAll(volume, *packed);
    };
    try {
      for (bool first = true;; first = false) {
        std::unique_ptr<TMemoryStream> part = ReadPart(*source, FPartSize);
        const int64_t size = part->GetSize();
        // An empty inner archive still makes one part: the file is never empty.
        if (size == 0 && !first) break;
        if (FOuter.CancelCurrentOperation()) throw EVazCompressionCancelled("User abort");
        read += size;
        running.push_back(std::async(std::launch::async, [this, data = std::shared_ptr<TMemoryStream>(std::move(part))] {
          auto packed = std::make_unique<TMemoryStream>();
          std::unique_ptr<TVazCompressArchive> member = FCreatePart(packed.get());
          member->AddFile(FInnerName, data.get(), false);
          member->Compress();
          return packed;
        }));
        if (static_cast<int32_t>(running.size()) >= FPartThreads) writeFirst();
        if (FOuter.OnProgress()) FOuter.OnProgress()(&FOuter, read, std::max(read, expected));
        if (size < FPartSize) break;
      }
      while (!running.empty()) writeFirst();
    } catch (...) {
      // The parts still being compressed finish (each is small) before their data goes.
      for (auto& part : running)
        if (part.valid()) part.wait();
      throw;
    }
  });
}

void TVazNestedCompression::Compress() {
  std::exception_ptr innerError;
  std::thread producer([&] {
    try {
      FInner->Compress();
      FPipe->CloseWriting();
    } catch (...) {
      innerError = std::current_exception();
      FPipe->FailWriting();
    }
  });
  std::exception_ptr outerError;
  try {
    // An update archive writes through its temporary volumes, which only its own Compress
    // puts in place.
    if (FPartThreads > 1 && FPartSize > 0 && FCreatePart && !FOuter.InheritsFrom(TVazUpdateArchive::StaticClassInfo()))
      CompressParts();
    else
      CompressOuter();
  } catch (...) {
    outerError = std::current_exception();
  }
  // The outer archive may have stopped before the end (failed, cancelled): a writer waiting
  // for room wakes and fails.
  FPipe->CloseReading();
  producer.join();
  if (innerError && (!outerError || FPipe->WriterFailedFirst())) std::rethrow_exception(innerError);
  if (outerError) std::rethrow_exception(outerError);
}

}  // namespace vaz
