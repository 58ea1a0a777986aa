#pragma once
// An archive written inside the one item of another (a tar inside gzip, bzip2 or xz) in one
// step. The inner archive writes into a bounded in-memory pipe on a thread of its own while
// the outer archive compresses what comes out of the other end, so the inner archive never
// lies on disk and memory stays bounded whatever its size. The inner archive is a new one, or
// the update of an old one (read from the old file's decoded item, TVazDecodedItemStream),
// which is then rewritten the same way with no copy on disk either.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <vazarchive/Export.h>
#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/model/CompressArchive.h>
#include <vazarchive/model/OutOfPlaceUpdateArchive.h>

namespace vaz {

class TStreamPipe;

class VAZ_API TVazNestedCompression {
 public:
  // Outer writes the file (its name, settings, events and its replacing of the old file
  // whole); it must be empty and take one item. InnerName is the name of that item.
  TVazNestedCompression(TVazCompressArchive& Outer, const TVazCompressArchiveClass& InnerClass,
                        std::string InnerName);
  // Inner, listed, writes its new version (its items as they stand when Compress runs) into
  // the outer archive's item instead of a temporary file of its own.
  TVazNestedCompression(TVazCompressArchive& Outer, std::unique_ptr<TVazOutOfPlaceUpdateArchive> Inner,
                        std::string InnerName);
  ~TVazNestedCompression();
  TVazNestedCompression(const TVazNestedCompression&) = delete;
  TVazNestedCompression& operator=(const TVazNestedCompression&) = delete;

  // Where the items go.
  TVazCompressArchive& Inner() { return *FInner; }

  // Makes an empty archive of the outer format, with the outer archive's settings, that
  // writes into Output (not its own).
  using TMemberFactory = std::function<std::unique_ptr<TVazCompressArchive>(TStream* Output)>;
  // For an outer format whose files may hold several compressed parts one after another, read
  // as one stream (gzip members): the inner archive is cut into parts of PartSize bytes,
  // Threads of them are compressed at once, each by an archive CreatePart makes, and written
  // in order into the outer archive's file (WriteVolume). For an encoder that works on one
  // thread only; an outer update archive compresses in one piece as before.
  void SetParallelParts(int32_t Threads, int64_t PartSize, TMemberFactory CreatePart);

  // Either side failing or cancelled (the outer archive's CancelCurrentOperation) fails the
  // other, and the error raised is the one that came first: a file of the inner archive that
  // cannot be read, not the broken pipe the outer one saw because of it.
  void Compress();

 private:
  TVazCompressArchive& FOuter;
  std::shared_ptr<TStreamPipe> FPipe;
  std::unique_ptr<TVazCompressArchive> FInner;
  // The end an update archive writes into: the pipe's, not the archive's to free, since a
  // writing end freed before it was closed fails the reader.
  std::unique_ptr<TStream> FUpdateWriter;
  std::string FInnerName;
  int32_t FPartThreads = 0;
  int64_t FPartSize = 0;
  TMemberFactory FCreatePart;

  void CompressOuter();
  void CompressParts();
};

}  // namespace vaz
