#pragma once
// A seekable read stream over the decoded data of one item of a single-stream archive (the
// tar inside a gzip, bzip2, xz, zstd, lzma or Z stream), with no temporary file: the outer
// archive's extraction of the item runs on a thread of its own into a bounded pipe, and reads
// are served in order from the other end. A forward seek reads and drops what it passes; a
// backward seek starts the decoding again from the beginning (a tar is read forward when it
// is listed, and again from its start when it is extracted: one restart).
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <vazarchive/Export.h>
#include <vazarchive/model/DecompressArchive.h>

namespace vaz {

class TStreamPipe;

class VAZ_API TVazDecodedItemStream : public TVazStream {
 public:
  // Takes the outer archive, listed. Its item's size is used where the format stores it
  // exactly (KnownSize >= 0); else the first read to the end finds it.
  TVazDecodedItemStream(std::unique_ptr<TVazDecompressArchive> Outer, int32_t Index, int64_t KnownSize);
  ~TVazDecodedItemStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override;
  // Over an archive opened in one pass (standard input), the data can only be read once, in
  // order: the stream then says it goes one way, and is never sought. A reader that needs it
  // once only (a tar extracted as it is decoded, without listing it first) asks for that with
  // SetReadOnce, and the data is decoded once.
  bool Sequential() override { return FReadOnce || FOuter->OpenedInOnePass(); }
  void SetReadOnce(bool Value) { FReadOnce = Value; }

  // A reader may stop at its own end (a tar's end blocks) before the decoder has checked what
  // follows (its check sums, an index): this reads what is left and raises the decoder's error
  // when the item could not be decoded whole, the error of an earlier read included. Decodes
  // again only when no decoding has run to the end since the last restart.
  void CheckDecodedWhole();

  TVazDecompressArchive& Outer() { return *FOuter; }

 private:
  void Start();
  void Stop() noexcept;
  void SkipTo(int64_t Target);
  // The outer archive's file, else the item's name: what a decoding error names.
  std::string SourceName() const;

  std::unique_ptr<TVazDecompressArchive> FOuter;
  int32_t FIndex;
  int64_t FSize;  // -1 until known
  int64_t FPosition = 0;
  bool FReadOnce = false;
  bool FDecodedWhole = false;      // the current decoding reached the end, sound
  std::exception_ptr FFailure;     // the decoding error a read raised
  std::shared_ptr<TStreamPipe> FPipe;
  std::unique_ptr<TStream> FReader;
  std::thread FProducer;
  std::exception_ptr FProducerError;
};

}  // namespace vaz
