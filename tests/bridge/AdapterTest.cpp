// The stream adapters as the library sees them: what they answer, where the bytes go, and
// that a missing target is an error code, not a crash.
#include "BridgeTestSupport.h"

#include <vazarchive/bridge/SevenzipCompressArchive.h>
#include "SevenzipInStream.h"
#include "SevenzipOutStream.h"
#include "ComPtr.h"
#include "PropIds.h"

namespace vaz::test {
namespace {

// Drives the stream adapters directly through their COM interfaces, over a memory stream the test
// keeps or over an archive item. Each call passes through the adapter to its target and comes back
// as a result code, with counts and positions in out-parameters. The adapters live in smart
// pointers, and the output test depends on when that pointer lets go: the target is measured only
// after the inner block has ended.
TEST(Adapters, OutStreamCutsTheTargetToTheHighestPositionWritten) {
  TMemoryStream target;
  const std::string old(5000, 'o');
  target.WriteBuffer(old.data(), 5000);
  target.SetPosition(0);
  {
    TComPtr<IOutStream> out(new TVazSevenzipOutStream(TVazStreamHolder::Lent(&target), true));
    const std::string bytes(995, 'n');
    UInt32 done = 0;
    ASSERT_EQ(out->Write(bytes.data(), 995, &done), S_OK);
    EXPECT_EQ(done, 995u);
    UInt64 position = 0;
    ASSERT_EQ(out->Seek(10, kSeekSet, &position), S_OK);
    EXPECT_EQ(position, 10u);
    ASSERT_EQ(out->Write("fffff", 5, nullptr), S_OK);
    // Back to the end of the first write: 995 + 5 makes 1000 the highest position reached. The
    // earlier write at 10 to 15 lies below it and must not lower it.
    ASSERT_EQ(out->Seek(995, kSeekSet, nullptr), S_OK);
    ASSERT_EQ(out->Write("12345", 5, nullptr), S_OK);
    EXPECT_EQ(out->Seek(0, 7, nullptr), E_INVALIDARG);
  }
  EXPECT_EQ(target.GetSize(), 1000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.Memory()) + 10, 5), "fffff");
}

TEST(Adapters, AnswerTheirInterfacesOnly) {
  TMemoryStream target;
  TComPtr<IOutStream> out(new TVazSevenzipOutStream(TVazStreamHolder::Lent(&target), false));
  EXPECT_TRUE(out.As<ISequentialOutStream>());
  EXPECT_TRUE(out.As<IUnknown>());
  EXPECT_FALSE(out.As<IInStream>());
  TComPtr<IInStream> in(new TVazSevenzipInStream(TVazStreamHolder::Lent(&target)));
  EXPECT_TRUE(in.As<IStreamGetSize>());
  EXPECT_TRUE(in.As<ISequentialInStream>());
  EXPECT_FALSE(in.As<IOutStream>());
  // Starts non-null so that the check below proves a refused query clears the pointer.
  void* none = &target;
  EXPECT_EQ(in->QueryInterface(IArchiveOpenCallback::IID, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

TEST(Adapters, InStreamReadsSeeksAndSizes) {
  TMemoryStream source;
  source.WriteBuffer("0123456789", 10);
  TComPtr<IInStream> in(new TVazSevenzipInStream(TVazStreamHolder::Lent(&source)));
  UInt64 size = 0;
  ASSERT_EQ(in.As<IStreamGetSize>()->GetSize(&size), S_OK);
  EXPECT_EQ(size, 10u);
  // Three before the end of ten bytes is position 7, so a request for 8 bytes gives a short read
  // of 3 that still counts as success.
  ASSERT_EQ(in->Seek(-3, kSeekEnd, nullptr), S_OK);
  char buffer[8] = {};
  UInt32 done = 0;
  ASSERT_EQ(in->Read(buffer, 8, &done), S_OK);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
}

TEST(Adapters, ItemWithoutStreamFailsEveryCall) {
  auto archive = ClassOf<TVazZipCompressArchive>().Create(nullptr, 0, false);
  archive->AddDirectory("nothing", "", false, false);  // neither a stream nor a file name
  TComPtr<IInStream> in(new TVazSevenzipInStream(archive.get(), 0));
  char buffer[4];
  // Not zero beforehand, so the zero below must have been written by the failing call.
  UInt32 done = 7;
  EXPECT_EQ(in->Read(buffer, 4, &done), E_UNEXPECTED);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(in->Seek(0, kSeekSet, nullptr), E_UNEXPECTED);
  UInt64 size = 0;
  EXPECT_EQ(in.As<IStreamGetSize>()->GetSize(&size), E_UNEXPECTED);
  EXPECT_EQ(archive->CurrentItemIndex(), 0);
}

}  // namespace
}  // namespace vaz::test
