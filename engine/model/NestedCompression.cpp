#include <vazarchive/model/NestedCompression.h>

#include <exception>
#include <thread>

#include <vazarchive/model/Errors.h>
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

TVazNestedCompression::TVazNestedCompression(TVazCompressArchive& AOuter, const TVazCompressArchiveClass& AInnerClass,
                                             std::string AInnerName)
    : FOuter(AOuter), FPipe(std::make_shared<TStreamPipe>()), FInnerName(std::move(AInnerName)) {
  if (FOuter.ItemCount() != 0) throw EArgumentException("The outer archive of a nested one must be empty");
  FInner = AInnerClass.Create(TStreamPipe::WriteEnd(FPipe).release(), 0, true);
}

TVazNestedCompression::TVazNestedCompression(TVazCompressArchive& AOuter,
                                             std::unique_ptr<TVazOutOfPlaceUpdateArchive> AInner, std::string AInnerName)
    : FOuter(AOuter), FPipe(std::make_shared<TStreamPipe>()), FInnerName(std::move(AInnerName)) {
  if (FOuter.ItemCount() != 0) throw EArgumentException("The outer archive of a nested one must be empty");
  FUpdateWriter = TStreamPipe::WriteEnd(FPipe);
  AInner->SetOnTmpVolume([this](TVazCompressionArchive*, int32_t Index, std::string& FileName, TStream*& Stream,
                                bool& OwnsStream) {
    // One volume: the splitting stream's look for a next one finds none.
    FileName.clear();
    Stream = Index == 0 ? FUpdateWriter.get() : nullptr;
    OwnsStream = false;
  });
  // Nothing to move in: what was written went into the outer archive, which replaces its own file.
  AInner->SetOnReplace([](TVazCompressionArchive*, const std::string&, const std::string&, TStream*&, TStream*&, bool&,
                          bool&) { return true; });
  FInner = std::move(AInner);
}

TVazNestedCompression::~TVazNestedCompression() = default;

void TVazNestedCompression::Compress() {
  FOuter.AddFile(FInnerName, TStreamPipe::ReadEnd(FPipe, ExpectedSize(*FInner)).release(), true);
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
    FOuter.Compress();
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
