// Reference pairing of TComPtr, on a counting object of our own and on the module's objects.
#include <gtest/gtest.h>

#include <atomic>

#include "LoadedLibrary.h"
#include "ComPtr.h"
#include "Interfaces.h"

namespace vaz {
namespace {

// Answers IUnknown and ISequentialInStream only; reports its count and its end to the test.
class TCountedStream final : public ISequentialInStream {
 public:
  TCountedStream(int& references, bool& destroyed) : FReferences(references), FDestroyed(destroyed) {
    FReferences = 1;
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (iid == IUnknown::IID || iid == ISequentialInStream::IID) {
      *out = static_cast<ISequentialInStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++FReferences); }
  // Out of line: inlined into a test that drops several holders, GCC 12 cannot tell that only
  // the last Release deletes and warns of a use after free.
  [[gnu::noinline]] uint32_t Release() override {
    const int left = --FReferences;
    if (left == 0) {
      FDestroyed = true;
      delete this;
    }
    return static_cast<uint32_t>(left);
  }
  HRESULT Read(void*, UInt32, UInt32* processed) override {
    if (processed) *processed = 0;
    return S_OK;
  }

 private:
  int& FReferences;
  bool& FDestroyed;
};

class SevenzipComPtr : public ::testing::Test {
 protected:
  TComPtr<ISequentialInStream> MakeStream() {
    return TComPtr<ISequentialInStream>::Adopt(new TCountedStream(FReferences, FDestroyed));
  }
  int FReferences = 0;
  bool FDestroyed = false;
};

TEST_F(SevenzipComPtr, CopiesCountAndMovesDoNot) {
  {
    TComPtr<ISequentialInStream> first = MakeStream();
    EXPECT_EQ(FReferences, 1);
    TComPtr<ISequentialInStream> copy = first;
    EXPECT_EQ(FReferences, 2);
    TComPtr<ISequentialInStream> moved = std::move(copy);
    EXPECT_EQ(FReferences, 2);
    EXPECT_FALSE(copy);
    TComPtr<IUnknown> base = moved;  // widening shares the object
    EXPECT_EQ(FReferences, 3);
    base = first;  // reassigning the same object keeps the balance
    EXPECT_EQ(FReferences, 3);
    moved = nullptr;
    EXPECT_EQ(FReferences, 2);
  }
  EXPECT_TRUE(FDestroyed);
  EXPECT_EQ(FReferences, 0);
}

TEST_F(SevenzipComPtr, AttachDetachPutAndCopyTo) {
  TComPtr<ISequentialInStream> holder = MakeStream();
  ISequentialInStream* raw = holder.Detach();
  EXPECT_FALSE(holder);
  EXPECT_EQ(FReferences, 1);
  holder.Attach(raw);
  EXPECT_EQ(FReferences, 1);

  ISequentialInStream* answered = nullptr;
  holder.CopyTo(&answered);  // as an out parameter the receiver releases
  EXPECT_EQ(answered, raw);
  EXPECT_EQ(FReferences, 2);
  answered->Release();

  TComPtr<ISequentialInStream> shared(raw);
  EXPECT_EQ(FReferences, 2);
  *shared.Put() = nullptr;  // Put releases before the out parameter is filled
  EXPECT_EQ(FReferences, 1);
  holder.Reset();
  EXPECT_TRUE(FDestroyed);
}

TEST_F(SevenzipComPtr, AsQueriesAndBalancesOnRefusal) {
  TComPtr<ISequentialInStream> stream = MakeStream();
  TComPtr<IUnknown> unknown = stream.As<IUnknown>();
  EXPECT_TRUE(unknown);
  EXPECT_EQ(FReferences, 2);
  EXPECT_FALSE(stream.As<IInStream>());
  EXPECT_EQ(FReferences, 2);
  EXPECT_FALSE(TComPtr<IInStream>().As<IUnknown>());
}

// Under the leak checker, an unpaired reference on a module object shows as a leak.
TEST_F(SevenzipComPtr, ReleasesModuleObjects) {
  ASSERT_TRUE(LoadSevenzipLibrary()) << SevenzipLoadError();
  const TGUID zip = SevenzipFormatClassId(0x01);
  TComPtr<IOutArchive> writer;
  ASSERT_EQ(SevenzipFunctions().CreateObject(&zip, &IOutArchive::IID, writer.PutVoid()), S_OK);
  TComPtr<ISetProperties> settings = writer.As<ISetProperties>();
  ASSERT_TRUE(settings);
  TComPtr<IInArchive> reader = settings.As<IInArchive>();
  EXPECT_TRUE(reader);
  writer.Reset();
  settings.Reset();
  UInt32 count = 1;
  EXPECT_EQ(reader->GetNumberOfItems(&count), S_OK);  // still alive through the last holder
}

}  // namespace
}  // namespace vaz
