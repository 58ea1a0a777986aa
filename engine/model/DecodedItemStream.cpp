#include <vazarchive/model/DecodedItemStream.h>

#include <algorithm>
#include <vector>

#include <vazarchive/model/Errors.h>
#include "StreamPipe.h"

namespace vaz {

TVazDecodedItemStream::TVazDecodedItemStream(std::unique_ptr<TVazDecompressArchive> Outer, int32_t Index,
                                             int64_t KnownSize)
    : FOuter(std::move(Outer)), FIndex(Index), FSize(KnownSize) {}

TVazDecodedItemStream::~TVazDecodedItemStream() { Stop(); }

void TVazDecodedItemStream::Start() {
  FPipe = std::make_shared<TStreamPipe>();
  FReader = TStreamPipe::ReadEnd(FPipe, 0);
  FPosition = 0;
  FProducerError = nullptr;
  FDecodedWhole = false;
  std::shared_ptr<TStreamPipe> pipe = FPipe;
  // The thread keeps the writing end: the extraction lets go of its stream before it is known
  // whether the item was decoded whole, and a freed end that was not closed is a failure.
  std::shared_ptr<TStream> writer = TStreamPipe::WriteEnd(pipe);
  // No file name either: times are given to a named file after its data, and it would be made.
  FOuter->SetOnExtract([writer](TVazCompressionArchive*, int32_t, std::string& FileName, TStream*& Stream,
                                bool& OwnsStream) {
    FileName.clear();
    Stream = writer.get();
    OwnsStream = false;
    return true;
  });
  for (int32_t i = 0; i < FOuter->ItemCount(); ++i) FOuter->Items(i).SetSelected(i == FIndex);
  FProducer = std::thread([this, pipe, writer] {
    try {
      FOuter->ExtractSelected("", false);
      const TVazCompressionOperationSuccess outcome = FOuter->Items(FIndex).OperationSuccess();
      if (outcome != osOK) throw EVazCompressionError("The compressed data is damaged; it cannot be decoded whole");
      pipe->CloseWriting();
    } catch (const EVazCompressionCancelled&) {
      FProducerError = std::current_exception();
      pipe->FailWriting();
    } catch (const EVazCompressionError& e) {
      // Whoever reads the decoded data learns which file is damaged, and how.
      FProducerError = std::make_exception_ptr(EVazCompressionError(SourceName() + ": " + e.Message()));
      pipe->FailWriting();
    } catch (...) {
      FProducerError = std::current_exception();
      pipe->FailWriting();
    }
  });
}

std::string TVazDecodedItemStream::SourceName() const {
  if (FOuter->VolumeCount() > 0 && !FOuter->Volumes(0).FileName().empty()) return FOuter->Volumes(0).FileName();
  const TVazCompressionItem& item = FOuter->Items(FIndex);
  // A nameless stream read from a pipe has neither.
  const std::string name = item.ValidProperties().Contains(ipPackedName) ? item.PackedName() : std::string();
  return name.empty() ? "the compressed stream" : name;
}

void TVazDecodedItemStream::Stop() noexcept {
  if (FPipe) FPipe->CloseReading();
  if (FProducer.joinable()) FProducer.join();
  FReader.reset();
  FPipe.reset();
}

int32_t TVazDecodedItemStream::Read(void* Buffer, int32_t Count) {
  if (FSize >= 0) Count = static_cast<int32_t>(std::clamp<int64_t>(FSize - FPosition, 0, Count));
  if (Count <= 0) return 0;
  if (!FReader) Start();
  int32_t done = 0;
  try {
    done = FReader->Read(Buffer, Count);
  } catch (const EStreamError&) {
    // The decoder's own failure says more than the pipe it left.
    Stop();
    if (FProducerError) {
      FFailure = FProducerError;
      std::rethrow_exception(FProducerError);
    }
    throw;
  }
  FPosition += done;
  if (done == 0) {
    FDecodedWhole = true;
    if (FSize < 0) FSize = FPosition;
  }
  return done;
}

void TVazDecodedItemStream::CheckDecodedWhole() {
  if (FFailure) std::rethrow_exception(FFailure);
  if (FDecodedWhole) return;
  if (!FReader) Start();
  std::vector<uint8_t> rest(64 * 1024);
  try {
    for (int32_t n; (n = FReader->Read(rest.data(), static_cast<int32_t>(rest.size()))) > 0;) FPosition += n;
  } catch (const EStreamError&) {
    Stop();
    if (FProducerError) {
      FFailure = FProducerError;
      std::rethrow_exception(FProducerError);
    }
    throw;
  }
  FDecodedWhole = true;
  if (FSize < 0) FSize = FPosition;
}

int32_t TVazDecodedItemStream::Write(const void*, int32_t) {
  throw EVazStreamError("write is not an supported operation.");
}

void TVazDecodedItemStream::SkipTo(int64_t Target) {
  if (Target < FPosition || !FReader) {
    Stop();
    Start();
  }
  std::vector<uint8_t> drop(64 * 1024);
  while (FPosition < Target) {
    const int32_t n = Read(drop.data(), static_cast<int32_t>(std::min<int64_t>(Target - FPosition, drop.size())));
    if (n == 0) break;
  }
}

int64_t TVazDecodedItemStream::GetSize() {
  if (FSize < 0) {
    const int64_t back = FPosition;
    SkipTo(INT64_MAX);
    SkipTo(back);
  }
  return FSize;
}

int64_t TVazDecodedItemStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t target = Offset;
  if (Origin == TSeekOrigin::soCurrent) target = FPosition + Offset;
  if (Origin == TSeekOrigin::soEnd) target = GetSize() + Offset;
  if (target < 0) RaiseStreamError("Seek before the start of the stream");
  if (target == FPosition) return FPosition;
  // Past the end: reading there gives nothing, as with a file.
  if (FSize >= 0 && target >= FSize) {
    if (FReader) Stop();
    FPosition = target;
    return FPosition;
  }
  SkipTo(target);
  return FPosition;
}

}  // namespace vaz
