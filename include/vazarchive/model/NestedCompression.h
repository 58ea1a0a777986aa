#pragma once
// An archive written inside the one item of another (a tar inside gzip, bzip2 or xz) in one
// step. The inner archive writes into a bounded in-memory pipe on a thread of its own while
// the outer archive compresses what comes out of the other end, so the inner archive never
// lies on disk and memory stays bounded whatever its size.
#include <memory>
#include <string>

#include <vazarchive/Export.h>
#include <vazarchive/model/ArchiveClass.h>
#include <vazarchive/model/CompressArchive.h>

namespace vaz {

class TStreamPipe;

class VAZ_API TVazNestedCompression {
 public:
  // AOuter writes the file (its name, settings, events and its replacing of the old file
  // whole); it must be empty and take one item. AInnerName is the name of that item.
  TVazNestedCompression(TVazCompressArchive& AOuter, const TVazCompressArchiveClass& AInnerClass,
                        std::string AInnerName);
  ~TVazNestedCompression();
  TVazNestedCompression(const TVazNestedCompression&) = delete;
  TVazNestedCompression& operator=(const TVazNestedCompression&) = delete;

  // Where the items go.
  TVazCompressArchive& Inner() { return *FInner; }

  // Either side failing or cancelled (the outer archive's CancelCurrentOperation) fails the
  // other, and the error raised is the one that came first: a file of the inner archive that
  // cannot be read, not the broken pipe the outer one saw because of it.
  void Compress();

 private:
  TVazCompressArchive& FOuter;
  std::shared_ptr<TStreamPipe> FPipe;
  std::unique_ptr<TVazCompressArchive> FInner;
  std::string FInnerName;
};

}  // namespace vaz
